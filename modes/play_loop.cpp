/*
 * Runs a game frame by frame: queued events are handled first, then the held directions move the
 * shooter around the board's edge, then the picture is drawn and the end test is asked. Firing,
 * pausing and the objective box are called from within the event handling, so the pause menu's
 * loop runs nested inside a game frame. The loop stops on either of two signals in playState:
 * endFlag for a finished game, leftToMenu for an abandoned one.
 */
#include "modes/play_loop.h"

#include "audio/audio.h"
#include "board/board.h"
#include "board/board_view.h"
#include "board/shot.h"
#include "gfx/curtain.h"
#include "gfx/draw.h"
#include "gfx/prompts.h"
#include "gfx/screen_input.h"
#include "gfx/starfield.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/game_clock.h"
#include "platform/buttons.h"
#include "save/save_file.h"

namespace {

// The index runs 1 to 10, left to right on Top and Bottom and downwards on Left and Right.
// Stepping past a corner changes side at the nearest cell: Top 10 goes to Right 1, Bottom 10 to
// Right 10.
void stepRight() {
    PlayState& p = playState;
    switch (p.shooterSide) {
        case Top:
            if (p.shooterIndex == 10) { p.shooterSide = Right; p.shooterIndex = 1; }
            else p.shooterIndex += 1;
            break;
        case Bottom:
            if (p.shooterIndex == 10) { p.shooterSide = Right; p.shooterIndex = 10; }
            else p.shooterIndex += 1;
            break;
        // From the opposite side the shooter jumps straight across and keeps its index, so Left 4
        // becomes Right 4.
        case Left: p.shooterSide = Right; break;
        case Right: break;
    }
}

void stepLeft() {
    PlayState& p = playState;
    switch (p.shooterSide) {
        case Top:
            if (p.shooterIndex == 1) { p.shooterSide = Left; p.shooterIndex = 1; }
            else p.shooterIndex -= 1;
            break;
        case Bottom:
            if (p.shooterIndex == 1) { p.shooterSide = Left; p.shooterIndex = 10; }
            else p.shooterIndex -= 1;
            break;
        case Right: p.shooterSide = Left; break;
        case Left: break;
    }
}

// On the sides up lowers the index, and the corner decides the new one: Left 1 becomes Top 1,
// Right 1 becomes Top 10.
void stepUp() {
    PlayState& p = playState;
    switch (p.shooterSide) {
        case Left:
            if (p.shooterIndex == 1) { p.shooterSide = Top; p.shooterIndex = 1; }
            else p.shooterIndex -= 1;
            break;
        case Right:
            if (p.shooterIndex == 1) { p.shooterSide = Top; p.shooterIndex = 10; }
            else p.shooterIndex -= 1;
            break;
        case Bottom: p.shooterSide = Top; break;
        case Top: break;
    }
}

void stepDown() {
    PlayState& p = playState;
    switch (p.shooterSide) {
        case Left:
            if (p.shooterIndex == 10) { p.shooterSide = Bottom; p.shooterIndex = 1; }
            else p.shooterIndex += 1;
            break;
        case Right:
            if (p.shooterIndex == 10) { p.shooterSide = Bottom; p.shooterIndex = 10; }
            else p.shooterIndex += 1;
            break;
        case Top: p.shooterSide = Bottom; break;
        case Bottom: break;
    }
}

}  // namespace

void moveShooter() {
    const HeldDirections& held = playState.heldDirections;
    if (held.right) stepRight();
    else if (held.left) stepLeft();
    // The vertical step starts from where the horizontal one ended: with right and down held, Top
    // 10 becomes Right 1, then Right 2.
    if (held.up) stepUp();
    else if (held.down) stepDown();
}

namespace {

// What each button does during play; held directions and the volume keys are the shared
// screen keys'.
const ScreenKeys playKeys = {
    &playState.heldDirections,
    true,
    PlayVolumeStep,
    buttonTable({
        {Buttons::Start, pauseGame},
        {Buttons::Select, showObjective},
        {Buttons::L, playRandomTrack},
        {Buttons::R, playRandomTrack},
        {Buttons::A, fireShot},
        {Buttons::B, fireShot},
        {Buttons::X, fireShot},
        {Buttons::Y, fireShot},
        {Buttons::Click, fireShot},
    }),
    nullptr,
    [] { playState.endFlag = 1; },
    [] { return playState.leftToMenu; },
};

}  // namespace

void readPlayInput() {
    if (drainScreenEvents(playKeys)) return;  // left for the menus
    if (repeatDue()) moveShooter();
    stepVolume(PlayVolumeLimit);
}

namespace {
bool inPlay = false;
}  // namespace

bool gameInPlay() { return inPlay; }

void runGameLoop(void (*endTest)()) {
    // Cleared however the loop ends (leaving the program unwinds it under the harness).
    struct Playing {
        Playing() { inPlay = true; }
        ~Playing() { inPlay = false; }
    } playing;
    while (playState.endFlag == 0) {
        readPlayInput();
        // Checked before drawing, so no game frame is drawn over the menus once the game has been
        // left.
        if (playState.leftToMenu) return;
        drawPlayFrame();
        finishFrame();
        // Runs even in a frame whose input already set endFlag, so the test can still replace that
        // value.
        if (endTest) endTest();
    }
}

void showObjective() {
    closeCurtain(MainMenu);
    showOkBox(playState.objectiveText);
    drawPlayFrame();
    openCurtain();
}

void pauseGame() {
    // Stopped before the save and the curtain, so neither costs game time; returnToGame starts it
    // again.
    stopSecondTimer();
    writeSaveFile();
    closeCurtain(MainMenu);
    currentMenu = PauseMenu;
    drawMenu();
    openCurtain();
    runMenuLoop();
    // However the pause menu was left, the Options opened from it are over.
    optionsFromPause = false;
    // The menus leave their own star view behind; the game's goes on where it was.
    if (!playState.leftToMenu) setStarView(GameStarView);
}

void returnToGame() {
    closeCurtain(MainMenu);
    setStarView(GameStarView);
    drawPlayFrame();
    // Only asks the menu loop to end; pauseGame continues once that loop has returned.
    leaveMenuLoop = true;
    openCurtain();
    startSecondTimer();
}
