#pragma once
// The game modes as rows of data: what every game in a mode looks like and how its clock
// runs, and the mode's own game: its objective, its extras, how it ends and what its
// results say. A challenge level (modes/challenge.h) plays in one of these modes with rules
// of its own instead of the mode's own game. One runner plays them all (modes/game.h).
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

// How one game goes, beside what its mode gives every game in it. A mode's own game has
// these in its row; a challenge level makes its own from its row (levelRules).
struct GameRules {
    ReplayGame replay;        // what the game's replay is of
    const char* objective;    // what SELECT shows
    bool asksObjective;       // the objective is asked, yes or no, before the board shows
    bool newTune;             // a new random track before the board is laid out
    // The clock is set before the first frame is drawn; otherwise only as it starts, so
    // that the first frame still shows the clock of the game before.
    bool clockOnFirstFrame;
    EndTest failure;          // after every frame, first: endFlag 1
    EndTest success;          // after every frame, second, so it wins: endFlag 2
    ShotGoal shotGoal;        // inside every shot: endFlag 2
    bool announcesSurvival;   // a longer survival than ever is the results' new high score
    ResultCode won, other;    // the results' headline when endFlag is 2, and otherwise
    GameMode modeAfter;       // what `mode` holds once the results are over
    // Extras, in the order a game meets them; nullptr: nothing.
    ModeStep afterCurtain;    // once the curtain has opened on the fresh board
    ModeStep atStart;         // after the clock has started, before the first frame
    ModeStep afterResults;    // once the results are over
};

struct ModeRow {
    GameMode mode;
    int clockSeconds;     // the game clock's start; 0: the mode has no clock
    bool countsSurvival;  // survivalTime starts with the clock, grows with every grant and
                          // is the survival record's at the end
    int stars;            // the Starfield's population during the game
    ModeStep panel;       // the side panel (hudPanelTable)
    ModeStep afterShot;   // after every resolved shot (afterShotHookTable); nullptr: nothing
    // The mode's own best-game record, raised beside the overall high score from the final
    // score when a game of the mode is over (its levels' games too); nullptr: none.
    int Records::*gameRecord;
    GameRules own;        // the mode's own game, as its menu entry starts it
};

extern const std::array<ModeRow, GameModeCount> modeRows;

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

// The menus' entries: each plays its mode's own game (modes/game.h) and returns how it ended.
ScreenEnd startFreePlay();
ScreenEnd startFixedTimer();
ScreenEnd startRelativeTimer();
ScreenEnd startNoMiss();
ScreenEnd startMultiPlayer();
