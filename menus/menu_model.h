#pragma once
// The menus as data: ten Menus of five MenuItems each, with a label, a place, an optional
// value with its range, and an action.
//
// Owner: this module. The table is made with default entries before the program runs and
// filled once by buildMenus at start-up; afterwards only option values change.
#include <array>

using MenuAction = void (*)();

struct MenuItem {
    int value = 0;
    int max = 0;
    int min = 0;
    bool isOption = false;
    const char* label = "Item";
    int x = 0;
    int y = 0;      // top of the entry's line; the label is drawn 6 pixels lower
    int width = 0;  // used by the selection highlight and the right-hand marker
    MenuAction action = [] {};
};

using Menu = std::array<MenuItem, 5>;

enum MenuIndex {
    MainMenu = 0,
    SinglePlayerMenu = 1,
    ChallengeMenu = 2,  // the level grid draws itself; no entries
    TimerMenu = 3,
    MultiPlayerMenu = 4,
    OptionsMenu = 5,
    PauseMenu = 6,
    MenuCount = 10
};

// The option entries whose values the SaveFile and the options share.
enum OptionsEntry { QuopSpeedEntry = 0, QuopSetEntry = 1, VolumeEntry = 2 };

extern std::array<Menu, MenuCount> menus;
extern std::array<int, MenuCount> lastIndex;  // last selectable entry of each menu
extern int currentMenu;
extern int selectedItem;

// Fills the menus (needs the FontSet open: centred entries are measured).
void buildMenus();

// The shortcut every reader of the options uses.
inline MenuItem& optionEntry(OptionsEntry e) { return menus[OptionsMenu][e]; }
