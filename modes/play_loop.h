#pragma once
// The frame every game runs: read the buttons, move the shooter, change the volume, draw,
// show, wait. Also the objective box behind SELECT and the return from the pause menu.
//
// Owner: this module for repeatPhase and volumeDelta, which the menus, the prompts, the
// level grid and the tutorial share; playState.heldDirections is read and cleared by all
// of them too.
#include <SDL.h>

// Held directions act only on frames where this was 1: every second frame.
extern int repeatPhase;
// Per-frame volume step while a volume key is held; 0 otherwise.
extern int volumeDelta;

// Handles every queued event, then moves the shooter, then changes the volume.
void readPlayInput();
// Runs frames until playState.endFlag is set; `endTest` (may be null) runs after each
// frame and may set it.
void runGameLoop(void (*endTest)());
// SELECT: the objective in an OK box behind the curtain.
void showObjective();

// Clears the held flags a released direction button stood for (a diagonal clears both of
// its directions). Shared by every screen that reads the stick.
void releaseDirection(int button);
// Adds volumeDelta to volume and spareVolume, clamped to 0..limit, and applies it.
void stepVolume(int limit);

// One shooter step for the held directions (used on the frames where repeatPhase allows).
void moveShooter();
