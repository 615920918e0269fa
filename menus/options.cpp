/*
 * Moves the three option values between the menu entries and the settings through one table, whose
 * rows hold the mapping in both directions. A change by left or right is stored and then applied,
 * saving also writes the file, and leaving the menu only stores the entries.
 */
#include "menus/options.h"

#include "audio/audio.h"
#include "gfx/assets.h"
#include "gfx/splash.h"

namespace {

// "Quop Speed: " 1, 2, 3 stand for 2, 4 and 8 pixels a frame.
int speedOf(int value, int speed) {
    switch (value) {
        case 1: return 2;
        case 2: return 4;
        case 3: return 8;
        default: return speed;
    }
}
// A speed other than 8 or 4 shows as entry 1, and taking that entry back stores 2: a held 6
// becomes 2.
int speedEntryOf(int speed) { return speed == 8 ? 3 : speed == 4 ? 2 : 1; }

int same(int value, int) { return value; }
int sameEntry(int setting) { return setting; }

void writeSpeed() { writeSaveFile(); }
void reloadPictures() {
    if (!loadPictureSet()) showLoadFailure();
}

}  // namespace

// clang-format off
constexpr std::array<OptionRow, OptionCount> optionRows = {{
    {QuopSpeedEntry, &Settings::quopSpeed, speedOf, speedEntryOf, writeSpeed},
    {QuopSetEntry,   &Settings::quopSet,   same,    sameEntry,    reloadPictures},
    {VolumeEntry,    &Settings::volume,    same,    sameEntry,    applyVolume},
}};
// clang-format on

namespace {

// The functions below index optionRows by the entry itself, so a row out of order would pair an
// entry with another one's setting.
constexpr bool rowsInEntryOrder() {
    for (int i = 0; i < OptionCount; ++i)
        if (optionRows[i].entry != i || !optionRows[i].setting) return false;
    return true;
}
static_assert(rowsInEntryOrder(), "one row per option entry, in the order of OptionsEntry");

}  // namespace

void showSettingInOption(OptionsEntry entry) {
    const OptionRow& row = optionRows[entry];
    optionEntry(entry).value = row.toEntry(settings.*row.setting);
}

void showSettingsInOptions() {
    for (const OptionRow& row : optionRows) showSettingInOption(row.entry);
}

void takeOptionEntry(OptionsEntry entry) {
    const OptionRow& row = optionRows[entry];
    settings.*row.setting = row.toSetting(optionEntry(entry).value, settings.*row.setting);
}

void takeOptionEntries() {
    for (const OptionRow& row : optionRows) takeOptionEntry(row.entry);
}

void changeOption(OptionsEntry entry) {
    takeOptionEntry(entry);
    // The step is handed no value, so the new one must already be in settings when it runs.
    optionRows[entry].apply();
}

ScreenEnd saveSettings() {
    // What the volume and speed entries show is stored (the picture set is taken as it
    // changes).
    takeOptionEntry(VolumeEntry);
    takeOptionEntry(QuopSpeedEntry);
    writeSaveFile();
    return ScreenEnd::None;
}

ScreenEnd resetSettings() {
    // These are setting values, not entry values: speed 8 shows as entry 3.
    settings.quopSpeed = 8;
    settings.quopSet = 1;
    settings.volume = 128;
    showSettingsInOptions();
    return ScreenEnd::None;
}

ScreenEnd leaveOptions() {
    takeOptionEntries();
    return ScreenEnd::None;
}
