#pragma once
// The one loop that runs every menu screen: the main menu and its submenus, and the pause
// menu opened from play. It draws the current menu over the Starfield, moves the selection,
// edits option values, runs entry actions, and carries the music and volume keys.
//
// Screens that a menu entry starts (a game, the level grid, the tutorial, the high scores)
// run inside the entry's action and hand back to the menus by returning into the loop that
// ran it: however many games are played, the menus run in one loop at the same depth.
//
// Owner: this module for leaveMenuLoop and optionsFromPause (process-wide, set by the menu
// actions and the play loop) and for each running loop's held directions; the menus
// themselves, currentMenu and selectedItem are menu_model.h's.

// Set by an action ("Return to Game") or a quit event: the loop returns at the end of the
// frame.
extern bool leaveMenuLoop;
// Set when the OptionsMenu is opened from the PauseMenu, so that leaving it goes back there.
extern bool optionsFromPause;

// Draws the current menu into the screen surface (not shown).
void drawMenu();
// Runs the menu loop on the current menu until leaveMenuLoop is found set at the end of a
// frame. At start-up it runs the whole game; from play it is the pause menu.
void runMenuLoop();
// How many menu loops are running: 1 for the menus, 2 while the pause menu is up.
int menuLoopDepth();
// True while the innermost menu loop is on the screen taking input, not running an entry's
// action (a wipe, a game, another screen).
bool menuShowing();
// Called by a screen as it returns into the menu loop that started it: the loop carries on
// as if entered anew on the menu now current (no held directions, the menus' star view),
// and a game left through "Quit to Menu" is over.
void reenterMenuLoop();
