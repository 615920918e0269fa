#include "modes/play_loop.h"

#include "audio/audio.h"
#include "board/board.h"
#include "board/board_view.h"
#include "board/game_clock.h"
#include "board/shot.h"
#include "gfx/draw.h"
#include "gfx/prompts.h"
#include "gfx/screen_input.h"
#include "gfx/starfield.h"
#include "menus/curtain.h"
#include "menus/menu_loop.h"
#include "modes/game_recorder.h"
#include "platform/buttons.h"
#include "platform/platform.h"
#include "save/save_file.h"

namespace {

// What one held direction does to the shooter on each side: a step along the edge, which
// from the edge's last place turns the corner onto the neighbouring side; a jump straight
// across the board to the opposite side at the same place; or nothing.
enum class Move { None, Along, Across };
struct ShooterStep {
    Move move;
    int delta = 0;         // Along: +1 or -1
    ShooterSide to = Top;  // Along: the side round the corner; Across: the opposite side
    int cornerIndex = 0;   // Along: where the shooter lands round the corner
};
enum Stick { StickUp, StickDown, StickLeft, StickRight };

// clang-format off
constexpr ShooterStep shooterSteps[4][4] = {
    //             up                            down                            left                           right
    /* Top */    {{Move::None},                 {Move::Across, 0, Bottom},      {Move::Along, -1, Left, 1},    {Move::Along, +1, Right, 1}},
    /* Right */  {{Move::Along, -1, Top, 10},   {Move::Along, +1, Bottom, 10},  {Move::Across, 0, Left},       {Move::None}},
    /* Bottom */ {{Move::Across, 0, Top},       {Move::None},                   {Move::Along, -1, Left, 10},   {Move::Along, +1, Right, 10}},
    /* Left */   {{Move::Along, -1, Top, 1},    {Move::Along, +1, Bottom, 1},   {Move::None},                  {Move::Across, 0, Right}},
};
// clang-format on

// The shooter runs round the edge: a corner leads onto a neighbouring side, a jump across
// to the opposite one.
constexpr bool stepsGoRoundTheBoard() {
    for (int side = 0; side < 4; ++side) {
        for (const ShooterStep& s : shooterSteps[side]) {
            const int turn = (s.to - side + 4) % 4;
            if (s.move == Move::Along && (turn % 2 != 1 || (s.delta != 1 && s.delta != -1))) return false;
            if (s.move == Move::Across && turn != 2) return false;
        }
    }
    return true;
}
static_assert(stepsGoRoundTheBoard(), "corners lead to a neighbouring side, jumps to the opposite one");

void step(Stick direction) {
    PlayState& p = playState;
    const ShooterStep& s = shooterSteps[p.shooterSide][direction];
    switch (s.move) {
        case Move::None: break;
        case Move::Across: p.shooterSide = s.to; break;
        case Move::Along:
            if (p.shooterIndex == (s.delta > 0 ? BoardSize : 1)) {
                p.shooterSide = s.to;
                p.shooterIndex = s.cornerIndex;
            } else {
                p.shooterIndex += s.delta;
            }
            break;
    }
}

}  // namespace

void moveShooter() {
    if (heldDirections.right) step(StickRight);
    else if (heldDirections.left) step(StickLeft);
    if (heldDirections.up) step(StickUp);
    else if (heldDirections.down) step(StickDown);
}

void shoot() {
    fireShot();
    noteShotForReplay();
}

namespace {

// Set when the pause menu's "Quit to Menu" has abandoned the game: the game's frame stops
// where it is and the game loop returns. The play loop's own; cleared as a loop starts.
bool abandoned = false;

// What each button does during play; held directions and the volume keys are the shared
// screen keys'.
const ScreenKeys playKeys = {
    &heldDirections,
    true,
    PlayVolumeStep,
    buttonTable({
        {Buttons::Start, pauseGame},
        {Buttons::Select, showObjective},
        {Buttons::L, playRandomTrack},
        {Buttons::R, playRandomTrack},
        {Buttons::A, shoot},
        {Buttons::B, shoot},
        {Buttons::X, shoot},
        {Buttons::Y, shoot},
        {Buttons::Click, shoot},
    }),
    nullptr,
    [] { playState.endFlag = 1; },
    [] { return abandoned; },
};

}  // namespace

void readPlayInput() {
    if (drainScreenEvents(playKeys)) return;  // abandoned for the menus
    if (repeatDue()) moveShooter();
    stepVolume(PlayVolumeLimit);
}

ScreenEnd runGameLoop(const std::function<void()>& endTest) {
    abandoned = false;
    platform::noteScreen(platform::Screen::Game);
    while (playState.endFlag == 0) {
        readPlayInput();
        if (abandoned) return ScreenEnd::ToMainMenu;
        drawPlayFrame();
        finishFrame();
        if (endTest) endTest();
    }
    return ScreenEnd::Ended;
}

void showObjective() {
    closeCurtain();
    showOkBox(playState.objectiveText);
    drawPlayFrame();
    openCurtain();
}

void pauseGame() {
    stopSecondTimer();
    writeSaveFile();
    if (runPauseMenu() == ScreenEnd::ToMainMenu) {
        abandoned = true;
        return;
    }
    // "Return to Game", or a quit event, which goes back without the curtain. The menus
    // leave their own star view behind; the game's goes on where it was.
    setStarView(GameStarView);
    platform::noteScreen(platform::Screen::Game);
}

ScreenEnd returnToGame() {
    closeCurtain();
    setStarView(GameStarView);
    drawPlayFrame();
    openCurtain();
    startSecondTimer();
    return ScreenEnd::Resume;
}

ScreenEnd resetGame() {
    newGameReset();
    return returnToGame();
}

ScreenEnd quitToMenu() { return ScreenEnd::ToMainMenu; }
