#include "gfx/draw.h"

#include "gfx/assets.h"
#include "platform/platform.h"

#include <SDL_gfxPrimitives.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Text renderings kept between frames: the panels and menus draw the same few strings every
// frame, and rendering them afresh costs more than the rest of the frame together.
struct TextKey {
    TTF_Font* font;
    Uint32 rgb;
    std::string text;
    bool operator==(const TextKey& o) const { return font == o.font && rgb == o.rgb && text == o.text; }
};
struct TextKeyHash {
    size_t operator()(const TextKey& k) const {
        return std::hash<std::string>()(k.text) ^ (std::hash<const void*>()(k.font) * 31) ^ k.rgb;
    }
};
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

constexpr size_t TextCacheLimit = 512;
std::unordered_map<TextKey, CachedText, TextKeyHash> textCache;

// SDL_ttf's blended text: one colour, 8-bit alpha, ARGB 8888.
bool isArgb8888(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    return f->BytesPerPixel == 4 && f->Amask == 0xFF000000u && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
           f->Bmask == 0x000000FFu;
}

bool isRgb565(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    return f->BytesPerPixel == 2 && f->Rmask == 0xF800u && f->Gmask == 0x07E0u && f->Bmask == 0x001Fu;
}

// Gaps this short inside a row are taken into the run (as pixels that change nothing):
// fewer, longer runs cost less than many short ones.
constexpr int RunGap = 6;

void findRuns(CachedText& t) {
    SDL_Surface* s = t.rendering.get();
    if (!isArgb8888(s) || SDL_MUSTLOCK(s)) return;
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        auto covered = [row](int x) { return (row[x] >> 27) != 0; };
        for (int x = 0; x < s->w;) {
            if (!covered(x)) {
                ++x;
                continue;
            }
            if (!t.hasRuns) {
                const Uint32 p = row[x];
                t.colour = ((p & 0xfc00) << 11) + (p >> 8 & 0xf800) + (p >> 3 & 0x1f);
                t.hasRuns = true;
            }
            // The run ends where the next covered pixel is more than a short gap away.
            int end = x + 1, gap = 0;
            for (int i = x + 1; i < s->w && gap <= RunGap; ++i) {
                if (covered(i)) end = i + 1, gap = 0;
                else ++gap;
            }
            t.runs.push_back({Sint16(x), Sint16(y), Sint16(end - x), int(t.alpha.size())});
            for (; x < end; ++x) {
                const Uint32 a = row[x] >> 27;
                t.alpha.push_back(Uint8(a));
                const Uint32 onBlack = a == 31 ? t.colour : (t.colour * a >> 5) & 0x07e0f81f;
                t.overBlack.push_back(Uint16(onBlack | onBlack >> 16));
            }
        }
    }
}

// The rendering of a text; owned by the cache. nullptr for a text that renders to nothing.
CachedText* cachedText(TTF_Font* font, const char* text, int r, int g, int b) {
    if (!font || !text || !*text) return nullptr;
    TextKey key{font, Uint32(r << 16 | g << 8 | b), text};
    auto found = textCache.find(key);
    if (found != textCache.end()) return found->second.rendering ? &found->second : nullptr;
    if (textCache.size() >= TextCacheLimit) clearTextCache();
    SDL_Color colour{Uint8(r), Uint8(g), Uint8(b), 0};
    CachedText& t = textCache[std::move(key)];
    t.rendering.reset(TTF_RenderText_Blended(font, text, colour));
    if (!t.rendering) return nullptr;
    findRuns(t);
    return &t;
}

// The covered pixels of a text onto a 16-bit RGB 565 surface, blended as SDL's own blit of
// ARGB onto RGB 565 does (5-bit alpha, opaque written as is), clipped to the surface.
void blitRuns(const CachedText& t, SDL_Surface* dest, int x, int y) {
    const SDL_Rect& clip = dest->clip_rect;
    const int clipRight = clip.x + clip.w, clipBottom = clip.y + clip.h;
    const SDL_Surface* r = t.rendering.get();
    const bool inside = x >= clip.x && y >= clip.y && x + r->w <= clipRight && y + r->h <= clipBottom;
    const Uint32 s = t.colour;
    const Uint16 opaque = Uint16(s >> 16 & 0x07e0) | Uint16(s & 0xf81f);
    Uint16* const pixels = static_cast<Uint16*>(dest->pixels);
    const int pitch = dest->pitch >> 1;
    for (const CachedText::Run& run : t.runs) {
        const int dy = y + run.y;
        int from = 0, to = run.length;
        if (!inside) {
            if (dy < clip.y || dy >= clipBottom) continue;
            from = std::max(0, clip.x - (x + run.x));
            to = std::min(to, clipRight - (x + run.x));
            if (to <= from) continue;
        }
        Uint16* p = pixels + dy * pitch + x + run.x + from;
        Uint16* const end = p + (to - from);
        const Uint8* a = t.alpha.data() + run.first + from;
        const Uint16* onBlack = t.overBlack.data() + run.first + from;
        auto one = [&](Uint16* q, Uint32 alpha, Uint16 overBlack) {
            Uint32 d = *q;
            if (d == 0) {
                *q = overBlack;
            } else if (alpha == 31) {
                *q = opaque;
            } else if (alpha != 0) {
                d = (d | d << 16) & 0x07e0f81f;
                d += (s - d) * alpha >> 5;
                d &= 0x07e0f81f;
                *q = Uint16(d | d >> 16);
            }
        };
        // Text mostly lies on the black background, where every pixel's result is known:
        // two black pixels at a time take theirs at once.
        for (; end - p >= 2; p += 2, a += 2, onBlack += 2) {
            Uint32 two;
            std::memcpy(&two, p, 4);
            if (two == 0) {
                std::memcpy(p, onBlack, 4);
            } else {
                one(p, a[0], onBlack[0]);
                one(p + 1, a[1], onBlack[1]);
            }
        }
        if (p != end) one(p, a[0], onBlack[0]);
    }
}

void drawText(SDL_Surface* dest, TTF_Font* font, const char* text, int x, int y, int r, int g, int b) {
    CachedText* t = cachedText(font, text, r, g, b);
    if (!t || !dest) return;
    if (t->hasRuns && isRgb565(dest) && !SDL_MUSTLOCK(dest)) {
        blitRuns(*t, dest, x, y);
        return;
    }
    SDL_Rect at{Sint16(x), Sint16(y), 0, 0};
    SDL_BlitSurface(t->rendering.get(), nullptr, dest, &at);
}

int textWidth(TTF_Font* font, const char* text) {
    CachedText* t = cachedText(font, text, 255, 255, 255);
    return t ? t->rendering->w : 0;
}

SDL_Surface* renderedCopy(TTF_Font* font, const char* text, int r, int g, int b) {
    if (!font || !text || !*text) return nullptr;
    SDL_Color colour{Uint8(r), Uint8(g), Uint8(b), 0};
    return TTF_RenderText_Blended(font, text, colour);
}

// The channel results of one strength and one colour, indexed by the old channel value:
// no multiply per pixel, and exactly the blending formula.
struct ChannelTable {
    Uint32 mask = 0;
    Uint8 shift = 0;
    Uint16 result[256];
    void build(Uint32 channelMask, Uint8 channelShift, Uint32 colour, int strength) {
        mask = channelMask;
        shift = channelShift;
        if (!mask) return;
        const int fresh = int(colour & mask);
        const Uint32 values = (mask >> shift) + 1;
        for (Uint32 v = 0; v < values && v < 256; ++v) {
            const int old = int(v << shift);
            // floor((fresh - old) * strength / 256): an arithmetic shift floors negatives too.
            const int blended = old + (((fresh - old) * strength) >> 8);
            result[v] = Uint16(Uint32(blended) & mask);
        }
    }
    Uint32 operator()(Uint32 pixel) const { return mask ? result[(pixel & mask) >> shift] : 0; }
};

// A 16-bit pixel cut at a bit no channel straddles: the blended low part depends only on
// the low bits, the high part only on the high bits, so two small tables give the whole
// result with two lookups per pixel instead of one per channel.
constexpr int MaxHalfEntries = 4096;

// Where to cut the pixels of a 16-bit format, or 0 when no cut leaves both tables small.
int findSplitPoint(const SDL_PixelFormat* f) {
    const Uint32 masks[4] = {f->Rmask, f->Gmask, f->Bmask, f->Amask};
    int best = 0;
    for (int k = 1; k < 16; ++k) {
        if ((1 << k) > MaxHalfEntries || (1 << (16 - k)) > MaxHalfEntries) continue;
        const Uint32 low = (1u << k) - 1;
        bool straddled = false;
        for (Uint32 m : masks) straddled = straddled || ((m & low) && (m & ~low));
        if (straddled) continue;
        // The smallest pair of tables is the cheapest to build.
        if (!best || (1 << k) + (1 << (16 - k)) < (1 << best) + (1 << (16 - best))) best = k;
    }
    return best;
}

// The screen's format asks every frame: the answer for the last format is kept.
int splitPoint(const SDL_PixelFormat* f) {
    static Uint32 masks[4] = {0, 0, 0, 0};
    static int split = -1;
    if (split < 0 || f->Rmask != masks[0] || f->Gmask != masks[1] || f->Bmask != masks[2] || f->Amask != masks[3]) {
        masks[0] = f->Rmask, masks[1] = f->Gmask, masks[2] = f->Bmask, masks[3] = f->Amask;
        split = findSplitPoint(f);
    }
    return split;
}

struct PixelHalves {
    Uint16 low[MaxHalfEntries];
    Uint16 high[MaxHalfEntries];
    void build(int split, const ChannelTable* const (&channels)[4]) {
        const Uint32 lowEntries = 1u << split, highEntries = 1u << (16 - split);
        const Uint32 lowBits = lowEntries - 1;
        std::fill(low, low + lowEntries, Uint16(0));
        std::fill(high, high + highEntries, Uint16(0));
        // A channel's table also answers for the pixels of the other half (as a channel
        // value of 0), so each half takes only its own channels.
        for (const ChannelTable* c : channels) {
            if (!c->mask) continue;
            if (c->mask & lowBits) {
                for (Uint32 i = 0; i < lowEntries; ++i) low[i] = Uint16(low[i] | (*c)(i));
            } else {
                for (Uint32 i = 0; i < highEntries; ++i) high[i] = Uint16(high[i] | (*c)(i << split));
            }
        }
    }
};

// The screens blend the same few colours at the same few strengths every frame (the menus'
// highlight, the grid's cells, the outlines), and building the tables costs more than
// blending a small rectangle: the last few are kept.
struct HalvesEntry {
    Uint32 masks[4] = {0, 0, 0, 0};
    Uint32 colour = 0;
    int strength = -1;
    unsigned lastUse = 0;
    PixelHalves halves;
};
std::array<HalvesEntry, 6> halvesCache;
unsigned halvesUses = 0;

struct ChannelTables {
    ChannelTable red, green, blue, alpha;
    ChannelTables(const SDL_PixelFormat* f, Uint32 colour, int strength) {
        red.build(f->Rmask, f->Rshift, colour, strength);
        green.build(f->Gmask, f->Gshift, colour, strength);
        blue.build(f->Bmask, f->Bshift, colour, strength);
        alpha.build(f->Amask, f->Ashift, colour, strength);
    }
};

const PixelHalves& halvesFor(const SDL_PixelFormat* f, int split, Uint32 colour, int strength) {
    const Uint32 masks[4] = {f->Rmask, f->Gmask, f->Bmask, f->Amask};
    HalvesEntry* oldest = &halvesCache[0];
    for (HalvesEntry& e : halvesCache) {
        if (e.strength == strength && e.colour == colour && std::equal(masks, masks + 4, e.masks)) {
            e.lastUse = ++halvesUses;
            return e.halves;
        }
        if (e.lastUse < oldest->lastUse) oldest = &e;
    }
    std::copy(masks, masks + 4, oldest->masks);
    oldest->colour = colour;
    oldest->strength = strength;
    oldest->lastUse = ++halvesUses;
    const ChannelTables t(f, colour, strength);
    const ChannelTable* const channels[4] = {&t.red, &t.green, &t.blue, &t.alpha};
    oldest->halves.build(split, channels);
    return oldest->halves;
}

void blendGeneric(SDL_Surface* dest, int x1, int y1, int x2, int y2, Uint32 colour, int strength) {
    const SDL_PixelFormat* f = dest->format;
    const Uint32 masks[4] = {f->Rmask, f->Gmask, f->Bmask, f->Amask};
    const int bpp = f->BytesPerPixel;
    for (int y = y1; y <= y2; ++y) {
        Uint8* row = static_cast<Uint8*>(dest->pixels) + y * dest->pitch;
        for (int x = x1; x <= x2; ++x) {
            Uint32 pixel = 0;
            std::memcpy(&pixel, row + x * bpp, bpp);
            Uint32 out = 0;
            for (Uint32 mask : masks) {
                const long long old = pixel & mask, fresh = colour & mask;
                long long d = (fresh - old) * strength;
                d = d >= 0 ? d / 256 : -((-d + 255) / 256);
                out |= Uint32(old + d) & mask;
            }
            std::memcpy(row + x * bpp, &out, bpp);
        }
    }
}

}  // namespace

void clearTextCache() {
    textCache.clear();
}

void drawSmallText(SDL_Surface* dest, const char* text, int x, int y, int r, int g, int b) {
    drawText(dest, fontSet.small, text, x, y + 2, r, g, b);
}
void drawLargeText(SDL_Surface* dest, const char* text, int x, int y, int r, int g, int b) {
    drawText(dest, fontSet.large, text, x, y + 2, r, g, b);
}
void drawTitleText(SDL_Surface* dest, const char* text, int x, int y, int r, int g, int b) {
    drawText(dest, fontSet.title, text, x, y + 14, r, g, b);
}
void drawBodyText(SDL_Surface* dest, const char* text, int x, int y, int r, int g, int b) {
    drawText(dest, fontSet.body, text, x, y + 2, r, g, b);
}
void drawBodyTextCentred(SDL_Surface* dest, const char* text, int y, int r, int g, int b) {
    CachedText* t = cachedText(fontSet.body, text, r, g, b);
    if (!t) return;
    drawText(dest, fontSet.body, text, (platform::ScreenWidth - t->rendering->w) / 2, y + 2, r, g, b);
}
void drawSmallNumber(SDL_Surface* dest, int value, int x, int y, int r, int g, int b) {
    char text[16] = {};
    std::to_chars(text, text + sizeof text - 1, value);
    drawText(dest, fontSet.small, text, x, y + 2, r, g, b);
}
void drawLargeNumber(SDL_Surface* dest, int value, int x, int y, int r, int g, int b) {
    char text[16] = {};
    std::to_chars(text, text + sizeof text - 1, value);
    drawText(dest, fontSet.large, text, x, y + 3, r, g, b);
}

int largeTextWidth(const char* text) { return textWidth(fontSet.large, text); }

int bodyTextWidth(const char* text) { return textWidth(fontSet.body, text); }

SDL_Surface* renderBodyText(const char* text, int r, int g, int b) {
    return renderedCopy(fontSet.body, text, r, g, b);
}

SDL_Surface* renderBodyNumber(int value, int r, int g, int b) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return renderedCopy(fontSet.body, text, r, g, b);
}

void blendRect(SDL_Surface* dest, int x1, int y1, int x2, int y2, Uint32 colour, int strength) {
    if (!dest) return;
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > dest->w - 1) x2 = dest->w - 1;
    if (y2 > dest->h - 1) y2 = dest->h - 1;
    if (x1 > x2 || y1 > y2) return;
    if (SDL_MUSTLOCK(dest) && SDL_LockSurface(dest) < 0) return;
    const SDL_PixelFormat* f = dest->format;
    if (f->BytesPerPixel != 2) {
        blendGeneric(dest, x1, y1, x2, y2, colour, strength);
    } else {
        const int split = splitPoint(f);
        if (split > 0) {
            const PixelHalves& halves = halvesFor(f, split, colour, strength);
            const Uint32 lowMask = (1u << split) - 1;
            // Most of what the menus and the grid shade is the black background: its result
            // is known, and two black pixels side by side are taken at once.
            const Uint16 black = Uint16(halves.low[0] | halves.high[0]);
            const Uint32 blackPair = Uint32(black) | Uint32(black) << 16;
            auto one = [&](Uint16* p) {
                const Uint32 pixel = *p;
                *p = pixel == 0 ? black : Uint16(halves.low[pixel & lowMask] | halves.high[pixel >> split]);
            };
            for (int y = y1; y <= y2; ++y) {
                Uint16* p = static_cast<Uint16*>(dest->pixels) + y * (dest->pitch >> 1) + x1;
                Uint16* end = p + (x2 - x1 + 1);
                if ((reinterpret_cast<uintptr_t>(p) & 3) != 0 && p != end) one(p++);
                for (; end - p >= 2; p += 2) {
                    Uint32 two;
                    std::memcpy(&two, p, 4);
                    if (two == 0) {
                        std::memcpy(p, &blackPair, 4);
                    } else {
                        one(p);
                        one(p + 1);
                    }
                }
                if (p != end) one(p);
            }
        } else {
            const ChannelTables t(f, colour, strength);
            for (int y = y1; y <= y2; ++y) {
                Uint16* p = static_cast<Uint16*>(dest->pixels) + y * (dest->pitch >> 1) + x1;
                Uint16* end = p + (x2 - x1 + 1);
                for (; p != end; ++p) *p = Uint16(t.red(*p) | t.green(*p) | t.blue(*p) | t.alpha(*p));
            }
        }
    }
    if (SDL_MUSTLOCK(dest)) SDL_UnlockSurface(dest);
}

int blitRegion(SDL_Surface* src, SDL_Surface* dest, int sx, int sy, int dx, int dy, int w, int h) {
    if (!src || !dest) return -1;
    SDL_Rect from{Sint16(sx), Sint16(sy), Uint16(w), Uint16(h)};
    SDL_Rect to{Sint16(dx), Sint16(dy), 0, 0};
    return SDL_BlitSurface(src, &from, dest, &to);
}

void drawPicture(SDL_Surface* picture, int x, int y) {
    if (picture) blitRegion(picture, screen, 0, 0, x, y, picture->w, picture->h);
}

void fillScreen(Uint32 colour) {
    SDL_Surface* s = screen;
    if (!s) return;
    const SDL_Rect& c = s->clip_rect;
    if (s->format->BytesPerPixel != 2 || SDL_MUSTLOCK(s) || c.w == 0 || c.h == 0) {
        SDL_FillRect(s, nullptr, colour);
        return;
    }
    // Every frame starts here, so it goes at the speed of memset: the first row is filled,
    // the others are copies of it (row by row: a row is short enough for the library's
    // vector loops on any machine).
    Uint8* first = static_cast<Uint8*>(s->pixels) + c.y * s->pitch + c.x * 2;
    const size_t rowBytes = size_t(c.w) * 2;
    const Uint16 pixel = Uint16(colour);
    if ((pixel & 0xFF) == (pixel >> 8)) {
        for (int y = 0; y < c.h; ++y) std::memset(first + y * s->pitch, pixel & 0xFF, rowBytes);
        return;
    }
    Uint16* row = reinterpret_cast<Uint16*>(first);
    for (int x = 0; x < c.w; ++x) row[x] = pixel;
    for (int y = 1; y < c.h; ++y) std::memcpy(first + y * s->pitch, first, rowBytes);
}

void outlineRect(SDL_Surface* dest, int x1, int y1, int x2, int y2, int r, int g, int b, int a) {
    if (!dest) return;
    const int split = dest->format->BytesPerPixel == 2 ? splitPoint(dest->format) : 0;
    if (a == 255 || split == 0 || SDL_MUSTLOCK(dest)) {
        rectangleRGBA(dest, Sint16(x1), Sint16(y1), Sint16(x2), Sint16(y2), Uint8(r), Uint8(g), Uint8(b), Uint8(a));
        return;
    }
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const Uint32 colour = SDL_MapRGB(dest->format, Uint8(r), Uint8(g), Uint8(b));
    const PixelHalves& halves = halvesFor(dest->format, split, colour, a);
    const Uint32 lowMask = (1u << split) - 1;
    // As SDL_gfx draws it: the rows whole, the columns between them; its translucent lines
    // blend each channel as blendRect does. Each line is clipped once.
    const SDL_Rect& c = dest->clip_rect;
    const int left = std::max(x1, int(c.x)), right = std::min(x2, c.x + c.w - 1);
    const int top = std::max(y1 + 1, int(c.y)), bottom = std::min(y2 - 1, c.y + c.h - 1);
    Uint16* pixels = static_cast<Uint16*>(dest->pixels);
    const int pitch = dest->pitch >> 1;
    auto blend = [&](Uint16& p) { p = Uint16(halves.low[p & lowMask] | halves.high[p >> split]); };
    const int rows[2] = {y1, y2}, columns[2] = {x1, x2};
    for (int i = 0; i < (y2 != y1 ? 2 : 1); ++i) {
        const int y = rows[i];
        if (y < c.y || y >= c.y + c.h) continue;
        for (int x = left; x <= right; ++x) blend(pixels[y * pitch + x]);
    }
    for (int i = 0; i < (x2 != x1 ? 2 : 1); ++i) {
        const int x = columns[i];
        if (x < c.x || x >= c.x + c.w) continue;
        for (int y = top; y <= bottom; ++y) blend(pixels[y * pitch + x]);
    }
}

void finishFrame() {
    platform::presentFrame();
    platform::waitFrame();
}
