#pragma once
// Text renderings kept between frames: the panels and menus draw the same few strings every
// frame, and rendering them afresh costs more than the rest of the frame together.
//
// Owner: this module, for the whole run. A rendering lives until the cache is cleared:
// when it is full, or when the fonts close (gfx/assets.h), since a rendering is known by
// the font it was rendered with.
#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <vector>

// The cache owns its renderings, so they go with it even when the process ends without
// clearing it.
struct SurfaceRelease {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// A rendering, and for the 16-bit screen the runs of its pixels that show: a text is mostly
// transparent, and blending only the covered pixels, exactly as SDL blends the whole
// rectangle, costs a fraction of the blit.
struct CachedText {
    std::unique_ptr<SDL_Surface, SurfaceRelease> rendering;
    struct Run {
        Sint16 x, y, length;
        int first;  // into alpha and overBlack
    };
    std::vector<Run> runs;
    std::vector<Uint8> alpha;       // per covered pixel, downscaled to 5 bits as SDL does
    std::vector<Uint16> overBlack;  // per covered pixel, what it comes to over a black one
    Uint32 colour = 0;         // the text's colour as SDL's ARGB-to-565 blit spreads it
    bool hasRuns = false;
};

// The rendering of a text, owned by the cache until it is next cleared; nullptr for a text
// that renders to nothing.
CachedText* cachedText(TTF_Font* font, const char* text, int r, int g, int b);

// Drops every cached text rendering (the fonts are about to close).
void clearTextCache();
