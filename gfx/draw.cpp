#include "gfx/draw.h"

#include "app/assets.h"
#include "platform/platform.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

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
constexpr size_t TextCacheLimit = 512;
std::unordered_map<TextKey, std::unique_ptr<SDL_Surface, SurfaceRelease>, TextKeyHash> textCache;

// The rendering of a text; owned by the cache. nullptr for a text that renders to nothing.
SDL_Surface* cachedText(TTF_Font* font, const char* text, int r, int g, int b) {
    if (!font || !text || !*text) return nullptr;
    TextKey key{font, Uint32(r << 16 | g << 8 | b), text};
    auto found = textCache.find(key);
    if (found != textCache.end()) return found->second.get();
    if (textCache.size() >= TextCacheLimit) clearTextCache();
    SDL_Color colour{Uint8(r), Uint8(g), Uint8(b), 0};
    SDL_Surface* rendering = TTF_RenderText_Blended(font, text, colour);
    textCache.emplace(std::move(key), rendering);
    return rendering;
}

void drawText(SDL_Surface* dest, TTF_Font* font, const char* text, int x, int y, int r, int g, int b) {
    SDL_Surface* rendering = cachedText(font, text, r, g, b);
    if (!rendering || !dest) return;
    SDL_Rect at{Sint16(x), Sint16(y), 0, 0};
    SDL_BlitSurface(rendering, nullptr, dest, &at);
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
int splitPoint(const SDL_PixelFormat* f) {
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
    SDL_Surface* rendering = cachedText(fontSet.body, text, r, g, b);
    if (!rendering) return;
    drawText(dest, fontSet.body, text, (platform::ScreenWidth - rendering->w) / 2, y + 2, r, g, b);
}
void drawSmallNumber(SDL_Surface* dest, int value, int x, int y, int r, int g, int b) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    drawText(dest, fontSet.small, text, x, y + 2, r, g, b);
}
void drawLargeNumber(SDL_Surface* dest, int value, int x, int y, int r, int g, int b) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    drawText(dest, fontSet.large, text, x, y + 3, r, g, b);
}
void drawMenuItemText(SDL_Surface* dest, const MenuItem& item) {
    // Built whole, however long the label: a fixed buffer would cut off the value.
    std::string text = item.label ? item.label : "";
    if (item.isOption) text += std::to_string(item.value);
    drawText(dest, fontSet.large, text.c_str(), item.x, item.y + 6, 255, 255, 255);
}

int largeTextWidth(const char* text) {
    SDL_Surface* rendering = cachedText(fontSet.large, text, 255, 255, 255);
    return rendering ? rendering->w : 0;
}

SDL_Surface* renderBodyText(const char* text, int r, int g, int b) {
    return renderedCopy(fontSet.body, text, r, g, b);
}

SDL_Surface* renderBodyNumber(int value, int r, int g, int b) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return renderedCopy(fontSet.body, text, r, g, b);
}

void putPixel(SDL_Surface* dest, int x, int y, Uint32 colour) {
    // The effect of a 1 x 1 SDL_FillRect, without its overhead: the stars set thousands of
    // pixels a frame.
    if (!dest || x < dest->clip_rect.x || y < dest->clip_rect.y ||
        x >= dest->clip_rect.x + dest->clip_rect.w || y >= dest->clip_rect.y + dest->clip_rect.h)
        return;
    if (dest->format->BytesPerPixel == 2) {
        static_cast<Uint16*>(dest->pixels)[y * (dest->pitch >> 1) + x] = Uint16(colour);
    } else {
        SDL_Rect r{Sint16(x), Sint16(y), 1, 1};
        SDL_FillRect(dest, &r, colour);
    }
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
        ChannelTable red, green, blue, alpha;
        red.build(f->Rmask, f->Rshift, colour, strength);
        green.build(f->Gmask, f->Gshift, colour, strength);
        blue.build(f->Bmask, f->Bshift, colour, strength);
        alpha.build(f->Amask, f->Ashift, colour, strength);
        const ChannelTable* channels[4] = {&red, &green, &blue, &alpha};
        const int split = splitPoint(f);
        if (split > 0) {
            PixelHalves halves;
            halves.build(split, channels);
            const Uint32 lowMask = (1u << split) - 1;
            for (int y = y1; y <= y2; ++y) {
                Uint16* p = static_cast<Uint16*>(dest->pixels) + y * (dest->pitch >> 1) + x1;
                Uint16* end = p + (x2 - x1 + 1);
#pragma GCC unroll 4
                for (; p != end; ++p) {
                    const Uint32 pixel = *p;
                    *p = Uint16(halves.low[pixel & lowMask] | halves.high[pixel >> split]);
                }
            }
        } else {
            for (int y = y1; y <= y2; ++y) {
                Uint16* p = static_cast<Uint16*>(dest->pixels) + y * (dest->pitch >> 1) + x1;
                Uint16* end = p + (x2 - x1 + 1);
                for (; p != end; ++p) *p = Uint16(red(*p) | green(*p) | blue(*p) | alpha(*p));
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

void finishFrame() {
    platform::presentFrame();
    platform::waitFrame();
}
