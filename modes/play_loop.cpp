#include "modes/play_loop.h"

#include "audio/audio.h"
#include "board/board.h"
#include "board/board_view.h"
#include "board/shot.h"
#include "gfx/curtain.h"
#include "gfx/draw.h"
#include "gfx/prompts.h"
#include "platform/buttons.h"
#include "platform/platform.h"
#include "save/save_file.h"

#include <algorithm>

int repeatPhase = 0;
int volumeDelta = 0;

namespace {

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

void handleButtonDown(int button) {
    HeldDirections& held = playState.heldDirections;
    switch (button) {
        case Buttons::Up: held.up = true; break;
        case Buttons::Left: held.left = true; break;
        case Buttons::Down: held.down = true; break;
        case Buttons::Right: held.right = true; break;
        case Buttons::Select: showObjective(); break;
        case Buttons::L:
        case Buttons::R: playRandomTrack(); break;
        case Buttons::A:
        case Buttons::B:
        case Buttons::X:
        case Buttons::Y:
        case Buttons::Click: fireShot(); break;
        case Buttons::VolUp: volumeDelta = 3; break;
        case Buttons::VolDown: volumeDelta = -3; break;
        default: break;  // diagonals do nothing when pressed; START pauses once menus exist
    }
}

}  // namespace

void releaseDirection(int button) {
    HeldDirections& held = playState.heldDirections;
    switch (button) {
        case Buttons::Up: held.up = false; break;
        case Buttons::UpLeft: held.up = held.left = false; break;
        case Buttons::Left: held.left = false; break;
        case Buttons::DownLeft: held.down = held.left = false; break;
        case Buttons::Down: held.down = false; break;
        case Buttons::DownRight: held.down = held.right = false; break;
        case Buttons::Right: held.right = false; break;
        case Buttons::UpRight: held.up = held.right = false; break;
        default: break;
    }
}

void stepVolume(int limit) {
    if (volumeDelta == 0) return;
    settings.volume = std::clamp(settings.volume + volumeDelta, 0, limit);
    settings.spareVolume = std::clamp(settings.spareVolume + volumeDelta, 0, limit);
    applyVolume();
}

void moveShooter() {
    const HeldDirections& held = playState.heldDirections;
    if (held.right) stepRight();
    else if (held.left) stepLeft();
    if (held.up) stepUp();
    else if (held.down) stepDown();
}

void readPlayInput() {
    SDL_Event e;
    while (platform::pollEvent(&e)) {
        if (e.type == SDL_JOYBUTTONDOWN) {
            handleButtonDown(e.jbutton.button);
        } else if (e.type == SDL_JOYBUTTONUP) {
            const int b = e.jbutton.button;
            if (b == Buttons::VolUp || b == Buttons::VolDown) volumeDelta = 0;
            else releaseDirection(b);
        } else if (e.type == SDL_QUIT) {
            playState.endFlag = 1;
        }
    }
    if (repeatPhase == 0) {
        repeatPhase = 1;
    } else {
        moveShooter();
        repeatPhase = 0;
    }
    stepVolume(200);
}

void runGameLoop(void (*endTest)()) {
    while (playState.endFlag == 0) {
        readPlayInput();
        drawPlayFrame();
        finishFrame();
        if (endTest) endTest();
    }
}

void showObjective() {
    closeCurtain(0);
    showOkBox(playState.objectiveText);
    drawPlayFrame();
    openCurtain();
}
