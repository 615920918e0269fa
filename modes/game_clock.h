#pragma once
// The one-second game clock of the timed modes: timeLeft falls by one every 1000 ms while
// it runs. There is never more than one.

// (Re)starts the clock; the period begins now.
void startSecondTimer();
void stopSecondTimer();
// One tick: runs on SDL's timer thread on the console.
void secondTick();
// The seconds left, as the main thread reads them: the side panel and the end tests read
// playState.timeLeft through here only, so that a replay logs each tick at the reading
// that first saw it, and plays it back just before the same reading.
int timeLeftSeen();
