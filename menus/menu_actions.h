#pragma once
// The small actions the menu entries run (the entries themselves are data: menu_model.h;
// the OptionsMenu's are options.h's). Each returns ScreenEnd::None, the menus going on,
// but "Quit".
#include "gfx/screen_input.h"

// Shows menu `index`: the curtain closes, the menu is drawn with its first entry selected,
// the curtain opens.
void goToMenu(int index);
ScreenEnd goToMainMenu();
ScreenEnd goToSinglePlayerMenu();
ScreenEnd goToMultiPlayerMenu();
ScreenEnd goToTimerMenu();
// "Quit", and back on the MainMenu: the menus end, and the program with them.
ScreenEnd quitGame();
