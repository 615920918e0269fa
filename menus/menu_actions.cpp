/*
 * Switches menus behind the closed curtain, so the player never sees the change half drawn, then
 * returns None to keep the running loop going.
 */
#include "menus/menu_actions.h"

#include "menus/curtain.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"

void goToMenu(int index) {
    // Reset before drawMenu, which highlights the selected entry.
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
