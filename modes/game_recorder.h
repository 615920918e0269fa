#pragma once
// The recorder of every game. Each game, from its set-up to the hand-back to the menus, is
// recorded: its starting state and random seed, the console's input step by step (the
// platform's log, platform/console_log.h), a check after every shot, and where it ended.
// The file goes to replays/last.qrp in the folder the game runs in (or to the file of
// --record), and a game that raises a record is also kept as that record's replay, until
// the record is beaten or erased. The recorder knows no mode: the game runner and the
// tutorial call it, and a playback (app/replay_playback.h) has it play a log back instead
// of recording one.
//
// Owner: this module, for the game being recorded or played back, from beginGameReplay to
// endGameReplay (or dropGameReplay), and for the records' replays waiting to be erased.
#include "platform/console_log.h"
#include "save/replay_file.h"

#include <array>
#include <string>

// The folder of the replays, relative to the folder the game runs in.
extern const char* const ReplayFolder;

// A game's set-up begins: the seed is drawn (or taken from the playback armed) and the
// Starfield made afresh from it, and the recording (or playback) starts.
void beginGameReplay(ReplayGame game, int level = 0);
// The game has handed back to the menus (or the program is leaving): a recording is
// written, a playback ended. Does nothing when no game is recorded or played back.
void endGameReplay();
// The game did not start after all (a level declined at its prompt): nothing is kept.
void dropGameReplay();
// After every shot: the shot's check, recorded or compared.
void noteShotForReplay();

// The next game to begin is played back from `log` rather than recorded: it starts from
// `seed`, and `ended` runs once when it is over, ended or dropped (the program leaving in
// it ends it too). Armed by a playback just before it starts the game.
struct GamePlayback {
    int seed = 0;
    platform::ConsoleLog log;
    bool watching = false;
    void (*ended)() = nullptr;
};
void playBackNextGame(GamePlayback playback);

// What a game takes over from the one before it, beside the save file's fields, the mode
// and the clock (an enum and an atomic, read and set on their own): where each value lives
// in the game and in a replay's start. The recorder reads them as a game begins; a
// playback puts them back. The one list of them.
struct CarriedValue {
    int ReplayStart::*field;
    int* live;
};
constexpr int CarriedValueCount = 9;
std::array<CarriedValue, CarriedValueCount> carriedValues();

// Where the game stands at its end, as a replay keeps it: the board, the scores, the
// counters, the save file's fields.
ReplayEnd gameEndState();

// SELECT on the high scores: the records' replays go with the records, when their zeros are
// stored by the next save (until then a restart brings the records back).
void eraseRecordReplays();
// At start-up, before any game: the temporary replays of writes that never finished (their
// process is gone) are cleared away; one that holds the whole game of a record that has no
// replay, ending on the record as stored, is put in place as that replay.
void tidyReplayFolder();
// The file of record `record` (its index in recordTable, save/save_file.h).
std::string recordReplayPath(int record);

// --record: the next game is recorded to `path` instead of replays/last.qrp.
void recordNextGameTo(const std::string& path);
