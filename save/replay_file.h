#pragma once
// A replay: one game recorded so that it can be played again exactly, and the text file
// that keeps it (docs/replay-format.md). The game starts from the state in `start`, is fed
// the console input of `input` at the recorded steps, and must come to `end`.
//
// Owner: the recorder (modes/game_recorder.h) fills one for every game and the playback
// (app/replay_playback.h) reads one to play; the file comes from anyone, so the reader
// takes nothing on trust.
#include "platform/console_log.h"
#include "save/save_file.h"

#include <array>
#include <cstddef>
#include <string>

// The file's layout. Raised when the layout changes.
constexpr int ReplayFormatVersion = 2;
// The rules' version. Raised by every change that can alter the outcome of a recorded game
// (a rule, a random draw more or less, the set-up of a mode): replays of other rules are
// not played, and scripts/rerecord.sh records the corpus anew.
constexpr int RulesVersion = 2;

enum class ReplayGame { FreePlay, FixedTimer, RelativeTimer, NoMiss, MultiPlayer, Level, Tutorial };

// What the reader takes for a game's start: the game modes there are (GameMode,
// board/board.h) and the most stars the field holds (gfx/starfield.h). The recorder
// (modes/game_recorder.cpp) checks at compile time that they are the game's.
constexpr int ReplayModeCount = 6;
constexpr int ReplayMaxStars = 320 * 240 / 5;

struct ReplayStart {
    int seed = 0;                            // srand's seed at the game's start, 0..INT_MAX
    std::array<int, SaveFieldCount> save{};  // settings, records and levels, in the file's order
    int players = 2, turnLimit = 20;         // the MultiPlayerMenu's entries
    // What a game takes over from the one before it (board/board.h, gfx/screen_input.h;
    // carriedValues in modes/game_recorder.h says where the game keeps each).
    int mode = 0, currentPlayer = 0, playerCount = 1;
    int timeLeft = 0, survivalTime = 0, turnsLeft = 0;
    int repeatPhase = 0, volumeDelta = 0;
    int stars = 0;  // the Starfield's count; the stars are made afresh from the seed
};

struct ReplayEnd {
    std::array<int, 100> board{};  // kinds, row by row
    std::array<int, 7> scores{};
    int shots = 0, quopsExploded = 0, consecutiveMisses = 0, currentPlayer = 0;
    std::array<int, SaveFieldCount> save{};  // the records raised and the levels completed
    bool operator==(const ReplayEnd& o) const {
        return board == o.board && scores == o.scores && shots == o.shots && quopsExploded == o.quopsExploded &&
               consecutiveMisses == o.consecutiveMisses && currentPlayer == o.currentPlayer && save == o.save;
    }
};

struct Replay {
    std::string version;  // the game's version that recorded it
    std::string date;     // when, as "YYYY-MM-DD HH:MM:SS" (UTC)
    ReplayGame game = ReplayGame::FreePlay;
    int level = 0;  // 1..25 for ReplayGame::Level
    ReplayStart start;
    platform::ConsoleLog input;
    ReplayEnd end;
};

// "FreePlay", "Level 7", "Tutorial", ...: the game as the file and --verify name it.
std::string replayGameName(const Replay& replay);

std::string replayText(const Replay& replay);

// The largest file the reader takes: hours of play. Longer games are not recorded whole.
constexpr std::size_t MaxReplayBytes = 8u << 20;
constexpr int MaxReplaySteps = 30 * 60 * 60 * 24;  // a day of play at 30 frames a second
// A game hands back to the menus within frames of its last input; a replay whose end lies
// further than this beyond its last input is refused rather than played to that end.
constexpr int MaxFramesAfterLastInput = 30 * 60;

// Reads a replay from any bytes. Returns "" and fills `replay`, or says why the text is not
// a replay this game can play (not one at all, another format or rules version, a number out
// of its range, inputs out of order, cut short); `replay` is then unspecified.
std::string readReplayText(const char* text, std::size_t size, Replay& replay);
// The replay in the file at `path`, read as readReplayText reads it, the file as
// readRegularFile (save/save_file.h) takes it. Returns "" or why not.
std::string readReplayFile(const std::string& path, Replay& replay);
