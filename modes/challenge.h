#pragma once
// The challenge ladder: 25 levels on a 5 x 5 grid, each a game with one objective that is
// won the moment the objective is met. Completing a level opens its neighbours (the
// results do that, modes/results.h). The grid is the "Challenge Mode" entry's screen.
//
// Owner: this module for the levels (constant) and the grid's cursor and flags (from the
// grid's entry to its end). A level's game is the game runner's (modes/game.h). Progress
// is Records::challengeState (save/save_file.h).
#include "modes/game_modes.h"
#include "save/save_file.h"

#include <array>

// What wins a level (after every frame, or inside the shot for the goal checks).
enum class LevelGoal {
    Quops,          // quopsExploded >= target
    EachKind,       // every kind's quopsExplodedByKind >= target
    Score,          // the score >= target
    Survival,       // survivalTime >= target
    ShotScore,      // lastShot.score >= target: one shot of this game
    SetSize,        // goal check setSizeGoal: a group of the shot has >= target quops
    GroupCount,     // goal check groupCountGoal: the shot explodes more than target groups
};
// What loses it (tested before the goal, so the goal wins when both hold).
enum class LevelLimit { None, Time, Shots, Miss };

struct ChallengeLevel {
    const char* objective;  // what the level asks and SELECT shows
    GameMode mode;          // its side panel, after-shot operation, clock and stars
    LevelGoal goal;
    int target;
    LevelLimit limit;
    int shotLimit;          // LevelLimit::Shots: lost at this many shots
    bool announcesSurvival; // a new longest survival is the results' new high score
};

// The 25 levels in order: entry n - 1 is level n.
extern const std::array<ChallengeLevel, LevelCount> challengeTable;

// How level n's game goes (modes/game.h plays it in the level's mode): its objective asked
// first, its failure and success tests, its goal check, its results.
GameRules levelRules(int number);

// The level grid, the "Challenge Mode" entry: runs until X or Y (Ended), or a quit event,
// which leaves the program as on the menus (Quit). A or B on a level that is not locked
// asks its objective and plays it; after its results the menus show, as after every game,
// and the grid starts afresh on level 1. A level abandoned through "Quit to Menu" ends the
// grid on the MainMenu (ToMainMenu).
ScreenEnd showLevelGrid();
// One level from its prompt to its results, without the grid around it (a replay's game).
ScreenEnd playChallengeLevel(int number);

// The level under the grid's cursor, 1..25 (level 1 whenever the grid is entered).
int gridCursorLevel();

// The goal checks a shot can meet: a group of at least `target` quops, more than `target`
// groups.
bool setSizeGoal(const ShotSummary& shot, int target);
bool groupCountGoal(const ShotSummary& shot, int target);
