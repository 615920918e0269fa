#include "platform/scaler.h"

#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// 565 to window colour for all 65536 values: one load per source pixel instead of three
// shifts, masks and a map per channel. Rebuilt only when the window's format changes.
struct ColourTable {
    Uint32 rmask = 0, gmask = 0, bmask = 0;
    std::vector<Uint32> entries;
};
ColourTable table;

const Uint32* colourTableFor(const SDL_PixelFormat* f) {
    if (table.entries.empty() || table.rmask != f->Rmask || table.gmask != f->Gmask ||
        table.bmask != f->Bmask) {
        table.rmask = f->Rmask;
        table.gmask = f->Gmask;
        table.bmask = f->Bmask;
        table.entries.resize(65536);
        for (Uint32 p = 0; p < 65536; ++p) {
            Uint8 r = Uint8(((p >> 11) & 31) * 255 / 31);
            Uint8 g = Uint8(((p >> 5) & 63) * 255 / 63);
            Uint8 b = Uint8((p & 31) * 255 / 31);
            table.entries[p] = SDL_MapRGB(const_cast<SDL_PixelFormat*>(f), r, g, b);
        }
    }
    return table.entries.data();
}

template <int S>
void widenRow(const Uint16* src, Uint32* dst, int width, const Uint32* lut) {
    // The loop's own counting costs as much as a pixel's stores; unrolled, it is shared
    // by four pixels.
#pragma GCC unroll 4
    for (int x = 0; x < width; ++x) {
        Uint32 v = lut[src[x]];
        for (int k = 0; k < S; ++k) dst[k] = v;
        dst += S;
    }
}

void widenRowAny(const Uint16* src, Uint32* dst, int width, int scale, const Uint32* lut) {
    for (int x = 0; x < width; ++x) {
        Uint32 v = lut[src[x]];
        for (int k = 0; k < scale; ++k) *dst++ = v;
    }
}

}  // namespace

int windowScale(int desktopWidth, int desktopHeight, int requested) {
    // A factor the player asks for is given up to what the display holds whole: a
    // handheld's 640 x 480 display takes --scale 2 exactly, with no frame to leave room for.
    const int holds = std::max(1, std::min(desktopWidth / ScreenWidth, desktopHeight / ScreenHeight));
    if (requested > 0) return std::min(requested, holds);
    // Unasked: the largest that leaves room for the window's frame and a panel, but not
    // below 2 where the display holds that (a 320 x 240 window is too small to play in).
    const int fits = std::min((desktopWidth - 32) / ScreenWidth, (desktopHeight - 96) / ScreenHeight);
    return std::min(std::max(2, fits), holds);
}

Placement fullscreenPlacement(int width, int height) {
    const int scale = std::max(1, std::min(width / ScreenWidth, height / ScreenHeight));
    return {scale, (width - ScreenWidth * scale) / 2, (height - ScreenHeight * scale) / 2};
}

void scaleInto(const SDL_Surface* screen, SDL_Surface* window, int scale, int left, int top) {
    const Uint32* lut = colourTableFor(window->format);
    const int w = screen->w, h = screen->h;
    const size_t rowBytes = size_t(w) * scale * 4;
    for (int y = 0; y < h; ++y) {
        const Uint16* src = reinterpret_cast<const Uint16*>(
            static_cast<const Uint8*>(screen->pixels) + y * screen->pitch);
        Uint8* firstRow = static_cast<Uint8*>(window->pixels) +
                          (top + y * scale) * window->pitch + left * 4;
        Uint32* dst = reinterpret_cast<Uint32*>(firstRow);
        switch (scale) {
            case 2: widenRow<2>(src, dst, w, lut); break;
            case 3: widenRow<3>(src, dst, w, lut); break;
            case 4: widenRow<4>(src, dst, w, lut); break;
            default: widenRowAny(src, dst, w, scale, lut); break;
        }
        for (int k = 1; k < scale; ++k)
            std::memcpy(firstRow + k * window->pitch, firstRow, rowBytes);
    }
}

}  // namespace platform
