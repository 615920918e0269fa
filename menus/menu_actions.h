#pragma once
// The small actions the menu entries run (the entries themselves are data: menu_model.h).
// Each returns ScreenEnd::None, the menus going on, but "Quit".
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

// Opens the OptionsMenu from the menu now current, which leaving them goes back to.
ScreenEnd openOptions();
// Takes the Volume entry, stores the settings, and goes back where the options came from.
ScreenEnd saveSettings();
// Quop speed 8, picture set 1, volume 128, in the entries and the settings; nothing is
// written, reloaded or given to the mixer until the next change.
ScreenEnd resetSettings();
// Back on the OptionsMenu: takes the entries into the settings, stores nothing, and goes
// back where the options came from.
ScreenEnd leaveOptions();
// Puts the Options entries into the settings, as leaving the OptionsMenu does.
void takeOptionEntries();
