#include "menus/menu_actions.h"

#include "board/board.h"
#include "gfx/curtain.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/play_loop.h"
#include "save/save_file.h"

void goToMenu(int index) {
    selectedItem = 0;
    closeCurtain(index);
    drawMenu();
    openCurtain();
}

void goToSinglePlayerMenu() { goToMenu(SinglePlayerMenu); }
void goToMultiPlayerMenu() { goToMenu(MultiPlayerMenu); }
void goToTimerMenu() { goToMenu(TimerMenu); }

void openOptions() {
    if (currentMenu == PauseMenu) optionsFromPause = true;
    goToMenu(OptionsMenu);
}

void saveSettings() {
    settings.volume = optionEntry(VolumeEntry).value;
    writeSaveFile();
    const bool toPause = optionsFromPause;
    optionsFromPause = false;
    goToMenu(toPause ? PauseMenu : MainMenu);
}

void resetSettings() {
    optionEntry(QuopSpeedEntry).value = 3;
    settings.quopSpeed = 8;
    optionEntry(QuopSetEntry).value = 1;
    settings.quopSet = 1;
    optionEntry(VolumeEntry).value = 128;
    settings.volume = 128;
}

void takeOptionEntries() {
    takeQuopSpeedEntry();
    settings.quopSet = optionEntry(QuopSetEntry).value;
    settings.volume = optionEntry(VolumeEntry).value;
}

void resetGame() {
    newGameReset();
    returnToGame();
}

void quitToMenu() {
    closeCurtain(MainMenu);
    currentMenu = MainMenu;
    selectedItem = 0;
    drawMenu();
    openCurtain();
    // The pause menu's loop returns, and with it the game, to the menu loop that started it.
    playState.leftToMenu = true;
    leaveMenuLoop = true;
}
