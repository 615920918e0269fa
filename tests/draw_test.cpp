#include "gfx/draw.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Uint32 getPixel(SDL_Surface* s, int x, int y) {
    const Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    if (s->format->BytesPerPixel == 2) return reinterpret_cast<const Uint16*>(row)[x];
    return reinterpret_cast<const Uint32*>(row)[x];
}

void setPixel(SDL_Surface* s, int x, int y, Uint32 p) {
    Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    if (s->format->BytesPerPixel == 2) reinterpret_cast<Uint16*>(row)[x] = Uint16(p);
    else reinterpret_cast<Uint32*>(row)[x] = p;
}

// The blend written out plainly: each channel moves from old toward new by
// floor((new - old) * strength / 256), computed on the channel's bits in place.
Uint32 referenceBlend(Uint32 pixel, Uint32 colour, int strength, const SDL_PixelFormat* f) {
    const Uint32 masks[4] = {f->Rmask, f->Gmask, f->Bmask, f->Amask};
    Uint32 out = 0;
    for (Uint32 m : masks) {
        const long long old = pixel & m, fresh = colour & m;
        const long long product = (fresh - old) * strength;
        long long step = product / 256;
        if (product % 256 != 0 && product < 0) --step;
        out |= Uint32(old + step) & m;
    }
    return out;
}

struct Format {
    const char* name;
    int bits;
    Uint32 r, g, b, a;
    // The pixels at indexes 0 .. count - 1; together they take every value of every channel
    // (the 16-bit ones every pixel value there is).
    Uint32 count;
    Uint32 (*pixel)(Uint32 v);
};

TEST(BlendRect, MatchesTheFormulaForEveryChannelValueAndStrength) {
    const Format formats[] = {
        {"RGB 565 (the screen)", 16, 0xF800, 0x07E0, 0x001F, 0, 65536, [](Uint32 v) { return v; }},
        {"ARGB 4444", 16, 0x0F00, 0x00F0, 0x000F, 0xF000, 65536, [](Uint32 v) { return v; }},
        {"ARGB 8888", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 256,
         [](Uint32 v) { return v * 0x01010101u; }},
    };
    const Uint32 colours[] = {0x00000000, 0xFFFFFFFF, 0x5A5A5A5A, 0x8C31E7A4};
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        Surface s(SDL_CreateRGBSurface(SDL_SWSURFACE, 256, format.count / 256, format.bits, format.r, format.g,
                                       format.b, format.a));
        ASSERT_TRUE(s);
        const SDL_PixelFormat* f = s->format;
        const Uint32 all = f->Rmask | f->Gmask | f->Bmask | f->Amask;
        std::vector<Uint32> source(format.count), expected(format.count);
        for (Uint32 v = 0; v < format.count; ++v) source[v] = format.pixel(v);
        for (Uint32 colourBits : colours) {
            const Uint32 colour = colourBits & all;
            for (int strength = 0; strength <= 255; ++strength) {
                for (Uint32 v = 0; v < format.count; ++v) {
                    setPixel(s.get(), v % 256, v / 256, source[v]);
                    expected[v] = referenceBlend(source[v], colour, strength, f);
                }
                blendRect(s.get(), 0, 0, 255, s->h - 1, colour, strength);
                int wrong = 0;
                for (Uint32 v = 0; v < format.count && wrong < 5; ++v) {
                    const Uint32 got = getPixel(s.get(), v % 256, v / 256);
                    if (got != expected[v]) {
                        ++wrong;
                        ADD_FAILURE() << std::hex << "pixel 0x" << source[v] << " colour 0x"
                                      << colour << std::dec << " strength " << strength
                                      << ": got 0x" << std::hex << got << ", expected 0x"
                                      << expected[v];
                    }
                }
                ASSERT_EQ(wrong, 0);
            }
        }
    }
}

TEST(BlendRect, CoversTheInclusiveRectangleClippedToTheSurface) {
    // A 320 x 240 surface inside a larger buffer: the border around it must stay untouched.
    constexpr int W = 320, H = 240, Border = 4, Stride = W + 2 * Border;
    constexpr Uint16 Guard = 0x1234, Fill = 0x0000;
    struct Rect {
        int x1, y1, x2, y2;
        int cx1, cy1, cx2, cy2;  // what must change; cx1 > cx2 for nothing
    };
    const Rect rects[] = {
        {0, 0, 320, 240, 0, 0, 319, 239},
        {-1000, -1000, 5000, 5000, 0, 0, 319, 239},
        {-5, -5, 10, 10, 0, 0, 10, 10},
        {3, 4, 3, 4, 3, 4, 3, 4},
        {100, 50, 120, 60, 100, 50, 120, 60},
        {310, 230, 400, 300, 310, 230, 319, 239},
        {20, 20, 10, 30, 1, 0, 0, 0},
        {20, 30, 30, 20, 1, 0, 0, 0},
        {320, 0, 400, 10, 1, 0, 0, 0},
        {-100, -100, -1, -1, 1, 0, 0, 0},
    };
    for (const Rect& r : rects) {
        SCOPED_TRACE(testing::Message() << r.x1 << "," << r.y1 << " .. " << r.x2 << "," << r.y2);
        std::vector<Uint16> buffer(size_t(Stride) * (H + 2 * Border), Guard);
        Uint16* origin = buffer.data() + Border * Stride + Border;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) origin[y * Stride + x] = Fill;
        Surface s(SDL_CreateRGBSurfaceFrom(origin, W, H, 16, Stride * 2, 0xF800, 0x07E0, 0x001F, 0));
        ASSERT_TRUE(s);

        blendRect(s.get(), r.x1, r.y1, r.x2, r.y2, 0xFFFF, 255);

        int wrong = 0;
        for (int y = -Border; y < H + Border; ++y) {
            for (int x = -Border; x < W + Border; ++x) {
                const Uint16 p = origin[y * Stride + x];
                const bool inside = x >= 0 && y >= 0 && x < W && y < H;
                const bool covered = x >= r.cx1 && x <= r.cx2 && y >= r.cy1 && y <= r.cy2;
                const bool ok = !inside ? p == Guard : covered ? p != Fill : p == Fill;
                if (!ok && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y << " = " << p;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
