#pragma once
// Nearest-neighbour upscaling of the 16-bit game screen into a 32-bit window surface.
// The only place where the window's size matters.
#include <SDL.h>

namespace platform {

// Copies `screen` (320 x 240, RGB 565) into `window` (32 bits per pixel) at (left, top),
// each pixel becoming a scale x scale block. The window must be locked if it needs it.
void scaleInto(const SDL_Surface* screen, SDL_Surface* window, int scale, int left, int top);

// The whole factor of a window on a desktop of that size; `requested` is the player's
// --scale, or 0 for none.
int windowScale(int desktopWidth, int desktopHeight, int requested);

// Where the game's screen goes on the whole screen: the largest whole factor that fits,
// centred, the rest black.
struct Placement {
    int scale, left, top;
};
Placement fullscreenPlacement(int width, int height);

}  // namespace platform
