#include "modes/game_modes.h"

#include "audio/audio.h"
#include "board/board.h"
#include "board/board_view.h"
#include "board/hud.h"
#include "board/shot.h"
#include "gfx/curtain.h"
#include "gfx/prompts.h"
#include "gfx/starfield.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/after_shot.h"
#include "modes/game_clock.h"
#include "modes/play_loop.h"
#include "modes/replays.h"
#include "modes/results.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace {

void outOfTime() {
    if (timeLeftSeen() < 0) playState.endFlag = 2;
}
void missed() {
    if (playState.consecutiveMisses > 0) playState.endFlag = 2;
}
void turnsUsedUp() {
    if (playState.turnsLeft <= 0) playState.endFlag = 2;
}

int statistics() { return ResultStatistics; }
int ranOutOfTime() { return ResultOutOfTime; }
int multiPlayerResults() { return ResultMultiPlayer; }
// A quit event ends these two with the plain statistics.
int relativeTimerResults() { return playState.endFlag == 2 ? ResultOutOfTime : ResultStatistics; }
int noMissResults() { return playState.endFlag == 2 ? ResultMissed : ResultStatistics; }

void firstPlayerIsOne() { playState.currentPlayer = 1; }
// The clock started at 60 already; set it again now that the game really begins.
void fullMinute() { playState.timeLeft = 60; }

void takePlayersFromTheMenu() {
    playState.turnsLeft = menus[MultiPlayerMenu][1].value;
    playState.playerCount = menus[MultiPlayerMenu][0].value;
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

}  // namespace

// clang-format off
constexpr ModeRow modeRows[] = {
    {FreePlay, 0, false, 100, "Have Fun!",
     drawStandardHud, nullptr, nullptr, statistics, FreePlay,
     nullptr, nullptr, firstPlayerIsOne, nullptr, nullptr},
    // The levels bring their own objective, tests and results (modes/challenge.cpp).
    {Challenge, 0, false, 100, "",
     drawStandardHud, nullptr, nullptr, nullptr, FreePlay,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    {MultiPlayer, 0, false, 400, "Compete with other players",
     drawMultiPlayerHud, nextPlayer, turnsUsedUp, multiPlayerResults, FreePlay,
     nullptr, takePlayersFromTheMenu, announceFirstPlayer, nullptr, backToOnePlayer},
    {RelativeTimer, 20, true, 350, "Survive for as long as possible!",
     drawTimerHud, grantTime, outOfTime, relativeTimerResults, FreePlay,
     nullptr, nullptr, nullptr, keepSurvivalRecord, nullptr},
    {FixedTimer, 60, false, 100, "Get as many points as you can in 1 Minute",
     drawTimerHud, nullptr, outOfTime, ranOutOfTime, FixedTimer,
     nullptr, nullptr, fullMinute, nullptr, nullptr},
    {NoMiss, 0, false, 100, "Dont shoot without a Quop exploding!",
     drawNoMissHud, nullptr, missed, noMissResults, FreePlay,
     playRandomTrack, nullptr, nullptr, nullptr, nullptr},
};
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

ReplayGame replayGameOf(GameMode mode) {
    switch (mode) {
        case FixedTimer: return ReplayGame::FixedTimer;
        case RelativeTimer: return ReplayGame::RelativeTimer;
        case NoMiss: return ReplayGame::NoMiss;
        case MultiPlayer: return ReplayGame::MultiPlayer;
        default: return ReplayGame::FreePlay;
    }
}

// Runs a mode's game from its set-up to the hand-back to the menus.
void playMode(GameMode mode) {
    const ModeRow& row = modeRows[mode];
    PlayState& p = playState;
    beginGameReplay(replayGameOf(mode));
    p.mode = mode;
    if (row.beforeReset) row.beforeReset();
    newGameReset();
    if (row.clockSeconds) p.timeLeft = row.clockSeconds;
    if (row.countsSurvival) p.survivalTime = row.clockSeconds;
    p.currentQuop.kind = std::rand() % 6 + 1;
    p.nextQuop.kind = std::rand() % 6 + 1;
    closeCurtain(MainMenu);
    drawPlayFrame();
    openCurtain();
    if (row.afterCurtain) row.afterCurtain();
    starfield.count = 0;
    addStars(row.stars);
    p.objectiveText = row.objective;
    if (row.clockSeconds) startSecondTimer();
    p.startSeconds = platform::wallClock();
    if (row.atStart) row.atStart();
    p.endFlag = 0;

    runGameLoop(row.endTest);
    if (p.leftToMenu) {
        // "Quit to Menu": the pause stopped the clock and the menus are on the screen.
        reenterMenuLoop();
        endGameReplay();
        return;
    }

    if (row.atEnd) row.atEnd();
    if (row.clockSeconds) stopSecondTimer();
    p.endSeconds = platform::wallClock();
    closeCurtain(MainMenu);
    showResults(row.resultCode());
    p.mode = row.modeAfter;
    if (row.afterResults) row.afterResults();
    p.endFlag = 0;
    drawMenu();
    openCurtain();
    reenterMenuLoop();
    endGameReplay();
}

}  // namespace

const std::array<HudPanel, GameModeCount> hudPanelTable = column(&ModeRow::panel);
std::array<AfterShotHook, GameModeCount> afterShotHookTable = column(&ModeRow::afterShot);

void startFreePlay() { playMode(FreePlay); }
void startFixedTimer() { playMode(FixedTimer); }
void startRelativeTimer() { playMode(RelativeTimer); }
void startNoMiss() { playMode(NoMiss); }
void startMultiPlayer() { playMode(MultiPlayer); }
