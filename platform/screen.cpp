// The game's screen surface, which every machine shows its own way.
#include "platform/platform_state.h"

namespace platform {

WindowState windowState;

bool makeScreenSurface() {
    if (windowState.screen) SDL_FreeSurface(windowState.screen);
    windowState.screen = SDL_CreateRGBSurface(SDL_SWSURFACE, ScreenWidth, ScreenHeight, 16, 0xF800, 0x07E0,
                                              0x001F, 0);
    return windowState.screen != nullptr;
}

SDL_Surface* toScreenFormat(SDL_Surface* picture) {
    if (!picture || !windowState.screen) return nullptr;
    return SDL_ConvertSurface(picture, windowState.screen->format, SDL_SWSURFACE);
}

}  // namespace platform
