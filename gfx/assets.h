#pragma once
// The process-wide objects every screen draws with: the screen, the four font faces, the
// Palette and the picture slots, and the asset catalogue that fills them.
//
// Owner: app/startup.cpp creates all of them once at start-up. Only the picture set is
// refilled (loadPictureSet) when the Quop Set option changes; nothing is released before
// the process leaves.
#include <SDL.h>
#include <SDL_ttf.h>

#include <array>

// The console's 320 x 240, 16-bit screen.
extern SDL_Surface* screen;

struct FontSet {
    TTF_Font* small = nullptr;  // 12 pt: side panels, high-score lists, "Press B"
    TTF_Font* title = nullptr;  // 80 pt: intro title letters, results grade letter
    TTF_Font* large = nullptr;  // 18 pt: menu entries, challenge grid numbers
    TTF_Font* body = nullptr;   // 14 pt: message boxes, tutorial, results, splash
};
extern FontSet fontSet;

// Mapped colours. Entries 1..6 belong to the quop kinds (the stars use their dark colour).
struct PaletteEntry {
    Uint32 dark = 0, bright = 0;
};
struct Palette {
    std::array<PaletteEntry, 7> entries;
    Uint32 accent = 0;
    const PaletteEntry& operator[](int i) const { return entries[i]; }
};
extern Palette palette;

// Picture slots, all in the screen's pixel format.
struct Pictures {
    SDL_Surface* logo = nullptr;
    std::array<SDL_Surface*, 2> menuMarkers{};  // left, right
    SDL_Surface* panel = nullptr;
    std::array<SDL_Surface*, 6> quops{};        // PieceType 1..6 at slot kind - 1
    std::array<SDL_Surface*, 2> curtainHalves{};  // left, right
    std::array<SDL_Surface*, 2> titleHalves{};
    std::array<SDL_Surface*, 12> explosionFrames{};
};
extern Pictures pictures;

// Loads a picture and converts it to the screen's format; nullptr when it cannot be loaded.
SDL_Surface* loadPicture(const char* path);

// Maps the Palette onto the screen's format.
void mapPalette();

// Opens the four faces of data/1.ttf; false if any is missing or the file is damaged.
bool openFonts();

// Loads the Logo into its slot; false if it is missing.
bool loadLogo();

// Loads the picture set chosen by settings.quopSet into the slots (the set 2 Logo too);
// false when a picture the game draws is missing.
bool loadPictureSet();

// Loads the twelve explosion frames; false if one is missing.
bool loadExplosionFrames();
