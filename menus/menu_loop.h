#pragma once
// The one loop that runs every menu screen: the main menu and its submenus, and the pause
// menu opened from play. It draws the current menu over the Starfield, moves the selection,
// edits option values, runs entry actions, and carries the music and volume keys.
//
// Screens that a menu entry starts (a game, the level grid, the tutorial, the high scores)
// run inside the entry's action and hand back to the menus by returning into the loop that
// ran it, with how they ended; the loop alone decides what follows and runs the wipe onto
// it. However many games are played, the menus run in one loop at the same depth, and the
// pause menu is the only second one.
//
// Owner: this module for each running loop's held directions and how it is to end, and for
// the menu the one on show was opened from (for the run of the program); the menus' rows
// are menu_table.h's, the entries on show, currentMenu and selectedItem menu_model.h's.
#include "gfx/screen_input.h"
#include "menus/menu_model.h"

#include <SDL.h>

// Draws the current menu into the screen surface (not shown).
void drawMenu();
// A menu entry's label, followed by its value when it is an option; always white, in the
// large face (also the high scores' lines, drawn like menu entries).
void drawMenuItemText(SDL_Surface* dest, const MenuItem& item);
// Runs the menu loop on the current menu until what an entry, the back button or a quit
// event ran ends it, and returns that end: Quit for the console's quit event, LeaveProgram
// for "Quit" or back on the MainMenu. At start-up it runs the whole game.
ScreenEnd runMenuLoop();
// The menus as the program starts them: the MainMenu with its first entry selected, drawn
// behind what opens on it (`openOn`: the intro), then the menu loop on it.
ScreenEnd runMenusFromStart(void (*openOn)(void (*drawMenu)()));
// START in a game: the curtain closes over the game and opens on the PauseMenu, whose loop
// runs until "Return to Game" or "Reset Game" (Resume), "Quit to Menu" (ToMainMenu, the
// MainMenu shown through the curtain) or a quit event (Quit: back at once).
ScreenEnd runPauseMenu();

// A screen has ended and hands back to the menus, which show `next` (the menu that follows
// the entry that started it) through the wipe its end calls for; then app/'s step after a
// hand-back runs (a game's replay ends there, the wipe in it). The menu loop hands back
// every screen its entries start; a screen that runs games itself (the level grid) hands
// back each of their ends, and so does the playback of a replay.
void handBack(ScreenEnd end, int next = MainMenu);
