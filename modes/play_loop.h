#pragma once
// The frame every game runs: read the buttons, move the shooter, change the volume, draw,
// show, wait. Also the objective box behind SELECT, and the pause menu behind START with
// its ways back into the game or out of it.
//
// The shared pieces every screen uses (held directions, the repeat gate, the volume step)
// live in gfx/screen_input.h; a game moves the shooter by the shared heldDirections.
#include "gfx/screen_input.h"

#include <functional>

// Handles every queued event, then moves the shooter, then changes the volume. Stops
// handling events when the pause menu's "Quit to Menu" has abandoned the game.
void readPlayInput();
// Runs frames until playState.endFlag is set (Ended) or the game is abandoned for the
// menus (ToMainMenu); `endTest` (may be empty) runs after each frame and may set endFlag.
ScreenEnd runGameLoop(const std::function<void()>& endTest);
// A fire button during play and in the tutorial: the whole shot, then the replay's check.
void shoot();
// SELECT: the objective in an OK box behind the curtain.
void showObjective();
// START: stops the game clock, stores the game, and runs the pause menu; returns into the
// game's frame, which ends at once when the pause menu abandoned the game.
void pauseGame();

// The PauseMenu's entries. "Return to Game": the game back behind the curtain, the game
// clock running again (Resume). "Reset Game": a fresh board, and back into the game.
// "Quit to Menu": the game abandoned (ToMainMenu), the MainMenu shown by the pause menu.
ScreenEnd returnToGame();
ScreenEnd resetGame();
ScreenEnd quitToMenu();

// One shooter step for the held directions (used on the frames where repeatPhase allows).
void moveShooter();

// The volume keys in a game: this much a frame while one is held, up to this.
constexpr int PlayVolumeStep = 3;
constexpr int PlayVolumeLimit = 200;
