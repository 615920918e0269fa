// The desktop window shows the 16-bit screen enlarged: every screen pixel becomes a
// scale x scale block of the window's own colour, each channel stretched from its 5 or 6
// bits to the full 0..255, rounding down; the rest of the window stays as it was.
#include "platform/scaler.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Uint16& screenPixel(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

Uint32& windowPixel(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

Uint32 expectedColour(Uint16 p, SDL_PixelFormat* window) {
    const int r = p >> 11, g = p >> 5 & 63, b = p & 31;
    return SDL_MapRGB(window, Uint8(r * 255 / 31), Uint8(g * 255 / 63), Uint8(b * 255 / 31));
}

struct Format {
    const char* name;
    Uint32 r, g, b, a;
};
const Format Xrgb{"XRGB 8888", 0xFF0000, 0xFF00, 0xFF, 0};
const Format Argb{"ARGB 8888", 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
const Format Xbgr{"XBGR 8888", 0xFF, 0xFF00, 0xFF0000, 0};

struct Case {
    int scale, width, height, left, top;
    Format format;
};

TEST(Scaler, EachScreenPixelBecomesABlockOfItsColour) {
    const Case cases[] = {
        {3, 320, 240, 0, 0, Xrgb},   // the 3x window
        {2, 320, 240, 0, 0, Xrgb},   {4, 320, 240, 0, 0, Xrgb},
        {3, 320, 240, 37, 21, Xrgb},  // full screen: centred with margins around it
        {1, 256, 256, 3, 2, Xrgb},   // every colour there is, once
        {3, 320, 240, 0, 0, Argb},   {2, 320, 240, 5, 0, Xbgr},
        {5, 70, 9, 2, 3, Xrgb},      // a scale with no fast way
        // Rows shorter, as long as and a little longer than the groups a row is taken in.
        {3, 1, 4, 1, 1, Xrgb},       {3, 2, 3, 0, 0, Xrgb},   {3, 63, 3, 4, 0, Xrgb},
        {3, 64, 3, 0, 0, Xrgb},      {3, 65, 3, 0, 2, Xrgb},  {2, 66, 3, 1, 1, Xrgb},
        {4, 129, 2, 0, 0, Xrgb},     {1, 200, 2, 7, 0, Xbgr},
    };
    constexpr Uint32 Guard = 0x5A17C3E9;
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format.name) + " at " + std::to_string(c.scale) + "x, " + std::to_string(c.width) +
                     " x " + std::to_string(c.height) + " at " + std::to_string(c.left) + "," + std::to_string(c.top));
        Surface screen(SDL_CreateRGBSurface(SDL_SWSURFACE, c.width, c.height, 16, 0xF800, 0x07E0, 0x001F, 0));
        // Margins on every side, so that a write past the picture shows.
        const int ww = c.left + c.width * c.scale + 6, wh = c.top + c.height * c.scale + 3;
        Surface window(SDL_CreateRGBSurface(SDL_SWSURFACE, ww, wh, 32, c.format.r, c.format.g, c.format.b, c.format.a));
        ASSERT_TRUE(screen && window);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                seed = seed * 1103515245u + 12345u;
                screenPixel(screen.get(), x, y) =
                    c.width == 256 && c.height == 256 ? Uint16(y * 256 + x) : Uint16(seed >> 9);
            }
        for (int y = 0; y < wh; ++y)
            for (int x = 0; x < ww; ++x) windowPixel(window.get(), x, y) = Guard;

        platform::scaleInto(screen.get(), window.get(), c.scale, c.left, c.top);

        int wrong = 0;
        for (int y = 0; y < wh; ++y)
            for (int x = 0; x < ww; ++x) {
                const int sx = (x - c.left) / c.scale, sy = (y - c.top) / c.scale;
                const bool shown = x >= c.left && y >= c.top && sx < c.width && sy < c.height;
                const Uint32 want = shown ? expectedColour(screenPixel(screen.get(), sx, sy), window->format) : Guard;
                if (windowPixel(window.get(), x, y) != want && ++wrong <= 3)
                    ADD_FAILURE() << "window pixel " << x << "," << y << ": " << std::hex
                                  << windowPixel(window.get(), x, y) << ", expected " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
