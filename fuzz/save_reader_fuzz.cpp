// libFuzzer target: any bytes as the text of the save file, through the reader the game
// uses at start-up. Whatever it makes of them must be safe for the rest of the game: a
// quop step that ends every move, option entries that show the settings (as start-up shows
// them once the file is read) and give the same settings back, fields the text did not
// supply left as they were, and values the writer stores and reads back as they are. The numbers must be the ones the C library reads ("%i" syntax, as strtol with
// base 0), taken to the nearest int. Sanitizers catch any overflow or stray memory access.
#include "menus/menu_model.h"
#include "menus/options.h"
#include "save/save_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int FieldCount = SaveFieldCount;
using Fields = std::array<int, FieldCount>;

Fields currentFields() {
    Fields v{};
    const auto layout = fieldsInFileOrder();
    for (int i = 0; i < FieldCount; ++i) v[i] = *layout[i];
    return v;
}

// What the game holds before the file is read, with a distinct value in every field so a
// field the text did not supply shows if it changed. quopSpeed holds a valid step.
void startState() {
    const auto layout = fieldsInFileOrder();
    for (int i = 0; i < FieldCount; ++i) *layout[i] = 1000 + i;
    settings.quopSpeed = 8;
    for (OptionsEntry e : {QuopSpeedEntry, QuopSetEntry, VolumeEntry}) optionEntry(e).value = -7;
}

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "save reader: %s\n", what);
    std::abort();
}

// The reader's result must satisfy what the rest of the game relies on.
void checkResult(int fieldsRead) {
    const int speed = settings.quopSpeed;
    require(speed == 2 || speed == 4 || speed == 8, "quopSpeed is not 2, 4 or 8");
    showSettingsInOptions();
    require(optionEntry(QuopSpeedEntry).value == (speed == 8 ? 3 : speed == 4 ? 2 : 1),
            "the Quop Speed entry does not match quopSpeed");
    require(optionEntry(QuopSetEntry).value == settings.quopSet, "the Quop Set entry is not quopSet");
    require(optionEntry(VolumeEntry).value == settings.volume, "the Volume entry is not volume");
    // Leaving the Options takes the entries back: the settings stay what was read.
    const Fields read = currentFields();
    takeOptionEntries();
    require(currentFields() == read, "taking the option entries back changes the settings");
    require(fieldsRead >= 0 && fieldsRead <= FieldCount, "fields read out of 0..38");
}

// The C library's reading of the same text: strtol with base 0, from number to number up
// to the first NUL, each value taken to the nearest int. Returns how many it read.
int libraryRead(const uint8_t* data, size_t size, Fields& values) {
    const std::string text(size ? reinterpret_cast<const char*>(data) : "", size);
    const char* cursor = text.c_str();
    int n = 0;
    for (; n < FieldCount; ++n) {
        char* end = nullptr;
        const long v = std::strtol(cursor, &end, 0);
        if (end == cursor) break;
        values[n] = int(std::clamp<long>(v, INT_MIN, INT_MAX));
        cursor = end;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startState();
    const int fieldsRead = readSaveText(reinterpret_cast<const char*>(data), size);
    checkResult(fieldsRead);

    // Reading stops at the first text that is not a number: the fields after it keep their
    // values.
    const Fields read = currentFields();
    for (int i = fieldsRead; i < FieldCount; ++i)
        require(read[i] == (i == 1 ? 8 : 1000 + i), "a field after the last one read changed");

    Fields library{};
    require(libraryRead(data, size, library) == fieldsRead, "read a different count of numbers than strtol");
    if (fieldsRead > 1 && library[1] != 2 && library[1] != 4 && library[1] != 8) library[1] = 2;
    for (int i = 0; i < fieldsRead; ++i) require(read[i] == library[i], "read a number differently from strtol");

    // What the writer stores of this ("%i\n" per field) reads back whole and the same.
    std::string text;
    char line[16];
    for (int value : read) {
        std::snprintf(line, sizeof line, "%i\n", value);
        text += line;
    }
    startState();
    const int again = readSaveText(text.data(), text.size());
    checkResult(again);
    require(again == FieldCount, "the saved text does not read back whole");
    require(currentFields() == read, "the saved text reads back different values");
    return 0;
}
