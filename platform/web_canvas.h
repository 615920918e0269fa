#pragma once
// The page's canvas: a 320 x 240 RGB 565 surface handed to web/page.js (Module.showFrame)
// as RGBA, each channel widened as the desktop's window widens it (c * 255 / max).
// Called by the page's machine (web.cpp) for each presented frame, and by the browser
// tests' check page (tests/web/check.cpp).
#include <SDL.h>

namespace platform {

void showOnPage(const SDL_Surface* screen);

}  // namespace platform
