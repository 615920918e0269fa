#include "menus/menu_actions.h"

#include "menus/curtain.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "save/save_file.h"

namespace {

// The menu the OptionsMenu was opened from (the MainMenu or the PauseMenu): set as they
// open, read as they are left.
int optionsFrom = MainMenu;

}  // namespace

void goToMenu(int index) {
    selectedItem = 0;
    closeCurtain();
    currentMenu = index;
    drawMenu();
    openCurtain();
}

ScreenEnd goToMainMenu() {
    goToMenu(MainMenu);
    return ScreenEnd::None;
}
ScreenEnd goToSinglePlayerMenu() {
    goToMenu(SinglePlayerMenu);
    return ScreenEnd::None;
}
ScreenEnd goToMultiPlayerMenu() {
    goToMenu(MultiPlayerMenu);
    return ScreenEnd::None;
}
ScreenEnd goToTimerMenu() {
    goToMenu(TimerMenu);
    return ScreenEnd::None;
}

ScreenEnd quitGame() { return ScreenEnd::LeaveProgram; }

ScreenEnd openOptions() {
    optionsFrom = currentMenu == PauseMenu ? PauseMenu : MainMenu;
    goToMenu(OptionsMenu);
    return ScreenEnd::None;
}

ScreenEnd saveSettings() {
    settings.volume = optionEntry(VolumeEntry).value;
    writeSaveFile();
    goToMenu(optionsFrom);
    return ScreenEnd::None;
}

ScreenEnd resetSettings() {
    optionEntry(QuopSpeedEntry).value = 3;
    settings.quopSpeed = 8;
    optionEntry(QuopSetEntry).value = 1;
    settings.quopSet = 1;
    optionEntry(VolumeEntry).value = 128;
    settings.volume = 128;
    return ScreenEnd::None;
}

ScreenEnd leaveOptions() {
    takeOptionEntries();
    goToMenu(optionsFrom);
    return ScreenEnd::None;
}

void takeOptionEntries() {
    takeQuopSpeedEntry();
    settings.quopSet = optionEntry(QuopSetEntry).value;
    settings.volume = optionEntry(VolumeEntry).value;
}
