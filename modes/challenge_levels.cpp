/*
 * Turns a row of the level table into the setup of one game. levelGame joins the row's mode to the
 * rules levelRules builds, where the limit picks what loses the level and the goal picks what wins
 * it, with the row's target handed on to the check. Goals about sets are judged by the two
 * functions at the end, which read a shot's summary.
 */
#include "modes/challenge_levels.h"

#include "board/board.h"

using G = LevelGoal;
using L = LevelLimit;
constexpr Survival Kept = Survival::Kept, Announced = Survival::Announced;

// clang-format off
constexpr std::array<ChallengeLevel, LevelCount> challengeTable = {{
    // level  objective                                           mode           goal           target limit     shots survival
    /*  1 */ {"Explode 75 Quopz",                                 Challenge,     G::Quops,      75,    L::None,  0,    Kept},
    /*  2 */ {"Explode 5 Quopz of each type",                     Challenge,     G::EachKind,   5,     L::None,  0,    Kept},
    /*  3 */ {"Score 100 Points!",                                Challenge,     G::Score,      100,   L::None,  0,    Kept},
    /*  4 */ {"                Explode 90 Quopz                ", Challenge,     G::Quops,      90,    L::None,  0,    Kept},
    /*  5 */ {"Explode 10 Quopz of each type",                    Challenge,     G::EachKind,   10,    L::None,  0,    Kept},
    /*  6 */ {"Explode 100 Quopz",                                Challenge,     G::Quops,      100,   L::None,  0,    Kept},
    /*  7 */ {"Survive for 1 minute",                             RelativeTimer, G::Survival,   60,    L::Time,  0,    Announced},
    /*  8 */ {"Score 75 points in 1 Minute",                      FixedTimer,    G::Score,      75,    L::Time,  0,    Kept},
    /*  9 */ {"Get 110 Points in 30 shots",                       Challenge,     G::Score,      110,   L::Shots, 30,   Kept},
    /* 10 */ {"Score 27 points on one shot",                      Challenge,     G::ShotScore,  27,    L::None,  0,    Kept},
    /* 11 */ {"Explode 6 quopz in one set",                       Challenge,     G::SetSize,    6,     L::None,  0,    Kept},
    /* 12 */ {"Explode 3 sets in one shot",                       Challenge,     G::GroupCount, 2,     L::None,  0,    Kept},
    /* 13 */ {"Explode 110 Quopz",                                Challenge,     G::Quops,      110,   L::None,  0,    Kept},
    /* 14 */ {"Score 100 points in 1 Minute",                     FixedTimer,    G::Score,      100,   L::Time,  0,    Kept},
    /* 15 */ {"Score 48 points on one shot",                      Challenge,     G::ShotScore,  48,    L::None,  0,    Kept},
    /* 16 */ {"Explode 4 sets in one shot",                       Challenge,     G::GroupCount, 3,     L::None,  0,    Kept},
    /* 17 */ {"Survive for 1.5 minutes",                          RelativeTimer, G::Survival,   90,    L::Time,  0,    Kept},
    /* 18 */ {"Score 100 points in relative timer",               RelativeTimer, G::Score,      100,   L::Time,  0,    Announced},
    /* 19 */ {"score 100 Points without missing",                 NoMiss,        G::Score,      100,   L::Miss,  0,    Kept},
    /* 20 */ {"Explode 7 quopz in one set",                       Challenge,     G::SetSize,    7,     L::None,  0,    Kept},
    /* 21 */ {"Score 125 Points without missing",                 NoMiss,        G::Score,      125,   L::Miss,  0,    Kept},
    /* 22 */ {"Score 200 Points",                                 Challenge,     G::Score,      200,   L::None,  0,    Kept},
    /* 23 */ {"Explode 130 Quopz",                                Challenge,     G::Quops,      130,   L::None,  0,    Kept},
    /* 24 */ {"Score 225 Points!",                                Challenge,     G::Score,      225,   L::None,  0,    Kept},
    /* 25 */ {"Explode 8 quopz in one set",                       Challenge,     G::SetSize,    8,     L::None,  0,    Kept},
}};
// clang-format on

namespace {

// A row left out would be an empty one at the end: every level asks something.
constexpr bool everyLevelFilled() {
    // std::array accepts fewer initialisers than LevelCount and value-initialises the rest, so a
    // forgotten row would otherwise compile.
    for (const ChallengeLevel& l : challengeTable)
        if (!l.objective || !l.objective[0]) return false;
    return true;
}
static_assert(everyLevelFilled(), "one row per challenge level");

// The shots column belongs to the shot limit alone.
constexpr bool shotLimitsWithTheirLimit() {
    // Comparing the two conditions rejects a mismatch either way: level 9 with 0 shots would not
    // compile, nor would 30 shots on a level limited by time.
    for (const ChallengeLevel& l : challengeTable)
        if ((l.limit == L::Shots) != (l.shotLimit > 0)) return false;
    return true;
}
static_assert(shotLimitsWithTheirLimit(), "a shot limit exactly where the limit is LevelLimit::Shots");

}  // namespace

GameRules levelRules(int number) {
    // Levels count from 1 and rows from 0, so level 25 reads row 24; the caller must pass 1 to 25.
    const ChallengeLevel& l = challengeTable[number - 1];
    GameRules rules;
    rules.replay = ReplayGame::Level;
    rules.objective = l.objective;
    rules.question = Objective::Asked;
    // The first two levels bring a new tune.
    rules.tune = number <= 2 ? Tune::New : Tune::Kept;
    rules.clock = ClockSet::AtStart;
    // A level without a limit leaves failure as GameRules sets it up. Level 9 gets shotsUsed with
    // 30, while outOfTime and missed are given no number.
    switch (l.limit) {
        case L::None: break;
        case L::Time: rules.failure = {outOfTime}; break;
        case L::Shots: rules.failure = {shotsUsed, l.shotLimit}; break;
        case L::Miss: rules.failure = {missed}; break;
    }
    // Each goal fills either success or shotGoal, not both; the set goals go to shotGoal because
    // their checks take a ShotSummary. Level 9 gets scoreReached with 110, level 11 setSizeGoal
    // with 6. There is no default, so a new LevelGoal without a case here would fill neither.
    switch (l.goal) {
        case G::Quops: rules.success = {quopsExploded, l.target}; break;
        case G::EachKind: rules.success = {eachKindExploded, l.target}; break;
        case G::Score: rules.success = {scoreReached, l.target}; break;
        case G::Survival: rules.success = {survived, l.target}; break;
        case G::ShotScore: rules.success = {shotScored, l.target}; break;
        case G::SetSize: rules.shotGoal = {setSizeGoal, l.target}; break;
        case G::GroupCount: rules.shotGoal = {groupCountGoal, l.target}; break;
    }
    rules.survival = l.survival;
    // Won, the results name the level; every level ends back in FreePlay.
    rules.won = levelCompleted(number);
    rules.other = ResultFailed;
    rules.modeAfter = FreePlay;
    return rules;
}

// The mode comes from the row, so a level need not run in Challenge: level 7 is played as
// RelativeTimer and level 19 as NoMiss.
GameSetup levelGame(int number) { return {challengeTable[number - 1].mode, number, levelRules(number)}; }

// One set must reach the target alone, as sizes are not added up: with target 6, sets of 3 and 5
// fail, while sets of 3 and 7 pass. A shot without sets skips the loop and fails.
bool setSizeGoal(const ShotSummary& shot, int target) {
    for (int g = 0; g < shot.groupCount; ++g)
        if (shot.groupSizes[g] >= target) return true;
    return false;
}

// Strictly greater, unlike setSizeGoal, so the table holds one less than the objective names:
// level 12 asks for 3 sets and stores 2, which makes 2 sets fail and 3 pass.
bool groupCountGoal(const ShotSummary& shot, int target) { return shot.groupCount > target; }
