#pragma once
// Text and shapes: everything a screen draws goes through these immediate-mode operations.
// Text is drawn anti-aliased in one of the four faces at a fixed colour, the top-left corner
// of its rendering at the stated point plus the face's offset. Renderings may be cached
// between calls, but every call draws the string it is given.
#include <SDL.h>

void drawSmallText(SDL_Surface* dest, const char* text, int x, int y, int r, int g, int b);
void drawLargeText(SDL_Surface* dest, const char* text, int x, int y, int r, int g, int b);
void drawTitleText(SDL_Surface* dest, const char* text, int x, int y, int r, int g, int b);
void drawBodyText(SDL_Surface* dest, const char* text, int x, int y, int r, int g, int b);
// Centred on the 320-pixel screen whatever the destination.
void drawBodyTextCentred(SDL_Surface* dest, const char* text, int y, int r, int g, int b);
void drawSmallNumber(SDL_Surface* dest, int value, int x, int y, int r, int g, int b);
void drawLargeNumber(SDL_Surface* dest, int value, int x, int y, int r, int g, int b);

// Width of the text in the large face; 0 for a text that renders to nothing.
int largeTextWidth(const char* text);
// The same in the body face.
int bodyTextWidth(const char* text);
// New surfaces owned by the caller (who frees them); nullptr for nothing rendered.
SDL_Surface* renderBodyText(const char* text, int r, int g, int b);
SDL_Surface* renderBodyNumber(int value, int r, int g, int b);

// Shapes take colours mapped to the destination's format.
// One pixel, clipped. Inline: the stars set a thousand of them a frame.
inline void putPixel(SDL_Surface* dest, int x, int y, Uint32 colour) {
    if (!dest || x < dest->clip_rect.x || y < dest->clip_rect.y || x >= dest->clip_rect.x + dest->clip_rect.w ||
        y >= dest->clip_rect.y + dest->clip_rect.h)
        return;
    if (dest->format->BytesPerPixel == 2) {
        static_cast<Uint16*>(dest->pixels)[y * (dest->pitch >> 1) + x] = Uint16(colour);
    } else {
        SDL_Rect r{Sint16(x), Sint16(y), 1, 1};
        SDL_FillRect(dest, &r, colour);
    }
}
// Blends `colour` over every pixel of x1..x2, y1..y2 (inclusive, clipped) at strength
// 0..255: channel = old + (new - old) * strength / 256, floored, on the packed bits.
void blendRect(SDL_Surface* dest, int x1, int y1, int x2, int y2, Uint32 colour, int strength);
int blitRegion(SDL_Surface* src, SDL_Surface* dest, int sx, int sy, int dx, int dy, int w, int h);
// The whole screen in one colour (the frame's background), as SDL_FillRect fills it.
void fillScreen(Uint32 colour);
// An outline from (x1, y1) to (x2, y2) inclusive, in (r, g, b) at alpha a: the pixels SDL_gfx's
// rectangleRGBA draws, without its cost for translucent lines.
void outlineRect(SDL_Surface* dest, int x1, int y1, int x2, int y2, int r, int g, int b, int a);
// A whole picture onto the screen with its top-left corner at (x, y); nothing for none.
void drawPicture(SDL_Surface* picture, int x, int y);

// Ends a frame: shows the screen and waits for the FrameClock.
void finishFrame();
