/*
 * Drawing routines are checked pixel by pixel against an independent picture of the same scene.
 * Blends are compared with a plain formula, text with SDL_ttf's own rendering, outlines with
 * SDL_gfx and picture copies with SDL_BlitSurface. Most tests start two surfaces from the same
 * contents, draw on one with the routine under test and on the other with the reference, then let
 * sameScreen find the first difference. Text tests share a fixture that opens the game's faces and
 * a second set of reference faces, and closes both before SDL_ttf shuts down. Seeded noise serves
 * as background where the result depends on what was there before.
 */
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/text_cache.h"
#include "menus/menu_loop.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_gfxPrimitives.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Lets unique_ptr own a surface. For one made over borrowed memory, SDL_FreeSurface releases just
// the surface header, so the pixel buffer keeps its own owner.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Returns the raw pixel in the surface's own format. A format that is not two bytes wide is read
// as 32 bits, so 24-bit surfaces are not supported, and x and y must lie inside the surface.
Uint32 getPixel(SDL_Surface* s, int x, int y) {
    // The pitch counts bytes, not pixels, and may include padding, so the row is found on a byte
    // pointer before the cast to the pixel type.
    const Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    if (s->format->BytesPerPixel == 2) return reinterpret_cast<const Uint16*>(row)[x];
    return reinterpret_cast<const Uint32*>(row)[x];
}

// Stores p as it is, without converting it. On a 16-bit surface the upper half is dropped, which
// surfaceOf relies on when it passes wider noise.
void setPixel(SDL_Surface* s, int x, int y, Uint32 p) {
    Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    if (s->format->BytesPerPixel == 2) reinterpret_cast<Uint16*>(row)[x] = Uint16(p);
    else reinterpret_cast<Uint32*>(row)[x] = p;
}

// The blend written out plainly: each channel moves from old toward new by
// floor((new - old) * strength / 256), computed on the channel's bits in place.
Uint32 referenceBlend(Uint32 pixel, Uint32 colour, int strength, const SDL_PixelFormat* f) {
    // A format without alpha has an alpha mask of 0; old and fresh are then both 0 and the channel
    // adds nothing to the result.
    const Uint32 masks[4] = {f->Rmask, f->Gmask, f->Bmask, f->Amask};
    Uint32 out = 0;
    for (Uint32 m : masks) {
        // Signed 64-bit values are needed: fresh - old can be negative, and a channel in the top
        // byte times 255 does not fit in 32 bits.
        const long long old = pixel & m, fresh = colour & m;
        const long long product = (fresh - old) * strength;
        long long step = product / 256;
        // C++ division truncates toward zero, so a negative product with a remainder needs one
        // more step down to become a floor. Blue going from 31 to 0 at strength 100 gives -3100;
        // -3100 / 256 is -12, corrected to -13, and the result is 18.
        if (product % 256 != 0 && product < 0) --step;
        // The mask removes the fraction that falls below the channel's lowest bit. Green 0 toward
        // 0x07E0 at strength 100 gives a step of 787, or 0x313, and masking leaves 0x300, which is
        // green level 24 of 63.
        out |= Uint32(old + step) & m;
    }
    return out;
}

// One pixel layout to test, with a way to enumerate its pixels. The count must be a multiple of
// 256, because the test surface is 256 pixels wide and count / 256 high.
struct Format {
    const char* name;
    int bits;
    Uint32 r, g, b, a;
    // The pixels at indexes 0 .. count - 1: every value of every channel, and for the screen
    // every pixel value there is.
    Uint32 count;
    // Turns an index into a pixel. For ARGB 4444 the index fills the three colours and alpha is
    // derived from it: index 3 gives 3 * 5 = 15, so 0xF003. As 5 is odd, alpha takes all 16
    // values. For ARGB 8888 the index is repeated in the four bytes, so 0x80 gives 0x80808080.
    Uint32 (*pixel)(Uint32 v);
};

TEST(BlendRect, MatchesTheFormulaForEveryChannelValueAndStrength) {
    const Format formats[] = {
        {"RGB 565 (the screen)", 16, 0xF800, 0x07E0, 0x001F, 0, 65536, [](Uint32 v) { return v; }},
        {"ARGB 4444", 16, 0x0F00, 0x00F0, 0x000F, 0xF000, 4096,
         [](Uint32 v) { return v | (v * 5 & 0xF) << 12; }},
        {"ARGB 8888", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 256,
         [](Uint32 v) { return v * 0x01010101u; }},
    };
    // Written as 32-bit patterns and cut to the bits each format uses, so in a 16-bit format only
    // the low half of a pattern counts.
    const Uint32 colours[] = {0x00000000, 0xFFFFFFFF, 0x5A5A5A5A, 0x8C31E7A4};
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        // Index v lies at column v % 256, row v / 256. That makes 256 rows for RGB 565, 16 for
        // ARGB 4444 and a single one for ARGB 8888.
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
                    // blendRect changes the surface in place, so the source pixels are laid out
                    // again before each strength; otherwise the blends would pile up.
                    setPixel(s.get(), v % 256, v / 256, source[v]);
                    expected[v] = referenceBlend(source[v], colour, strength, f);
                }
                // The corners are inclusive, hence 255 and h - 1 for the whole surface.
                blendRect(s.get(), 0, 0, 255, s->h - 1, colour, strength);
                int wrong = 0;
                // Stops after five mismatches, and the assertion after the loop ends the test at
                // the first failing strength, so that a broken blend does not flood the log.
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
    // The two values must differ: a changed Guard shows a write outside the surface, a changed
    // Fill one inside it but outside the rectangle.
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
        // A fresh buffer for each rectangle, declared before the surface so that it is destroyed
        // after it; the surface only borrows this memory.
        std::vector<Uint16> buffer(size_t(Stride) * (H + 2 * Border), Guard);
        // Skips four whole rows and four columns: 4 * 328 + 4 = 1316 pixels into the buffer.
        Uint16* origin = buffer.data() + Border * Stride + Border;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) origin[y * Stride + x] = Fill;
        // The pitch is given in bytes, 328 * 2 = 656, so stepping down one row jumps over the
        // border on both sides.
        Surface s(SDL_CreateRGBSurfaceFrom(origin, W, H, 16, Stride * 2, 0xF800, 0x07E0, 0x001F, 0));
        ASSERT_TRUE(s);

        // White at strength 255 does not quite reach white: red goes from 0 to 30 of 31. The check
        // below therefore asks only that a covered pixel is no longer Fill.
        blendRect(s.get(), r.x1, r.y1, r.x2, r.y2, 0xFFFF, 255);

        int wrong = 0;
        // Negative coordinates are meant here: -4,-4 is the first element of the buffer, so the
        // loops visit the whole border as well.
        for (int y = -Border; y < H + Border; ++y) {
            for (int x = -Border; x < W + Border; ++x) {
                const Uint16 p = origin[y * Stride + x];
                const bool inside = x >= 0 && y >= 0 && x < W && y < H;
                const bool covered = x >= r.cx1 && x <= r.cx2 && y >= r.cy1 && y <= r.cy2;
                // Outside the surface the Guard must survive, inside the rectangle the pixel must
                // have changed, and elsewhere on the surface it must still be Fill.
                const bool ok = !inside ? p == Guard : covered ? p != Fill : p == Fill;
                if (!ok && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y << " = " << p;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Text: each face's rendering lands at the stated point plus the face's offset. The expected
// picture is SDL_ttf's own rendering of the same string, from faces opened here at the sizes
// the game documents, blitted at the expected place on an equal black screen.
class TextPlacement : public ::testing::Test {
protected:
    // SDL_ttf has to be initialised before any face is opened. If an assertion fails here, the
    // test body is skipped but TearDown still runs, so it has to cope with faces that never
    // opened.
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        ASSERT_TRUE(openFonts());
        for (int size : {12, 14, 18, 80}) {
            reference[size] = TTF_OpenFont("data/1.ttf", size);
            ASSERT_TRUE(reference[size]) << size;
        }
    }
    // Faces are closed before TTF_Quit, since closing one afterwards is not valid. The fontSet
    // pointers are shared beyond this fixture and are reset, so the next test does not meet a
    // closed face.
    void TearDown() override {
        clearTextCache();
        for (TTF_Font** face : {&fontSet.small, &fontSet.title, &fontSet.large, &fontSet.body}) {
            if (*face) TTF_CloseFont(*face);
            *face = nullptr;
        }
        for (auto& f : reference)
            if (f.second) TTF_CloseFont(f.second);
        TTF_Quit();
    }

    // SDL clears a new software surface to zero, which is black in this format. litBox depends on
    // that to tell drawn pixels from background.
    static Surface blackScreen() {
        return Surface(SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0));
    }

    // Builds the reference picture; size must be one of the four opened in SetUp, since another
    // key would yield a null font. If rendering fails, the failure is recorded and a black screen
    // returned, because a fatal assertion cannot be used in a function that returns a value.
    Surface expected(int size, const std::string& text, int x, int y, SDL_Color colour) {
        Surface screen = blackScreen();
        Surface rendering(TTF_RenderText_Blended(reference[size], text.c_str(), colour));
        EXPECT_TRUE(rendering) << text;
        if (rendering) {
            // Blitting takes only the position from this rectangle; its width and height are
            // ignored.
            SDL_Rect at{Sint16(x), Sint16(y), 0, 0};
            SDL_BlitSurface(rendering.get(), nullptr, screen.get(), &at);
        }
        return screen;
    }

    // Measures an actual rendering, so the number is the width of the picture that gets blitted.
    // Text that yields no rendering, such as an empty string, counts as 0.
    int renderedWidth(int size, const std::string& text) {
        Surface rendering(TTF_RenderText_Blended(reference[size], text.c_str(), SDL_Color{255, 255, 255, 0}));
        return rendering ? rendering->w : 0;
    }

    // The base text padded with narrow letters to an odd width above minWidth, in the body
    // face; empty if no padding tried gives one.
    std::string oddWidthText(const std::string& base, int minWidth) {
        // Several letters are tried because a pad whose advance is even can never turn an even
        // width into an odd one.
        for (const char* pad : {"i", "l", ".", "1", "t", "r", "j", "f", "I", "!", "e", "W"}) {
            std::string text = base;
            // The first pass measures the base with no padding; up to 79 pads follow before the
            // next letter is tried.
            for (int n = 0; n < 80; ++n, text += pad) {
                const int w = renderedWidth(14, text);
                if (w > minWidth && w % 2 == 1) return text;
            }
        }
        return "";
    }

    GameFolder folder;
    // Keyed by the size the face was opened at, and separate from fontSet, so the expected
    // pictures do not go through the faces under test.
    std::map<int, TTF_Font*> reference;
};

struct Box {
    // Starts inside out, so the first lit pixel sets all four sides through min and max, and a box
    // that met none stays recognisable as empty.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool empty() const { return left > right; }
};

// Lit means any pixel value other than 0. This is meaningful on a black background; over noise the
// box spans nearly the whole surface.
Box litBox(SDL_Surface* s) {
    Box b;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (getPixel(s, x, y) != 0) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

std::ostream& operator<<(std::ostream& o, const Box& b) {
    if (b.empty()) return o << "(nothing)";
    return o << "(" << b.left << "," << b.top << " .. " << b.right << "," << b.bottom << ")";
}

::testing::AssertionResult sameScreen(SDL_Surface* got, SDL_Surface* want) {
    // The loops follow the size of want, so got may be larger, and whatever it has beyond that
    // size is not compared. Raw values are compared, so both surfaces need the same pixel format.
    for (int y = 0; y < want->h; ++y)
        for (int x = 0; x < want->w; ++x)
            if (getPixel(got, x, y) != getPixel(want, x, y))
                return ::testing::AssertionFailure()
                       << "first difference at " << x << "," << y << "; drawn " << litBox(got)
                       << ", expected " << litBox(want);
    return ::testing::AssertionSuccess();
}

// Appends three characters at a time, reaching 45 after 15 rounds, then two more for the colon and
// space: 47 in all. With the 11 characters of INT_MIN the menu line becomes 58 long.
std::string longLabel() {
    std::string label;
    while (label.size() < 45) label += "il.";
    return label + ": ";
}

TEST_F(TextPlacement, EachFaceDrawsAtItsOffset) {
    const SDL_Color orange{255, 140, 20, 0}, white{255, 255, 255, 0};
    MenuItem option;
    option.label = "Volume: ";
    option.isOption = true;
    option.value = -3;
    option.x = 40;
    option.y = 70;
    // Copies the option but is not one: its value of 7 must not appear in the drawn text.
    MenuItem plain = option;
    plain.label = "Start Game";
    plain.isOption = false;
    plain.value = 7;
    const std::string longText = longLabel();
    MenuItem longOption = option;
    longOption.label = longText.c_str();
    longOption.value = INT_MIN;
    longOption.x = 0;

    struct Case {
        const char* name;
        std::function<void(SDL_Surface*)> draw;
        int size;
        std::string text;
        int x, y;
        SDL_Color colour;
    };
    // Drawn and expected y differ by the face's offset: 33 to 35 for small, large and body text,
    // 20 to 34 for the title, 10 to 13 for large numbers and 70 to 76 for menu lines. A changed
    // offset in the game has to be changed here too.
    const Case cases[] = {
        {"small", [&](SDL_Surface* d) { drawSmallText(d, "Quopz", 17, 33, 255, 140, 20); },
         12, "Quopz", 17, 35, orange},
        {"large", [&](SDL_Surface* d) { drawLargeText(d, "Quopz", 17, 33, 255, 140, 20); },
         18, "Quopz", 17, 35, orange},
        {"body", [&](SDL_Surface* d) { drawBodyText(d, "Quopz", 17, 33, 255, 140, 20); },
         14, "Quopz", 17, 35, orange},
        {"body, other colour", [&](SDL_Surface* d) { drawBodyText(d, "Quopz", 17, 33, 255, 255, 255); },
         14, "Quopz", 17, 35, white},
        {"title", [&](SDL_Surface* d) { drawTitleText(d, "Q", 100, 20, 255, 140, 20); },
         80, "Q", 100, 34, orange},
        {"small number", [&](SDL_Surface* d) { drawSmallNumber(d, -1234, 5, 200, 255, 140, 20); },
         12, "-1234", 5, 202, orange},
        {"small number, lowest", [&](SDL_Surface* d) { drawSmallNumber(d, INT_MIN, 5, 200, 255, 140, 20); },
         12, "-2147483648", 5, 202, orange},
        {"large number", [&](SDL_Surface* d) { drawLargeNumber(d, 0, 250, 10, 255, 140, 20); },
         18, "0", 250, 13, orange},
        {"large number, lowest", [&](SDL_Surface* d) { drawLargeNumber(d, INT_MIN, 150, 10, 255, 140, 20); },
         18, "-2147483648", 150, 13, orange},
        {"menu option", [&](SDL_Surface* d) { drawMenuItemText(d, option); },
         18, "Volume: -3", 40, 76, white},
        {"menu entry", [&](SDL_Surface* d) { drawMenuItemText(d, plain); },
         18, "Start Game", 40, 76, white},
        {"menu option with a long label", [&](SDL_Surface* d) { drawMenuItemText(d, longOption); },
         18, longText + "-2147483648", 0, 76, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface got = blackScreen();
        c.draw(got.get());
        Surface want = expected(c.size, c.text, c.x, c.y, c.colour);
        // Two blank screens would compare equal, so the reference must show something before the
        // comparison means anything.
        ASSERT_FALSE(litBox(want.get()).empty());
        EXPECT_TRUE(sameScreen(got.get(), want.get()));
    }
}

TEST_F(TextPlacement, CentredBodyTextUsesTheScreenWidthRoundedTowardZero) {
    // Texts of an odd width, narrower and wider than the screen: a wider one is cut on both
    // sides, and its odd overhang puts it half a pixel right of floor's place.
    std::vector<std::string> texts{"Press any button to exit",
                                   oddWidthText("Missing or Corrupted files! Quopz failed to load.", 320),
                                   oddWidthText("Quopz", 0)};
    for (const std::string& text : texts) ASSERT_FALSE(text.empty()) << "no text of odd width found";
    for (const std::string& text : texts) {
        const int w = renderedWidth(14, text);
        SCOPED_TRACE(text + " (" + std::to_string(w) + " wide)");
        // Spells out rounding toward zero for both signs. A width of 333 overhangs by 13 and
        // starts at -6, where floor would give -7; a width of 101 starts at 219 / 2 = 109.
        const int x = w <= 320 ? (320 - w) / 2 : -((w - 320) / 2);
        // Text is centred on 320 columns whatever the surface's width, so x is the same for both.
        // On the 400 wide surface the first 320 columns are compared.
        for (int destWidth : {320, 400}) {
            Surface got(SDL_CreateRGBSurface(SDL_SWSURFACE, destWidth, 240, 16, 0xF800, 0x07E0, 0x001F, 0));
            drawBodyTextCentred(got.get(), text.c_str(), 50, 255, 255, 255);
            Surface want = expected(14, text, x, 52, SDL_Color{255, 255, 255, 0});
            EXPECT_TRUE(sameScreen(got.get(), want.get())) << "on a " << destWidth << " wide surface";
        }
    }
}

TEST_F(TextPlacement, EmptyTextRendersNothing) {
    EXPECT_EQ(largeTextWidth(""), 0);
    EXPECT_EQ(largeTextWidth("Options"), renderedWidth(18, "Options"));
    EXPECT_EQ(renderBodyText("", 255, 255, 255), nullptr);

    // The rendered surface belongs to the caller, so it is wrapped to be freed at the end of the
    // test.
    Surface text(renderBodyText("Quopz", 255, 255, 255));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->w, renderedWidth(14, "Quopz"));
    Surface number(renderBodyNumber(INT_MIN, 255, 255, 255));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->w, renderedWidth(14, "-2147483648"));

    // Empty strings must leave the surface black through the drawing calls too, not only through
    // the rendering ones.
    Surface got = blackScreen();
    drawBodyText(got.get(), "", 10, 10, 255, 255, 255);
    drawLargeText(got.get(), "", 10, 10, 255, 255, 255);
    drawBodyTextCentred(got.get(), "", 10, 255, 255, 255);
    EXPECT_TRUE(litBox(got.get()).empty());
}

TEST_F(TextPlacement, ManyDifferentTextsStillDrawEachOne) {
    // More strings than any cache keeps: the one drawn must always be the one asked for.
    for (int i = 0; i < 1200; i += 1) {
        Surface got = blackScreen();
        drawSmallNumber(got.get(), i, 10, 10, 255, 255, 255);
        // All 1200 numbers are drawn, but the reference is built only for 0, 97, and so on up to
        // 1164, and for the last one.
        if (i % 97 == 0 || i == 1199) {
            SCOPED_TRACE(i);
            Surface want = expected(12, std::to_string(i), 10, 12, SDL_Color{255, 255, 255, 0});
            ASSERT_TRUE(sameScreen(got.get(), want.get()));
        }
    }
    // A text drawn long ago, drawn again after the others.
    Surface got = blackScreen();
    // Number 0 was the first one drawn. Whether its rendering was kept or has to be made again,
    // the picture must be the same.
    drawSmallNumber(got.get(), 0, 10, 10, 255, 255, 255);
    Surface want = expected(12, "0", 10, 12, SDL_Color{255, 255, 255, 0});
    EXPECT_TRUE(sameScreen(got.get(), want.get()));
}

}  // namespace

namespace {

// A screen of every colour there is, so that each blend meets each channel value.
Surface noisyScreen(unsigned seed) {
    Surface s(SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x07E0, 0x001F, 0));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            // Unsigned arithmetic wraps, so the same seed gives the same screen each time; tests
            // call this twice to get a matching pair.
            seed = seed * 1103515245u + 12345u;
            // Takes bits 8 to 23, because the lowest bits of such a generator repeat after very
            // few steps.
            setPixel(s.get(), x, y, (seed >> 8) & 0xFFFF);
        }
    return s;
}

TEST(OutlineRect, DrawsWhatRectangleRGBADraws) {
    struct Case {
        int x1, y1, x2, y2;
    };
    // Besides a plain rectangle and a square, these cover swapped corners, a vertical and a
    // horizontal line, a single pixel, a 2 x 2 box with no interior, and one that runs off three
    // edges of the screen.
    const Case rects[] = {
        {20, 60, 300, 160}, {52, 12, 88, 48}, {300, 160, 20, 60}, {5, 5, 5, 30},
        {5, 5, 40, 5},      {7, 7, 7, 7},     {10, 10, 11, 11},   {-20, 230, 340, 250},
    };
    for (int alpha : {0, 1, 100, 175, 200, 225, 254, 255}) {
        for (const Case& r : rects) {
            SCOPED_TRACE(std::to_string(alpha) + " " + std::to_string(r.x1) + "," + std::to_string(r.y1));
            // Both screens take the same seed, so any difference comes from the drawing alone. The
            // seed varies with alpha and x1 to change the background between cases.
            Surface want = noisyScreen(unsigned(alpha * 31 + r.x1));
            Surface got = noisyScreen(unsigned(alpha * 31 + r.x1));
            rectangleRGBA(want.get(), Sint16(r.x1), Sint16(r.y1), Sint16(r.x2), Sint16(r.y2), 255, 120, 33, Uint8(alpha));
            outlineRect(got.get(), r.x1, r.y1, r.x2, r.y2, 255, 120, 33, alpha);
            EXPECT_TRUE(sameScreen(got.get(), want.get()));
        }
    }
}

TEST_F(TextPlacement, TextBlendsOverAnyBackgroundAsSDLBlitsIt) {
    for (int face : {12, 14, 18, 80}) {
        Surface want = noisyScreen(unsigned(face));
        Surface got = noisyScreen(unsigned(face));
        Surface rendering(TTF_RenderText_Blended(reference[face], "Quopz; <", SDL_Color{200, 90, 255, 0}));
        ASSERT_TRUE(rendering);
        // Starting at -3 also checks that the part of the text left of the surface is cut off.
        SDL_Rect at{Sint16(-3), Sint16(40), 0, 0};
        SDL_BlitSurface(rendering.get(), nullptr, want.get(), &at);
        TTF_Font* font = face == 12 ? fontSet.small : face == 14 ? fontSet.body : face == 18 ? fontSet.large : fontSet.title;
        auto draw = face == 12 ? drawSmallText : face == 14 ? drawBodyText : face == 18 ? drawLargeText : drawTitleText;
        // The draw functions add this offset themselves, so it is subtracted from the y passed in:
        // the title is drawn at 26 and the others at 38, and both land on row 40.
        const int offset = face == 80 ? 14 : 2;
        ASSERT_TRUE(font);
        draw(got.get(), "Quopz; <", -3, 40 - offset, 200, 90, 255);
        EXPECT_TRUE(sameScreen(got.get(), want.get())) << face << " px";
    }
}

}  // namespace

namespace {

// Rows of every length up to a few blocks, from even and odd columns, over noise: each pixel
// of the rectangle follows the formula, and its neighbours keep their colours.
TEST(BlendRect, EveryRowLengthAndStartFollowsTheFormula) {
    std::vector<int> widths;
    for (int w = 1; w <= 40; ++w) widths.push_back(w);
    // Together with 1 to 40 this makes 46 widths. At five rows each they take up 230 rows, which
    // fits the 240 of the screen; more than two further widths would run off the bottom.
    for (int w : {63, 64, 65, 200, 319, 320}) widths.push_back(w);
    const Uint32 colour = 0x8C31;
    for (int strength : {1, 150, 175, 255}) {
        for (int left : {0, 1, 3, 7}) {
            Surface s = noisyScreen(unsigned(strength * 7 + left));
            Surface before = noisyScreen(unsigned(strength * 7 + left));
            // One rectangle per width, each on rows of its own.
            for (size_t i = 0; i < widths.size(); ++i) {
                // The right edge is inclusive and held to the last column: width 320 from column 7
                // would end at 326 and is cut to 319. Three rows are blended, and the two below
                // stay free as a gap.
                const int y = int(i) * 5, right = std::min(319, left + widths[i] - 1);
                blendRect(s.get(), left, y, right, y + 2, colour, strength);
            }
            int wrong = 0;
            for (size_t i = 0; i < widths.size(); ++i) {
                const int y0 = int(i) * 5, right = std::min(319, left + widths[i] - 1);
                // Includes the two gap rows, so a blend that runs on below its rectangle is
                // noticed.
                for (int y = y0; y <= y0 + 4 && y < 240; ++y) {
                    for (int x = 0; x < 320; ++x) {
                        const Uint32 old = getPixel(before.get(), x, y);
                        const bool covered = y <= y0 + 2 && x >= left && x <= right;
                        const Uint32 want = covered ? referenceBlend(old, colour, strength, s->format) : old;
                        if (getPixel(s.get(), x, y) != want && ++wrong <= 3)
                            ADD_FAILURE() << "strength " << strength << ", width " << widths[i] << " from x "
                                          << left << ": pixel " << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Like noisyScreen, but for any 16-bit or 32-bit layout and size. In XRGB 8888 part of the unused
// byte is noise as well, and sameScreen compares that byte too.
Surface surfaceOf(int bits, Uint32 r, Uint32 g, Uint32 b, Uint32 a, int w, int h, unsigned seed) {
    Surface s(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bits, r, g, b, a));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            setPixel(s.get(), x, y, seed >> 4);
        }
    return s;
}

// Pictures reach the screen through blitRegion: whatever the region, the clipping and the
// picture's own settings, it leaves the destination as SDL_BlitSurface leaves it, and returns
// what it returns.
TEST(BlitRegion, LeavesWhatSDLBlitSurfaceLeaves) {
    struct Region {
        const char* name;
        int sx, sy, dx, dy, w, h;
    };
    const Region regions[] = {
        {"whole, inside", 0, 0, 10, 20, 50, 40},
        {"a part", 7, 5, 100, 30, 21, 13},
        {"one pixel", 49, 39, 0, 0, 1, 1},
        {"from left of and above the source", -6, -4, 30, 30, 20, 20},
        {"past the source's right and bottom", 40, 30, 5, 5, 30, 30},
        {"off the destination's left and top", 0, 0, -12, -7, 50, 40},
        {"off the destination's right and bottom", 0, 0, 300, 220, 50, 40},
        {"wholly outside", 0, 0, 320, 10, 50, 40},
        {"empty", 3, 3, 10, 10, 0, 5},
        {"a negative width", 3, 3, 10, 10, -4, 5},
    };
    struct Picture {
        const char* name;
        int bits;
        Uint32 r, g, b, a;
        // Applied to the source after it is filled and before the copy, since the colour key is
        // picked from a pixel already there.
        void (*prepare)(SDL_Surface*);
    };
    const Picture pictures[] = {
        {"RGB 565", 16, 0xF800, 0x07E0, 0x001F, 0, [](SDL_Surface*) {}},
        {"RGB 565 marked opaque", 16, 0xF800, 0x07E0, 0x001F, 0,
         [](SDL_Surface* s) { SDL_SetAlpha(s, SDL_SRCALPHA, SDL_ALPHA_OPAQUE); }},
        {"RGB 565 half translucent", 16, 0xF800, 0x07E0, 0x001F, 0, [](SDL_Surface* s) { SDL_SetAlpha(s, SDL_SRCALPHA, 128); }},
        {"RGB 565 colour-keyed", 16, 0xF800, 0x07E0, 0x001F, 0,
         [](SDL_Surface* s) { SDL_SetColorKey(s, SDL_SRCCOLORKEY, getPixel(s, 3, 3)); }},
        {"RGB 555", 16, 0x7C00, 0x03E0, 0x001F, 0, [](SDL_Surface*) {}},
        {"XRGB 8888", 32, 0xFF0000, 0xFF00, 0xFF, 0, [](SDL_Surface*) {}},
    };
    for (const Picture& p : pictures) {
        // A 32-bit picture goes to a 32-bit destination, the others to RGB 565. The RGB 555
        // picture therefore has to be converted on the way, not just copied.
        const int destBits = p.bits == 32 ? 32 : 16;
        const Uint32 dr = destBits == 32 ? 0xFF0000 : 0xF800, dg = destBits == 32 ? 0xFF00 : 0x07E0,
                     db = destBits == 32 ? 0xFF : 0x001F;
        for (const Region& r : regions) {
            for (bool clipped : {false, true}) {
                SCOPED_TRACE(std::string(p.name) + ", " + r.name + (clipped ? ", clipped" : ""));
                // The source is 50 x 40, the size the regions are written for; for example, a
                // start of 40,30 with size 30 x 30 leaves only 10 x 10 pixels to copy.
                Surface source = surfaceOf(p.bits, p.r, p.g, p.b, p.a, 50, 40, 11);
                p.prepare(source.get());
                Surface got = surfaceOf(destBits, dr, dg, db, 0, 320, 240, 5);
                Surface want = surfaceOf(destBits, dr, dg, db, 0, 320, 240, 5);
                if (clipped) {
                    // A clip of 90 x 60 at 12,25 cuts some regions partly and excludes others; it
                    // must be set on both destinations.
                    SDL_Rect clip{12, 25, 90, 60};
                    SDL_SetClipRect(got.get(), &clip);
                    SDL_SetClipRect(want.get(), &clip);
                }
                // SDL_Rect has unsigned sizes, so a width of -4 becomes 65532 and SDL cuts it to
                // the 47 columns right of the start. blitRegion gets the plain -4 and must end
                // with the same picture.
                SDL_Rect from{Sint16(r.sx), Sint16(r.sy), Uint16(r.w), Uint16(r.h)};
                SDL_Rect to{Sint16(r.dx), Sint16(r.dy), 0, 0};
                // SDL writes the clipped rectangle back into its destination argument, so a new
                // one is built for every case.
                const int sdl = SDL_BlitSurface(source.get(), &from, want.get(), &to);
                EXPECT_EQ(blitRegion(source.get(), got.get(), r.sx, r.sy, r.dx, r.dy, r.w, r.h), sdl);
                EXPECT_TRUE(sameScreen(got.get(), want.get()));
            }
        }
    }
}

}  // namespace
