#pragma once
// The menus on show: each menu's entries as placed on the screen with the values of its
// options, the menu being shown and its selected entry. What each menu holds (labels,
// places, ranges, what an entry leads to, the title, the back button) is constant data:
// menus/menu_table.h.
//
// Owner: this module. The entries are placed once by buildMenus at start-up (menu_table.h);
// afterwards only option values change (the menu loop, the save file's reader, the
// options' reset, the volume keys). currentMenu and selectedItem are the menus' own: the
// menu loop sets them as it shows a menu (the curtain's opening selects the first entry
// again, as every screen it reveals starts the selection over).
#include "gfx/screen_input.h"

#include <array>

// What choosing an entry (or the back button) runs: returns how what it showed ended
// (ScreenEnd::None when it only changed a setting).
using MenuAction = ScreenEnd (*)();

enum MenuIndex {
    MainMenu = 0,
    SinglePlayerMenu = 1,
    ChallengeMenu = 2,  // the level grid's place, which draws itself: no entries of its own
    TimerMenu = 3,
    MultiPlayerMenu = 4,
    OptionsMenu = 5,
    PauseMenu = 6,
    MenuCount = 7
};
// Where an entry leads besides a menu: nowhere (the menu stays), or back to the menu that
// the one on show was opened from.
constexpr int StayOnMenu = -1;
constexpr int OpenedFrom = -2;

constexpr int MaxEntries = 5;

struct MenuItem {
    int value = 0;
    int max = 0;
    int min = 0;
    bool isOption = false;
    const char* label = "Item";
    int x = 0;
    int y = 0;      // top of the entry's line; the label is drawn 6 pixels lower
    int width = 0;  // used by the selection highlight and the right-hand marker
    MenuAction action = nullptr;  // what choosing it runs first; nullptr: nothing
    // The menu shown next (a MenuIndex, StayOnMenu or OpenedFrom); after a screen the
    // action started, the menu shown once it hands back.
    int next = StayOnMenu;
};

using Menu = std::array<MenuItem, MaxEntries>;

// The option entries whose values the SaveFile and the options share.
enum OptionsEntry { QuopSpeedEntry = 0, QuopSetEntry = 1, VolumeEntry = 2 };
// The option entries a multi-player game is set up with.
enum MultiPlayerEntry { PlayersEntry = 0, TurnLimitEntry = 1 };

extern std::array<Menu, MenuCount> menus;
extern int currentMenu;
extern int selectedItem;

// The shortcut every reader of the options uses.
inline MenuItem& optionEntry(OptionsEntry e) { return menus[OptionsMenu][e]; }
inline MenuItem& multiPlayerEntry(MultiPlayerEntry e) { return menus[MultiPlayerMenu][e]; }
