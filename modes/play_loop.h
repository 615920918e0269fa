#pragma once
// The frame every game runs: read the buttons, move the shooter, change the volume, draw,
// show, wait. Also the objective box behind SELECT, the pause menu behind START, and the
// way back from the pause menu into the game.
//
// The shared pieces every screen uses (held directions, the repeat gate, the volume step)
// live in gfx/screen_input.h; a game's held directions are playState.heldDirections.

// Handles every queued event, then moves the shooter, then changes the volume. Stops
// handling events when the pause menu's "Quit to Menu" has ended the game.
void readPlayInput();
// Runs frames until playState.endFlag is set or the game is left for the menus;
// `endTest` (may be null) runs after each frame and may set endFlag.
void runGameLoop(void (*endTest)());
// True while a game's loop runs, its pause menu included.
bool gameInPlay();
// SELECT: the objective in an OK box behind the curtain.
void showObjective();
// START: stops the game clock, stores the game, and runs the pause menu.
void pauseGame();
// "Return to Game": the game back behind the curtain, the pause menu's loop told to
// return, the game clock running again.
void returnToGame();

// One shooter step for the held directions (used on the frames where repeatPhase allows).
void moveShooter();

// The volume keys in a game: this much a frame while one is held, up to this.
constexpr int PlayVolumeStep = 3;
constexpr int PlayVolumeLimit = 200;
