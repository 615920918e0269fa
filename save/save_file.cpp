#include "save/save_file.h"

#include "menus/menu_model.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

Settings settings;
Records records;

const char* const SaveFilePath = "data/2.png";

namespace {

constexpr int FieldCount = 38;
constexpr const char* TemporaryPath = "data/2.png.new";

// The fields in the order of the file's lines.
std::array<int*, FieldCount> fieldsInFileOrder() {
    std::array<int*, FieldCount> f{};
    int n = 0;
    for (int* p : {&records.overallHighScore, &settings.quopSpeed, &settings.quopSet,
                   &settings.volume, &settings.spareVolume, &records.bestShotScore,
                   &records.longestRelTimer, &records.noMissHighScore, &records.mostSetsInShot,
                   &records.mostQuopsInShot, &records.relTimerHighScore,
                   &records.fixedTimerHighScore, &records.reservedValue})
        f[n++] = p;
    for (auto& row : records.challengeState)
        for (int& level : row) f[n++] = &level;
    return f;
}

// One integer as "%i" reads it (sign, decimal, 0 octal, 0x hex), clamped to int instead of
// overflowing. Returns false at text that is not a number.
bool readInteger(const char*& text, int& value) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 0);
    if (end == text) return false;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    value = int(v);
    text = end;
    return true;
}

std::string readWholeFile(std::FILE* f) {
    std::string text;
    char buffer[512];
    size_t n;
    // Anything past 64 KiB cannot be part of 38 short lines.
    while (text.size() < 65536 && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    return text;
}

void syncFolder() {
    int dir = open("data", O_RDONLY | O_DIRECTORY);
    if (dir < 0) return;
    fsync(dir);
    close(dir);
}

}  // namespace

bool readSaveFile() {
    std::FILE* f = std::fopen(SaveFilePath, "r");
    if (!f) return false;
    const std::string text = readWholeFile(f);
    std::fclose(f);

    const char* cursor = text.c_str();
    for (int* field : fieldsInFileOrder())
        if (!readInteger(cursor, *field)) break;

    if (settings.quopSpeed != 2 && settings.quopSpeed != 4 && settings.quopSpeed != 8)
        settings.quopSpeed = 2;
    optionEntry(QuopSpeedEntry).value = settings.quopSpeed == 8 ? 3 : settings.quopSpeed == 4 ? 2 : 1;
    optionEntry(QuopSetEntry).value = settings.quopSet;
    optionEntry(VolumeEntry).value = settings.volume;
    return true;
}

void takeQuopSpeedEntry() {
    switch (optionEntry(QuopSpeedEntry).value) {
        case 1: settings.quopSpeed = 2; break;
        case 2: settings.quopSpeed = 4; break;
        case 3: settings.quopSpeed = 8; break;
        default: break;
    }
}

bool writeSaveFile() {
    takeQuopSpeedEntry();

    std::FILE* f = std::fopen(TemporaryPath, "w");
    if (!f) return false;
    bool ok = true;
    for (const int* field : fieldsInFileOrder())
        ok = ok && std::fprintf(f, "%i\n", *field) > 0;
    ok = ok && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(TemporaryPath, SaveFilePath) != 0) {
        std::remove(TemporaryPath);
        return false;
    }
    syncFolder();
    return true;
}
