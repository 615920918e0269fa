#include "gfx/assets.h"

#include "gfx/text_cache.h"
#include "platform/platform.h"
#include "save/save_file.h"

#include <SDL_image.h>

#include <cstddef>
#include <cstdio>
#include <vector>

SDL_Surface* screen = nullptr;
FontSet fontSet;
Palette palette;
Pictures pictures;

namespace {

// Which data file plays which role, per picture set.
struct PictureSetFiles {
    int logo;
    int markers[2];
    int panel;
    int firstQuop;  // kinds 1..6 are firstQuop .. firstQuop + 5
    int curtain[2];
    int title[2];
};
constexpr PictureSetFiles pictureSet1{1, {3, 4}, 5, 6, {12, 13}, {26, 27}};
constexpr PictureSetFiles pictureSet2{36, {37, 38}, 43, 30, {39, 40}, {41, 42}};
constexpr int FirstExplosionFile = 14;

struct PaletteColours {
    Uint8 dark[3], bright[3];
};
constexpr PaletteColours paletteColours[7] = {
    {{0, 0, 0}, {160, 160, 160}},    {{200, 106, 0}, {255, 116, 0}},
    {{200, 166, 0}, {255, 200, 0}},  {{76, 150, 0}, {76, 225, 0}},
    {{0, 0, 160}, {0, 148, 255}},    {{86, 33, 116}, {178, 0, 255}},
    {{175, 0, 0}, {255, 0, 0}},
};

// Replaces a slot's picture with the numbered data file's; the old surface goes.
bool loadInto(SDL_Surface*& slot, int fileNumber) {
    char path[32];
    std::snprintf(path, sizeof path, "data/%i.png", fileNumber);
    SDL_Surface* picture = loadPicture(path);
    if (slot) SDL_FreeSurface(slot);
    slot = picture;
    return picture != nullptr;
}

void closeFonts() {
    clearTextCache();
    for (TTF_Font** face : {&fontSet.small, &fontSet.title, &fontSet.large, &fontSet.body}) {
        if (*face) TTF_CloseFont(*face);
        *face = nullptr;
    }
}

// A TrueType file keeps a checksum of each of its tables. A font cut short or damaged in a
// table the faces open without (its names, its kerning) still opens and then draws wrongly;
// this catches it, as libpng's checksums catch a damaged picture.
bool fontFileIntact(const char* path) {
    std::vector<unsigned char> bytes;
    if (std::FILE* f = std::fopen(path, "rb")) {
        unsigned char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    auto word = [&](std::size_t at, std::size_t end) {  // big-endian, zero past `end`
        Uint32 w = 0;
        for (std::size_t i = at; i < at + 4; ++i) w = w << 8 | (i < end ? bytes[i] : 0u);
        return w;
    };
    if (bytes.size() < 12) return false;
    const std::size_t tables = bytes[4] << 8 | bytes[5];
    if (bytes.size() < 12 + 16 * tables) return false;
    for (std::size_t t = 0; t < tables; ++t) {
        const std::size_t entry = 12 + 16 * t, size = bytes.size();
        const Uint32 tag = word(entry, size), checksum = word(entry + 4, size);
        const std::size_t offset = word(entry + 8, size), length = word(entry + 12, size);
        if (offset > size || length > size - offset) return false;
        Uint32 sum = 0;
        for (std::size_t at = offset; at < offset + length; at += 4) sum += word(at, offset + length);
        // The head table's own sum leaves out its checkSumAdjustment field.
        if (tag == 0x68656164 && length >= 12) sum -= word(offset + 8, offset + length);
        if (sum != checksum) return false;
    }
    return true;
}

}  // namespace

SDL_Surface* loadPicture(const char* path) {
    SDL_Surface* loaded = IMG_Load(path);
    if (!loaded) return nullptr;
    SDL_Surface* converted = platform::toScreenFormat(loaded);
    SDL_FreeSurface(loaded);
    return converted;
}

void mapPalette() {
    SDL_PixelFormat* f = screen->format;
    for (int i = 0; i < 7; ++i) {
        const PaletteColours& c = paletteColours[i];
        palette.entries[i].dark = SDL_MapRGB(f, c.dark[0], c.dark[1], c.dark[2]);
        palette.entries[i].bright = SDL_MapRGB(f, c.bright[0], c.bright[1], c.bright[2]);
    }
    palette.accent = SDL_MapRGB(f, 255, 102, 0);
}

bool openFonts() {
    closeFonts();
    if (!fontFileIntact("data/1.ttf")) return false;
    fontSet.small = TTF_OpenFont("data/1.ttf", 12);
    fontSet.title = TTF_OpenFont("data/1.ttf", 80);
    fontSet.large = TTF_OpenFont("data/1.ttf", 18);
    fontSet.body = TTF_OpenFont("data/1.ttf", 14);
    return fontSet.small && fontSet.title && fontSet.large && fontSet.body;
}

bool loadLogo() { return loadInto(pictures.logo, 1); }

bool loadPictureSet() {
    const PictureSetFiles& files = settings.quopSet == 1 ? pictureSet1 : pictureSet2;
    bool ok = true;
    // Set 1's Logo is the splash's; loading it again brings it back after set 2's.
    ok = loadInto(pictures.logo, files.logo) && ok;
    for (int i = 0; i < 2; ++i) ok = loadInto(pictures.menuMarkers[i], files.markers[i]) && ok;
    ok = loadInto(pictures.panel, files.panel) && ok;
    // The intro and every later curtain draw the title pictures, so they are required too.
    for (int i = 0; i < 2; ++i) ok = loadInto(pictures.titleHalves[i], files.title[i]) && ok;
    for (int k = 0; k < 6; ++k) ok = loadInto(pictures.quops[k], files.firstQuop + k) && ok;
    for (int i = 0; i < 2; ++i) ok = loadInto(pictures.curtainHalves[i], files.curtain[i]) && ok;
    return ok;
}

bool loadExplosionFrames() {
    bool ok = true;
    for (int i = 0; i < 12; ++i)
        ok = loadInto(pictures.explosionFrames[i], FirstExplosionFile + i) && ok;
    return ok;
}
