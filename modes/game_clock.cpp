/*
 * Counts playState.timeLeft down through the platform's one-second ticker and reads it back for
 * the main thread.
 */
#include "modes/game_clock.h"

#include "board/board.h"
#include "platform/platform.h"

// Does not stop at zero, because the end tests wait for a negative count.
void secondTick() { playState.timeLeft -= 1; }

int timeLeftSeen() {
    return platform::readWithTicks([] { return int(playState.timeLeft.load()); });
}

void startSecondTimer() { platform::startSecondTicker(secondTick); }

void stopSecondTimer() { platform::stopSecondTicker(); }
