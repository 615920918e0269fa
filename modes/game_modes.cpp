#include "modes/game_modes.h"

#include "board/board.h"
#include "board/board_view.h"
#include "board/game_clock.h"
#include "board/hud.h"
#include "gfx/prompts.h"
#include "menus/menu_model.h"
#include "modes/after_shot.h"

#include <cstdio>
#include <cstdlib>

// Tests without a target still take an int, so that they all fit the one function type of EndTest.
// At 0 seconds the game is still on; the next tick ends it.
bool outOfTime(int) { return timeLeftSeen() < 0; }
bool missed(int) { return playState.consecutiveMisses > 0; }
bool turnsUsedUp(int) { return playState.turnsLeft <= 0; }
bool shotsUsed(int shots) { return playState.shots >= shots; }
bool quopsExploded(int n) { return playState.quopsExploded >= n; }
bool eachKindExploded(int n) {
    for (int exploded : playState.quopsExplodedByKind)
        if (exploded < n) return false;
    return true;
}
bool scoreReached(int n) { return playState.scores[playState.currentPlayer] >= n; }
bool survived(int seconds) { return playState.survivalTime >= seconds; }
// playGame clears lastShot.score at the start, so a shot from an earlier game cannot pass this
// test.
bool shotScored(int n) { return playState.lastShot.score >= n; }

namespace {

void firstPlayerIsOne() { playState.currentPlayer = 1; }
// The clock started at 60 already; set it again now that the game really begins.
void fullMinute() { playState.timeLeft = 60; }

void takePlayersFromTheMenu() {
    playState.turnsLeft = multiPlayerEntry(TurnLimitEntry).value;
    playState.playerCount = multiPlayerEntry(PlayersEntry).value;
    playState.currentPlayer = std::rand() % playState.playerCount + 1;
}

void announceFirstPlayer() {
    char text[32];
    // The fixed words take 18 characters and a 32-bit int at most 11, so with the terminator at
    // most 30 of the 32 bytes are used.
    std::snprintf(text, sizeof text, "Player %i goes first", playState.currentPlayer);
    // Drawn again because playGame drew the frame before takePlayersFromTheMenu had chosen the
    // player.
    drawPlayFrame();
    showOkBox(text);
}

// Runs after the results, so keepGameRecords has already gone through the scores of all the
// players.
void backToOnePlayer() {
    playState.playerCount = 1;
    playState.currentPlayer = 1;
}

// Its holds is null, which testTheEnd checks before calling, so it cannot end a game.
constexpr EndTest never{};

// A mode's own game: never asked, the clock on its first frame, no goal inside a shot.
constexpr GameRules ownGame(ReplayGame replay, const char* objective, Tune tune, EndTest end, ResultCode won,
                            ResultCode other, GameMode modeAfter, GameSteps steps = {}) {
    GameRules rules;
    rules.replay = replay;
    rules.objective = objective;
    rules.tune = tune;
    rules.success = end;
    rules.won = won;
    rules.other = other;
    rules.modeAfter = modeAfter;
    rules.steps = steps;
    return rules;
}

constexpr GameSteps atStart(ModeStep step) {
    GameSteps steps;
    steps.atStart = step;
    return steps;
}

// Multi-player: the players and turns taken from its menu once the board shows, the first
// player announced, and one player again after the results.
constexpr GameSteps multiPlayerSteps = {takePlayersFromTheMenu, announceFirstPlayer, backToOnePlayer};

using Time = SurvivalTime;
using Scores = RecordedScores;

}  // namespace

// Each row: the mode's columns, then its own game's (ownGame), whose headlines are the
// results' when the game reaches its end (endFlag 2) and otherwise.
// clang-format off
constexpr std::array<ModeRow, GameModeCount> modeRows = {{
    // mode         clock  survival time    recorded scores        stars  side panel          after a shot  game record
    //    own game: replay, objective, tune, ends when,
    //              headline at its end, otherwise, mode after, steps
    {FreePlay,      0,     Time::Uncounted, Scores::CurrentPlayer, 100,   drawStandardHud,    nullptr,      nullptr,
     ownGame(ReplayGame::FreePlay, "Have Fun!", Tune::Kept, never,
             ResultStatistics, ResultStatistics, FreePlay, atStart(firstPlayerIsOne))},
    // The levels bring their own objective, tests and results (modes/challenge_levels.cpp).
    {Challenge,     0,     Time::Uncounted, Scores::CurrentPlayer, 100,   drawStandardHud,    nullptr,      nullptr,
     ownGame(ReplayGame::FreePlay, "", Tune::Kept, never,
             ResultStatistics, ResultStatistics, FreePlay)},
    {MultiPlayer,   0,     Time::Uncounted, Scores::EveryPlayer,   400,   drawMultiPlayerHud, nextPlayer,   nullptr,
     ownGame(ReplayGame::MultiPlayer, "Compete with other players", Tune::Kept, {turnsUsedUp},
             ResultMultiPlayer, ResultMultiPlayer, FreePlay, multiPlayerSteps)},
    // A quit event ends these two with the plain statistics.
    {RelativeTimer, 20,    Time::Counted,   Scores::CurrentPlayer, 350,   drawTimerHud,       grantTime,    nullptr,
     ownGame(ReplayGame::RelativeTimer, "Survive for as long as possible!", Tune::Kept, {outOfTime},
             ResultOutOfTime, ResultStatistics, FreePlay)},
    {FixedTimer,    60,    Time::Uncounted, Scores::CurrentPlayer, 100,   drawTimerHud,       nullptr,      &Records::fixedTimerHighScore,
     ownGame(ReplayGame::FixedTimer, "Get as many points as you can in 1 Minute", Tune::Kept, {outOfTime},
             ResultOutOfTime, ResultOutOfTime, FixedTimer, atStart(fullMinute))},
    {NoMiss,        0,     Time::Uncounted, Scores::CurrentPlayer, 100,   drawNoMissHud,      nullptr,      &Records::noMissHighScore,
     ownGame(ReplayGame::NoMiss, "Dont shoot without a Quop exploding!", Tune::New, {missed},
             ResultMissed, ResultStatistics, FreePlay)},
}};
// clang-format on

namespace {

// The table is declared with one row per mode, so a missing row would be an empty one at
// the end: every row must name the mode of its index.
constexpr bool rowsInModeOrder() {
    for (int i = 0; i < GameModeCount; ++i)
        if (modeRows[i].mode != i) return false;
    return true;
}
static_assert(rowsInModeOrder(), "one row per game mode, in the order of GameMode");

}  // namespace

void installMode(GameMode mode) {
    const ModeRow& row = modeRows[mode];
    playState.mode = mode;
    playState.panel = row.panel;
    playState.afterShot = row.afterShot;
}
