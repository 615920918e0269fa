#pragma once
// The small actions the menu entries run (the entries themselves are data: menu_model.h).

// Shows menu `index`: the curtain closes, the menu is drawn with its first entry selected,
// the curtain opens.
void goToMenu(int index);
void goToSinglePlayerMenu();
void goToMultiPlayerMenu();
void goToTimerMenu();
// Opens the OptionsMenu, remembering whether it came from the PauseMenu.
void openOptions();
// Takes the Volume entry, stores the settings, and goes back where the options came from.
void saveSettings();
// Quop speed 8, picture set 1, volume 128, in the entries and the settings; nothing is
// written, reloaded or given to the mixer until the next change.
void resetSettings();
// Puts the Options entries into the settings, as leaving the OptionsMenu does.
void takeOptionEntries();
// The PauseMenu's "Reset Game": a fresh board, and back into the game.
void resetGame();
// The PauseMenu's "Quit to Menu": the game is abandoned and the MainMenu shown.
void quitToMenu();
