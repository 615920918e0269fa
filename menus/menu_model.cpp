#include "menus/menu_model.h"

#include "gfx/draw.h"
#include "menus/menu_actions.h"
#include "menus/options.h"
#include "platform/platform.h"

std::array<Menu, MenuCount> menus;
std::array<int, MenuCount> lastIndex{};
std::array<MenuAction, MenuCount> backAction{};
int currentMenu = 0;
int selectedItem = 0;

namespace {

MenuScreens wired{};

constexpr int EntryY[5] = {70, 94, 118, 142, 166};

void place(Menu& menu, int i, const char* label, int x, int width, MenuAction action = nullptr) {
    MenuItem& item = menu[i];
    item.label = label;
    item.x = x;
    item.width = width;
    item.y = EntryY[i];
    if (action) item.action = action;
}

// Centred on the screen, as wide as its measuring text (wider than the label where the
// highlight must also cover an option's value).
void placeCentred(Menu& menu, int i, const char* label, const char* measure, MenuAction action = nullptr) {
    const int w = largeTextWidth(measure);
    place(menu, i, label, (platform::ScreenWidth - w) / 2, w, action);
}

void makeOption(MenuItem& item, int min, int max, int value) {
    item.isOption = true;
    item.min = min;
    item.max = max;
    item.value = value;
}

}  // namespace

const MenuScreens& wiredScreens() { return wired; }

void buildMenus(const MenuScreens& screens) {
    wired = screens;
    menus = {};
    Menu& main = menus[MainMenu];
    place(main, 0, "Single Player", 100, 120, goToSinglePlayerMenu);
    place(main, 1, "Multi-Player", 105, 110, goToMultiPlayerMenu);
    place(main, 2, "High Scores", 111, 101, screens.highScores);
    place(main, 3, "Options", 127, 65, openOptions);
    place(main, 4, "Quit", 141, 38, quitGame);
    lastIndex[MainMenu] = 4;

    Menu& single = menus[SinglePlayerMenu];
    placeCentred(single, 0, "Challenge Mode", "Challenge Mode", screens.levelGrid);
    single[0].after = SinglePlayerMenu;
    place(single, 1, "Timer Mode", 112, 95, goToTimerMenu);
    placeCentred(single, 2, "No-Miss Mode", "No-Miss Mode", screens.noMiss);
    place(single, 3, "FreePlay", 122, 75, screens.freePlay);
    placeCentred(single, 4, "Tutorial", "Tutorial", screens.tutorial);
    lastIndex[SinglePlayerMenu] = 4;

    Menu& timer = menus[TimerMenu];
    place(timer, 0, "Fixed Timer", 108, 103, screens.fixedTimer);
    place(timer, 1, "Relative Timer", 96, 128, screens.relativeTimer);
    lastIndex[TimerMenu] = 1;

    Menu& multi = menus[MultiPlayerMenu];
    place(multi, 0, "Players: ", 112, 95);
    makeOption(multi[0], 2, 6, 2);
    placeCentred(multi, 1, "Turn Limit: ", "Turn Limit:   ");
    makeOption(multi[1], 2, 50, 20);
    placeCentred(multi, 2, "Start!", "Start !", screens.multiPlayer);
    lastIndex[MultiPlayerMenu] = 2;

    Menu& options = menus[OptionsMenu];
    place(options, QuopSpeedEntry, "Quop Speed: ", 100, 120);
    makeOption(options[QuopSpeedEntry], 1, 3, 1);
    placeCentred(options, QuopSetEntry, "Quop Set: ", "Quop Set:  ");
    makeOption(options[QuopSetEntry], 1, 2, 1);
    placeCentred(options, VolumeEntry, "Volume: ", "Volume:    ");
    makeOption(options[VolumeEntry], 0, 128, 90);
    placeCentred(options, 3, "Save Settings", "Save Settings", saveSettings);
    placeCentred(options, 4, "Reset Settings", "Reset Settings", resetSettings);
    lastIndex[OptionsMenu] = 4;

    Menu& pause = menus[PauseMenu];
    placeCentred(pause, 0, "Return to Game", "Return to Game", screens.returnToGame);
    placeCentred(pause, 1, "Reset Game", "Reset Game", screens.resetGame);
    placeCentred(pause, 2, "Options", "Options", openOptions);
    placeCentred(pause, 3, "Quit to Menu", "Quit to Menu", screens.quitToMenu);
    lastIndex[PauseMenu] = 3;

    // One step back: from the MainMenu out of the game, from the Options where they were
    // opened from, from the PauseMenu back into the game.
    backAction.fill(goToMainMenu);
    backAction[MainMenu] = quitGame;
    backAction[ChallengeMenu] = goToSinglePlayerMenu;
    backAction[TimerMenu] = goToSinglePlayerMenu;
    backAction[OptionsMenu] = leaveOptions;
    backAction[PauseMenu] = screens.returnToGame;
}
