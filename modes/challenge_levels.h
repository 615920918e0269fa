#pragma once
// The 25 levels of the challenge ladder as rows: what each asks, the mode it plays in, what
// wins it and what loses it, and the rules of a level's game made from its row.
//
// Owner: this module; the rows are constant. The grid that offers them is
// modes/challenge.h.
#include "modes/game.h"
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
    GameMode mode;          // its side panel, after-shot step, clock and stars
    LevelGoal goal;
    int target;
    LevelLimit limit;
    int shotLimit;          // LevelLimit::Shots: lost at this many shots
    Survival survival;      // Announced: a new longest survival is the results' new high score
};

// The 25 levels in order: entry n - 1 is level n.
extern const std::array<ChallengeLevel, LevelCount> challengeTable;

// How level n's game goes (modes/game.h plays it in the level's mode): its objective asked
// first, its failure and success tests, its goal check, its results.
GameRules levelRules(int number);
// Level n's game, as the grid and a replay's playback play it: in the level's mode, by
// its rules.
GameSetup levelGame(int number);

// The goal checks a shot can meet: a group of at least `target` quops, more than `target`
// groups.
bool setSizeGoal(const ShotSummary& shot, int target);
bool groupCountGoal(const ShotSummary& shot, int target);
