#pragma once
// The challenge ladder: 25 levels on a 5 x 5 grid, each a game with one objective that is
// won the moment the objective is met. Completing a level opens its neighbours (the
// results do that, modes/results.h). The grid is the "Challenge Mode" entry's screen.
//
// Owner: this module for the grid's cursor and flags (from the grid's entry to its end).
// The levels are rows (modes/challenge_levels.h); a level's game is the game runner's
// (modes/game.h). Progress is Records::challengeState (save/save_file.h).
#include "gfx/screen_input.h"

// The level grid, the "Challenge Mode" entry: runs until X or Y (Ended), or a quit event,
// which leaves the program as on the menus (Quit). A or B on a level that is not locked
// asks its objective and plays it; after its results the menus show, as after every game,
// and the grid starts afresh on level 1. A level abandoned through "Quit to Menu" ends the
// grid on the MainMenu (ToMainMenu).
ScreenEnd showLevelGrid();

// The level under the grid's cursor, 1..25 (level 1 whenever the grid is entered).
int gridCursorLevel();
