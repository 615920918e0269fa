#include "platform/scaler.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// 565 to window colour for all 65536 values, one load per source pixel instead of three
// shifts, masks and a map per channel. Each entry holds the colour four times (1 MB in all),
// so that one 16-byte copy writes all of a pixel's copies across a window row at scales 2 to
// 4; below 4, what it writes past them is overwritten by the next pixel's copy. Rebuilt only
// when the window's format changes.
struct Quad {
    Uint32 colour[4];
};
struct ColourTable {
    Uint32 rmask = 0, gmask = 0, bmask = 0, amask = 0;
    std::vector<Quad> entries;
};
ColourTable table;

const Quad* colourTableFor(const SDL_PixelFormat* f) {
    // The alpha mask counts too: a window colour holds it, opaque.
    if (table.entries.empty() || table.rmask != f->Rmask || table.gmask != f->Gmask ||
        table.bmask != f->Bmask || table.amask != f->Amask) {
        table.rmask = f->Rmask;
        table.gmask = f->Gmask;
        table.bmask = f->Bmask;
        table.amask = f->Amask;
        table.entries.resize(65536);
        for (Uint32 p = 0; p < 65536; ++p) {
            Uint8 r = Uint8(((p >> 11) & 31) * 255 / 31);
            Uint8 g = Uint8(((p >> 5) & 63) * 255 / 63);
            Uint8 b = Uint8((p & 31) * 255 / 31);
            const Uint32 colour = SDL_MapRGB(const_cast<SDL_PixelFormat*>(f), r, g, b);
            for (Uint32& c : table.entries[p].colour) c = colour;
        }
    }
    return table.entries.data();
}

// One screen row into the S window rows that show it, each written directly: one table load
// and S stores a pixel, no second pass over the window to copy rows.
template <int S>
void scaleRow(const Uint16* src, int width, Uint8* firstRow, ptrdiff_t pitch, const Quad* quads) {
    // From 2 on, what a pixel writes past its own copies is at most the next pixel's.
    static_assert(S >= 2 && S <= 4, "a pixel's copies fit one table entry");
    constexpr int Bytes = S * 4, Group = 64;
    auto put = [&](int x) {
        const Quad q = quads[src[x]];
        Uint8* to = firstRow + ptrdiff_t(x) * Bytes;
        for (int k = 0; k < S; ++k) std::memcpy(to + k * pitch, &q, sizeof q);
    };
    // Groups of 64 pixels, unrolled: each turn of a loop costs about as much as a pixel's
    // work, and a group shares one.
    auto group = [&](int x) {
        const Uint16* from = src + x;
        Uint8* rows[S];
        for (int k = 0; k < S; ++k) rows[k] = firstRow + k * pitch + ptrdiff_t(x) * Bytes;
#pragma GCC unroll 64
        for (int i = 0; i < Group; ++i) {
            const Quad q = quads[from[i]];
            for (int k = 0; k < S; ++k) std::memcpy(rows[k] + i * Bytes, &q, sizeof q);
        }
    };
    // Every pixel but the last writes its whole entry. The last group is moved back to end
    // at the last pixel but one: the pixels it goes over again come out the same, as each
    // is written again before the one after it.
    const int spilling = width - 1;
    if (spilling >= Group) {
        for (int x = 0; x < spilling; x += Group) group(std::min(x, spilling - Group));
    } else {
        for (int x = 0; x < spilling; ++x) put(x);
    }
    // The last pixel writes only its own copies, as nothing follows to overwrite the rest.
    const Quad& last = quads[src[width - 1]];
    Uint8* to = firstRow + ptrdiff_t(width - 1) * Bytes;
#pragma GCC unroll 4
    for (int k = 0; k < S; ++k) std::memcpy(to + k * pitch, &last, Bytes);
}

void scaleRowAny(const Uint16* src, int width, Uint8* firstRow, ptrdiff_t pitch, int scale, const Quad* quads) {
    Uint32* dst = reinterpret_cast<Uint32*>(firstRow);
    for (int x = 0; x < width; ++x) {
        const Uint32 v = quads[src[x]].colour[0];
        for (int k = 0; k < scale; ++k) *dst++ = v;
    }
    const size_t rowBytes = size_t(width) * scale * 4;
    for (int k = 1; k < scale; ++k) std::memcpy(firstRow + k * pitch, firstRow, rowBytes);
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
    const Quad* quads = colourTableFor(window->format);
    const int w = screen->w, h = screen->h;
    if (w <= 0) return;
    for (int y = 0; y < h; ++y) {
        const Uint16* src = reinterpret_cast<const Uint16*>(
            static_cast<const Uint8*>(screen->pixels) + y * screen->pitch);
        Uint8* firstRow = static_cast<Uint8*>(window->pixels) +
                          (top + y * scale) * window->pitch + left * 4;
        switch (scale) {
            case 2: scaleRow<2>(src, w, firstRow, window->pitch, quads); break;
            case 3: scaleRow<3>(src, w, firstRow, window->pitch, quads); break;
            case 4: scaleRow<4>(src, w, firstRow, window->pitch, quads); break;
            default: scaleRowAny(src, w, firstRow, window->pitch, scale, quads); break;
        }
    }
}

}  // namespace platform
