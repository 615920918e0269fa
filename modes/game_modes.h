#pragma once
// The game modes as rows of data: what every game in a mode looks like and how its clock
// runs, and the mode's own game: its objective, its extras, how it ends and what its
// results say. A challenge level (modes/challenge_levels.h) plays in one of these modes with
// rules of its own instead of the mode's own game. One runner plays them all (modes/game.h),
// and its playMode is the menus' entry for a mode.
//
// Owner: this module for the rows, which are constant. A game in play lives in PlayState
// (board/board.h).
#include "board/board.h"
#include "gfx/screen_input.h"
#include "modes/results.h"
#include "save/replay_file.h"
#include "save/save_file.h"

#include <array>

using ModeStep = void (*)();

// A test made after every frame: the game's end has come when `holds` does for `target`.
struct EndTest {
    bool (*holds)(int target) = nullptr;  // nullptr: never
    int target = 0;
};

// The two-way choices of a game's rules, named so that a row says which way it goes.
enum class Objective { Shown, Asked };   // only shown by SELECT, or asked yes or no first
enum class Tune { Kept, New };           // a new random track before the board is laid out
// When the clock is set: on the first frame, or only as it starts, so that the first frame
// still shows the clock of the game before.
enum class ClockSet { FirstFrame, AtStart };
// A longer survival than ever is kept (the mode counts it), or also announced as the
// results' new high score.
enum class Survival { Kept, Announced };

// The extras of a game, in the order the game meets them; nullptr: nothing.
struct GameSteps {
    ModeStep afterCurtain = nullptr;  // once the curtain has opened on the fresh board
    ModeStep atStart = nullptr;       // after the clock has started, before the first frame
    ModeStep afterResults = nullptr;  // once the results are over
};

// How one game goes, beside what its mode gives every game in it. A mode's own game has
// these in its row (ownGame); a challenge level makes its own from its row (levelRules).
// The defaults are a mode's own game's.
struct GameRules {
    ReplayGame replay = ReplayGame::FreePlay;  // what the game's replay is of
    const char* objective = "";                // what SELECT shows
    Objective question = Objective::Shown;     // asked before the board shows, or not
    Tune tune = Tune::Kept;
    ClockSet clock = ClockSet::FirstFrame;
    EndTest failure;                           // after every frame, first: endFlag 1
    EndTest success;                           // after every frame, second, so it wins: endFlag 2
    ShotGoal shotGoal;                         // inside every shot: endFlag 2
    Survival survival = Survival::Kept;
    ResultCode won = ResultStatistics;         // the results' headline when endFlag is 2
    ResultCode other = ResultStatistics;       // and otherwise
    GameMode modeAfter = FreePlay;             // the mode installed once the results are over
    GameSteps steps;
};

// Whether the mode counts survivalTime: it starts with the clock, grows with every grant
// and is the survival record's at the end.
enum class SurvivalTime { Uncounted, Counted };
// Whose final scores the game records are compared with once a game of the mode is over.
enum class RecordedScores { CurrentPlayer, EveryPlayer };

struct ModeRow {
    GameMode mode;
    int clockSeconds;             // the game clock's start; 0: the mode has no clock
    SurvivalTime survivalTime;
    RecordedScores recordedScores;
    int stars;                    // the Starfield's population during the game
    ModeStep panel;               // the side panel (board/hud.h)
    ModeStep afterShot;           // after every resolved shot; nullptr: nothing
    // The mode's own best-game record, raised beside the overall high score from the final
    // score when a game of the mode is over (its levels' games too); nullptr: none.
    int Records::*gameRecord;
    GameRules own;                // the mode's own game, as its menu entry starts it
};

extern const std::array<ModeRow, GameModeCount> modeRows;

// Makes `mode` the mode in play and installs into the play state what it decides: its side
// panel and its step after every shot (board/board.h). The game runner installs a game's
// mode as the game begins and the mode its results leave behind; the tutorial installs
// again the mode the last game left.
void installMode(GameMode mode);

// The end tests games are made of, each against its target where it has one.
bool outOfTime(int);         // timeLeft < 0, as the main thread reads it (timeLeftSeen)
bool missed(int);            // a shot exploded nothing
bool turnsUsedUp(int);       // turnsLeft <= 0
bool shotsUsed(int shots);   // at least that many shots
bool quopsExploded(int n);   // at least n quops in all
bool eachKindExploded(int n);  // at least n of every kind
bool scoreReached(int n);    // the current player's score
bool survived(int seconds);  // survivalTime
bool shotScored(int n);      // lastShot.score: one shot of this game
