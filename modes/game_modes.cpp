#include "modes/game_modes.h"

#include "board/board.h"
#include "board/board_view.h"
#include "board/game_clock.h"
#include "board/hud.h"
#include "board/shot.h"
#include "gfx/prompts.h"
#include "menus/menu_model.h"
#include "modes/after_shot.h"
#include "modes/game.h"

#include <cstdio>
#include <cstdlib>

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
    std::snprintf(text, sizeof text, "Player %i goes first", playState.currentPlayer);
    drawPlayFrame();
    showOkBox(text);
}

void backToOnePlayer() {
    playState.playerCount = 1;
    playState.currentPlayer = 1;
}

constexpr EndTest never{};

// A mode's own game: no question, the clock on its first frame, no goal inside a shot.
constexpr GameRules ownGame(ReplayGame replay, const char* objective, bool newTune, EndTest end, ResultCode won,
                            ResultCode other, GameMode modeAfter, ModeStep afterCurtain = nullptr,
                            ModeStep atStart = nullptr, ModeStep afterResults = nullptr) {
    return {replay, objective, false, newTune, true, never, end, ShotGoal{}, false, won, other, modeAfter,
            afterCurtain, atStart, afterResults};
}

}  // namespace

// clang-format off
constexpr std::array<ModeRow, GameModeCount> modeRows = {{
    {FreePlay, 0, false, 100, drawStandardHud, nullptr, nullptr,
     ownGame(ReplayGame::FreePlay, "Have Fun!", false, never,
             ResultStatistics, ResultStatistics, FreePlay, nullptr, firstPlayerIsOne)},
    // The levels bring their own objective, tests and results (modes/challenge.cpp).
    {Challenge, 0, false, 100, drawStandardHud, nullptr, nullptr,
     ownGame(ReplayGame::FreePlay, "", false, never, ResultStatistics, ResultStatistics, FreePlay)},
    {MultiPlayer, 0, false, 400, drawMultiPlayerHud, nextPlayer, nullptr,
     ownGame(ReplayGame::MultiPlayer, "Compete with other players", false, {turnsUsedUp},
             ResultMultiPlayer, ResultMultiPlayer, FreePlay, takePlayersFromTheMenu, announceFirstPlayer,
             backToOnePlayer)},
    // A quit event ends these two with the plain statistics.
    {RelativeTimer, 20, true, 350, drawTimerHud, grantTime, nullptr,
     ownGame(ReplayGame::RelativeTimer, "Survive for as long as possible!", false, {outOfTime},
             ResultOutOfTime, ResultStatistics, FreePlay)},
    {FixedTimer, 60, false, 100, drawTimerHud, nullptr, &Records::fixedTimerHighScore,
     ownGame(ReplayGame::FixedTimer, "Get as many points as you can in 1 Minute", false, {outOfTime},
             ResultOutOfTime, ResultOutOfTime, FixedTimer, nullptr, fullMinute)},
    {NoMiss, 0, false, 100, drawNoMissHud, nullptr, &Records::noMissHighScore,
     ownGame(ReplayGame::NoMiss, "Dont shoot without a Quop exploding!", true, {missed},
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

template <typename Field>
constexpr std::array<Field, GameModeCount> column(Field ModeRow::*field) {
    std::array<Field, GameModeCount> values{};
    for (int i = 0; i < GameModeCount; ++i) values[i] = modeRows[i].*field;
    return values;
}

}  // namespace

const std::array<HudPanel, GameModeCount> hudPanelTable = column(&ModeRow::panel);
const std::array<AfterShotHook, GameModeCount> afterShotHookTable = column(&ModeRow::afterShot);

ScreenEnd startFreePlay() { return playGame({FreePlay}); }
ScreenEnd startFixedTimer() { return playGame({FixedTimer}); }
ScreenEnd startRelativeTimer() { return playGame({RelativeTimer}); }
ScreenEnd startNoMiss() { return playGame({NoMiss}); }
ScreenEnd startMultiPlayer() { return playGame({MultiPlayer}); }
