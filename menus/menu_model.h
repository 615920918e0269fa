#pragma once
// The menus as data: ten Menus of five MenuItems each, with a label, a place, an optional
// value with its range, and an action; and for each menu what its back button does.
//
// Owner: this module. The table is made with default entries before the program runs and
// filled once by buildMenus at start-up; afterwards only option values change.
// currentMenu and selectedItem are the menus' own: the menu loop and whoever shows a menu
// set them (the curtain's opening selects the first entry again).
#include "gfx/screen_input.h"

#include <array>

// What choosing an entry (or the back button) runs: returns how what it showed ended
// (ScreenEnd::None when it only changed the menu or a setting).
using MenuAction = ScreenEnd (*)();

struct MenuItem {
    int value = 0;
    int max = 0;
    int min = 0;
    bool isOption = false;
    const char* label = "Item";
    int x = 0;
    int y = 0;      // top of the entry's line; the label is drawn 6 pixels lower
    int width = 0;  // used by the selection highlight and the right-hand marker
    MenuAction action = [] { return ScreenEnd::None; };
    int after = 0;  // the menu shown once the screen the action started hands back (MainMenu)
};

using Menu = std::array<MenuItem, 5>;

enum MenuIndex {
    MainMenu = 0,
    SinglePlayerMenu = 1,
    ChallengeMenu = 2,  // reserved for the level grid, which draws itself; no entries
    TimerMenu = 3,
    MultiPlayerMenu = 4,
    OptionsMenu = 5,
    PauseMenu = 6,
    MenuCount = 10
};

// The option entries whose values the SaveFile and the options share.
enum OptionsEntry { QuopSpeedEntry = 0, QuopSetEntry = 1, VolumeEntry = 2 };

extern std::array<Menu, MenuCount> menus;
extern std::array<int, MenuCount> lastIndex;          // last selectable entry of each menu
extern std::array<MenuAction, MenuCount> backAction;  // START, X and Y on each menu
extern int currentMenu;
extern int selectedItem;

// The screens the entries start, which live above the menus (modes/): app/ hands them in.
struct MenuScreens {
    MenuAction highScores;
    MenuAction levelGrid, noMiss, freePlay, tutorial;  // the SinglePlayerMenu's
    MenuAction fixedTimer, relativeTimer;              // the TimerMenu's
    MenuAction multiPlayer;                            // "Start!"
    MenuAction returnToGame, resetGame, quitToMenu;    // the PauseMenu's
    void (*handedBack)();  // once a screen has handed back and the menu that follows shows
};
// The screens buildMenus was handed.
const MenuScreens& wiredScreens();

// Fills the menus (needs the FontSet open: centred entries are measured).
void buildMenus(const MenuScreens& screens);

// The shortcut every reader of the options uses.
inline MenuItem& optionEntry(OptionsEntry e) { return menus[OptionsMenu][e]; }
