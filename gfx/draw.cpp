#include "gfx/draw.h"

#include "gfx/assets.h"
#include "gfx/text_cache.h"
#include "platform/platform.h"

#include <SDL_gfxPrimitives.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

bool isRgb565(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    return f->BytesPerPixel == 2 && f->Rmask == 0xF800u && f->Gmask == 0x07E0u && f->Bmask == 0x001Fu;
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

// A colour blended over RGB 565 pixels at one strength. Each channel c moves toward the
// colour's n by floor((n - c) * strength / 256), which is (c * (256 - strength) + n * strength)
// / 256: whole numbers that never go negative and, for 5- and 6-bit channels, stay within 16
// bits. So a pixel costs a few multiplies and shifts on its own bits, with no table to build
// for a new strength, and a row is plain 16-bit arithmetic the compiler turns into vector code.
struct Veil565 {
    Uint16 keep;              // 256 - strength: the share of the old channel
    Uint16 red, green, blue;  // the colour's channels times the strength
    Veil565(Uint32 colour, int strength)
        : keep(Uint16(256 - strength)),
          red(Uint16((colour >> 11 & 31) * strength)),
          green(Uint16((colour >> 5 & 63) * strength)),
          blue(Uint16((colour & 31) * strength)) {}
};

inline Uint16 blend565(Uint16 p, Uint16 keep, Uint16 red, Uint16 green, Uint16 blue) {
    const Uint16 r = Uint16(Uint16((p >> 11) * keep + red) >> 8);
    const Uint16 g = Uint16(Uint16((p >> 5 & 63) * keep + green) >> 8);
    const Uint16 b = Uint16(Uint16((p & 31) * keep + blue) >> 8);
    return Uint16(r << 11 | g << 5 | b);
}

void blendRow565(Uint16* p, int count, const Veil565& veil) {
    const Uint16 keep = veil.keep, red = veil.red, green = veil.green, blue = veil.blue;
    // Blocks of eight pixels, one vector's worth: a loop of a known length, which the
    // compiler vectorises at -O2.
    constexpr int Block = 8;
    if (count < Block) {
        for (int i = 0; i < count; ++i) p[i] = blend565(p[i], keep, red, green, blue);
        return;
    }
    // The row's last block is blended apart from its originals and put back at the end, so
    // a row of any length takes whole blocks only: the pixels both cover come out the same
    // either way.
    Uint16 last[Block];
    std::memcpy(last, p + count - Block, sizeof last);
    for (int k = 0; k < Block; ++k) last[k] = blend565(last[k], keep, red, green, blue);
    for (int i = 0; i + Block <= count; i += Block)
        for (int k = 0; k < Block; ++k) p[i + k] = blend565(p[i + k], keep, red, green, blue);
    std::memcpy(p + count - Block, last, sizeof last);
}

// A column's pixels are gathered into a row, blended as one and put back.
void blendColumn565(Uint16* p, int pitch, int count, const Veil565& veil) {
    Uint16 run[64];
    for (int start = 0; start < count; start += 64) {
        const int n = std::min(64, count - start);
        Uint16* q = p + start * pitch;
        for (int i = 0; i < n; ++i) run[i] = q[i * pitch];
        blendRow565(run, n, veil);
        for (int i = 0; i < n; ++i) q[i * pitch] = run[i];
    }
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

// A blit that SDL does as a plain copy of rows: a picture in the destination's own format,
// neither colour-keyed nor translucent, between two unlocked software surfaces. The
// pictures and the panel are such copies, drawn many times a frame.
bool isPlainCopy(const SDL_Surface* src, const SDL_Surface* dest) {
    const SDL_PixelFormat* f = src->format;
    const SDL_PixelFormat* g = dest->format;
    const bool translucent = (src->flags & SDL_SRCALPHA) && (f->alpha != SDL_ALPHA_OPAQUE || f->Amask);
    return src != dest && (f->BytesPerPixel == 2 || f->BytesPerPixel == 4) && f->BytesPerPixel == g->BytesPerPixel &&
           f->Rmask == g->Rmask && f->Gmask == g->Gmask && f->Bmask == g->Bmask && f->Amask == g->Amask &&
           !(src->flags & SDL_SRCCOLORKEY) && !translucent && !((src->flags | dest->flags) & SDL_HWSURFACE) &&
           !SDL_MUSTLOCK(src) && !SDL_MUSTLOCK(dest) && !src->locked && !dest->locked;
}

// The copy itself, clipped step by step as SDL_BlitSurface clips: the region to the source,
// then to the destination's clip rectangle, moving the destination corner with it. SDL's
// own copy goes 8 bytes at a time after a set-up of its own for every call; a row is one
// memcpy here.
void copyClipped(SDL_Surface* src, SDL_Rect from, SDL_Surface* dest, SDL_Rect to) {
    int srcx = from.x, w = from.w, srcy = from.y, h = from.h;
    if (srcx < 0) {
        w += srcx;
        to.x = Sint16(to.x - srcx);
        srcx = 0;
    }
    w = std::min(w, src->w - srcx);
    if (srcy < 0) {
        h += srcy;
        to.y = Sint16(to.y - srcy);
        srcy = 0;
    }
    h = std::min(h, src->h - srcy);
    const SDL_Rect& clip = dest->clip_rect;
    if (int d = clip.x - to.x; d > 0) {
        w -= d;
        to.x = Sint16(to.x + d);
        srcx += d;
    }
    if (int d = to.x + w - clip.x - clip.w; d > 0) w -= d;
    if (int d = clip.y - to.y; d > 0) {
        h -= d;
        to.y = Sint16(to.y + d);
        srcy += d;
    }
    if (int d = to.y + h - clip.y - clip.h; d > 0) h -= d;
    if (w <= 0 || h <= 0) return;
    const int bytes = src->format->BytesPerPixel;
    const Uint8* sourceRow = static_cast<const Uint8*>(src->pixels) + srcy * src->pitch + srcx * bytes;
    Uint8* destRow = static_cast<Uint8*>(dest->pixels) + to.y * dest->pitch + to.x * bytes;
    for (int y = 0; y < h; ++y) std::memcpy(destRow + y * dest->pitch, sourceRow + y * src->pitch, size_t(w) * bytes);
}

}  // namespace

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
    // The screen's format takes the fast way; any other is blended channel by channel.
    if (isRgb565(dest) && strength >= 0 && strength <= 256) {
        const Veil565 veil(colour, strength);
        for (int y = y1; y <= y2; ++y)
            blendRow565(static_cast<Uint16*>(dest->pixels) + y * (dest->pitch >> 1) + x1, x2 - x1 + 1, veil);
    } else {
        blendGeneric(dest, x1, y1, x2, y2, colour, strength);
    }
    if (SDL_MUSTLOCK(dest)) SDL_UnlockSurface(dest);
}

int blitRegion(SDL_Surface* src, SDL_Surface* dest, int sx, int sy, int dx, int dy, int w, int h) {
    if (!src || !dest) return -1;
    SDL_Rect from{Sint16(sx), Sint16(sy), Uint16(w), Uint16(h)};
    SDL_Rect to{Sint16(dx), Sint16(dy), 0, 0};
    if (isPlainCopy(src, dest)) {
        copyClipped(src, from, dest, to);
        return 0;
    }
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
    if (a == 255 || a < 0 || a > 255 || !isRgb565(dest) || SDL_MUSTLOCK(dest)) {
        rectangleRGBA(dest, Sint16(x1), Sint16(y1), Sint16(x2), Sint16(y2), Uint8(r), Uint8(g), Uint8(b), Uint8(a));
        return;
    }
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const Veil565 veil(SDL_MapRGB(dest->format, Uint8(r), Uint8(g), Uint8(b)), a);
    // As SDL_gfx draws it: the rows whole, the columns between them; its translucent lines
    // blend each channel as blendRect does. Each line is clipped once.
    const SDL_Rect& c = dest->clip_rect;
    const int left = std::max(x1, int(c.x)), right = std::min(x2, c.x + c.w - 1);
    const int top = std::max(y1 + 1, int(c.y)), bottom = std::min(y2 - 1, c.y + c.h - 1);
    Uint16* pixels = static_cast<Uint16*>(dest->pixels);
    const int pitch = dest->pitch >> 1;
    const int rows[2] = {y1, y2}, columns[2] = {x1, x2};
    for (int i = 0; i < (y2 != y1 ? 2 : 1); ++i) {
        const int y = rows[i];
        if (y < c.y || y >= c.y + c.h || left > right) continue;
        blendRow565(pixels + y * pitch + left, right - left + 1, veil);
    }
    for (int i = 0; i < (x2 != x1 ? 2 : 1); ++i) {
        const int x = columns[i];
        if (x < c.x || x >= c.x + c.w) continue;
        if (top <= bottom) blendColumn565(pixels + top * pitch + x, pitch, bottom - top + 1, veil);
    }
}

void finishFrame() {
    platform::presentFrame();
    platform::waitFrame();
}
