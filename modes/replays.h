#pragma once
// Every game a replay. Each game, from its set-up to the hand-back to the menus, is
// recorded: its starting state and random seed, the console's input step by step (the
// platform's log, platform/console_log.h), a check after every shot, and where it ended.
// The file goes to replays/last.qrp in the folder the game runs in (or to the file of
// --record), and a game that raises a record is also kept as that record's replay, until
// the record is beaten or erased. A replay from a file is played instead of the menus: to
// be watched in the window (--replay) or verified headless (--verify); either way the save
// file and the replays are left alone.
//
// Owner: this module, for the game being recorded or played and the replay to play. The
// game set-ups call beginGameReplay first and endGameReplay once the game is over.
#include "save/replay_file.h"

#include <string>

// The folder of the replays, relative to the folder the game runs in.
extern const char* const ReplayFolder;

// A game's set-up begins: the seed is drawn (or taken from the replay being played) and
// the Starfield made afresh from it, and the recording (or playback) starts.
void beginGameReplay(ReplayGame game, int level = 0);
// The game has handed back to the menus (or the program is leaving): a recording is
// written, a playback compared with its end. Does nothing when no game is recorded.
void endGameReplay();
// The game did not start after all (a level declined at its prompt): nothing is kept.
void dropGameReplay();
// After every shot: the shot's check, recorded or compared.
void noteShotForReplay();

// SELECT on the high scores: the records' replays go with the records, when their zeros are
// stored by the next save (until then a restart brings the records back).
void eraseRecordReplays();
// At start-up, before any game: the temporary replays of writes that never finished (their
// process is gone) are cleared away; one that holds the whole game of a record that has no
// replay, ending on the record as stored, is put in place as that replay.
void tidyReplayFolder();
// The file of each record of the high-score table, in the table's order.
std::string recordReplayPath(int record);
constexpr int RecordReplayCount = 8;

// --record: the next game is recorded to `path` instead of replays/last.qrp.
void recordNextGameTo(const std::string& path);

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
