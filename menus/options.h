#pragma once
// The Options: the three option entries of the OptionsMenu and the settings they stand for,
// kept by one table (the entry, its Settings field, the mapping between the two and what a
// change does at once), and the OptionsMenu's actions.
//
// Owner: this module for the mapping. The settings are save/'s, the entries menu_model.h's;
// where the Options lead is the menus' table (menu_table.h).
#include "gfx/screen_input.h"
#include "menus/menu_model.h"
#include "save/save_file.h"

#include <array>

struct OptionRow {
    OptionsEntry entry;
    int Settings::*setting;
    // The setting an entry value stands for; `setting` is the one now held, which a value
    // that stands for none leaves as it is.
    int (*toSetting)(int value, int setting);
    int (*toEntry)(int setting);  // the entry value that shows a setting
    void (*apply)();              // what a change by left or right does once it is stored
};
constexpr int OptionCount = 3;
extern const std::array<OptionRow, OptionCount> optionRows;

// Shows the settings in the option entries: after the save file is read, after a reset,
// and the Volume entry after the volume keys.
void showSettingsInOptions();
void showSettingInOption(OptionsEntry entry);
// Takes the option entries into the settings, as leaving the OptionsMenu does.
void takeOptionEntries();
void takeOptionEntry(OptionsEntry entry);
// Left or right changed option `entry` in the OptionsMenu: the setting is stored first,
// then what the change does at once (the speed is written, the pictures are reloaded, the
// mixer gets the volume).
void changeOption(OptionsEntry entry);

// The OptionsMenu's actions and way back (each returns ScreenEnd::None: the menus go on,
// back where the Options were opened from but after a reset).
// Takes the Volume and Quop Speed entries and stores the settings.
ScreenEnd saveSettings();
// Quop speed 8, picture set 1, volume 128, in the settings and the entries; nothing is
// written, reloaded or given to the mixer until the next change.
ScreenEnd resetSettings();
// Back on the OptionsMenu: takes the entries into the settings and stores nothing.
ScreenEnd leaveOptions();
