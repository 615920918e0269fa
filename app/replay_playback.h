#pragma once
// A replay from a file, played instead of the menus: watched in the window (--replay) or
// verified headless (--verify). The playback sits above the games: it puts the game where
// the replay's began, starts it through the entry the menus use, the console's input coming
// from the replay (modes/game_recorder.h plays the log back), and compares the end the game
// comes to with the recorded one. Either way the save file and the replays are left alone.
//
// Owner: this module, for the replay loaded and its verdict, from loadReplayToPlay to the
// program's end (a replay is played once; the program leaves after it).
#include <string>

// --verify and --replay: reads the file to play. Returns "" or why it cannot be played.
std::string loadReplayToPlay(const std::string& path, bool watching);
bool replayToPlay();
// Plays the loaded replay's game from its starting state (instead of the intro and menus).
void playLoadedReplay();
// After a verifying or watching run: prints the verdict (stdout for a verified game, stderr
// for one that went apart) and returns the exit status, 0 or 1. A watcher who ended the
// playback early gets no verdict and 0.
int reportVerification(const std::string& path);
// After a playback: whether its game came to the end it recorded.
bool playbackVerified();
