#pragma once
// The game's menus as data: one row per menu with its title, its entries and what its back
// button does, each entry with its label, its place, its range when it is an option, what
// changing it does at once, and what choosing it leads to. The rows are constant and
// checked as they are compiled; buildMenus places them on the screen once (menu_model.h).
//
// Owner: this module for the rows (constant) and for the screens app/ wired in (set once
// by buildMenus at start-up, for the run).
#include "menus/menu_model.h"

#include <array>

// The screens the entries start, which live above the menus (modes/): app/ hands them in,
// each by the name of the entry it stands behind.
struct MenuScreens {
    MenuAction highScores = nullptr;     // MainMenu: "High Scores"
    MenuAction levelGrid = nullptr;      // SinglePlayerMenu: "Challenge Mode"
    MenuAction noMiss = nullptr;         //   "No-Miss Mode"
    MenuAction freePlay = nullptr;       //   "FreePlay"
    MenuAction tutorial = nullptr;       //   "Tutorial"
    MenuAction fixedTimer = nullptr;     // TimerMenu: "Fixed Timer"
    MenuAction relativeTimer = nullptr;  //   "Relative Timer"
    MenuAction multiPlayer = nullptr;    // MultiPlayerMenu: "Start!"
    MenuAction returnToGame = nullptr;   // PauseMenu: "Return to Game", and its back button
    MenuAction resetGame = nullptr;      //   "Reset Game"
    MenuAction quitToMenu = nullptr;     //   "Quit to Menu"
    // Run once a screen has handed back and the menu that follows it shows.
    void (*handedBack)() = nullptr;
};

// What choosing an entry, or the back button, does: the menus' own step or a wired screen
// (or neither), then the menu shown next (for a screen, once it hands back).
struct MenuChoice {
    MenuAction step = nullptr;
    MenuAction MenuScreens::*screen = nullptr;
    int next = StayOnMenu;  // a MenuIndex, StayOnMenu or OpenedFrom
    // Whether it has a step: the rows' checks read this, since a compiler that instruments
    // the code may not compare a function's address with null while compiling.
    bool hasStep = false;
};

// Where an entry stands: at a fixed x with a fixed width, or centred and as wide as its
// measuring text in the large face (wider than the label where the highlight must also
// cover an option's value).
struct EntryPlace {
    int x = 0, width = 0;
    const char* measure = nullptr;  // non-null: centred, measured
};

struct EntryRow {
    const char* label = nullptr;
    EntryPlace place;
    bool isOption = false;
    int min = 0, max = 0, start = 0;    // an option's range and built-in value
    void (*onChange)(OptionsEntry) = nullptr;  // an option changed by left or right
    MenuChoice choice;
};

enum class MenuTitle { Logo, Paused };

struct MenuRow {
    MenuIndex menu;
    MenuTitle title;
    MenuChoice back;  // START, X and Y
    std::array<EntryRow, MaxEntries> entries;  // from the first; the unused ones have no label

    constexpr int entryCount() const {
        int n = 0;
        while (n < MaxEntries && entries[n].label) ++n;
        return n;
    }
};

extern const std::array<MenuRow, MenuCount> menuRows;

// The last entry the selection can reach (the grid's place, never shown, keeps one blank).
inline int lastIndex(int menu) { return menuRows[menu].entryCount() > 0 ? menuRows[menu].entryCount() - 1 : 0; }

// Places every menu's entries and keeps `screens` (needs the FontSet open: centred entries
// are measured).
void buildMenus(const MenuScreens& screens);
// The screens buildMenus was handed.
const MenuScreens& wiredScreens();
