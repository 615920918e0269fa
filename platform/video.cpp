// The screen: the game's 16-bit surface and, on a desktop, the window that shows it.
#include "platform/command_line.h"
#include "platform/platform_state.h"
#include "platform/scaler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform {

Machine machine = Machine::Desktop;
WindowState windowState;

namespace {

bool audioReady = false;

bool setWindowMode() {
    int w = ScreenWidth * windowState.scale, h = ScreenHeight * windowState.scale;
    Uint32 flags = SDL_SWSURFACE;
    if (windowState.fullscreen) {
        w = windowState.desktopWidth;
        h = windowState.desktopHeight;
        flags |= SDL_FULLSCREEN;
    }
    SDL_Surface* window = SDL_SetVideoMode(w, h, 32, flags);
    if (!window) return false;
    windowState.window = window;
    SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
    return true;
}

}  // namespace

void initSystem() {
    if (machine == Machine::Headless) {
        SDL_putenv(const_cast<char*>("SDL_VIDEODRIVER=dummy"));
        SDL_putenv(const_cast<char*>("SDL_AUDIODRIVER=dummy"));
    }
    // Without a display SDL 1.2 falls back on drivers that draw in text art in the terminal
    // (and into any log it is redirected to) and that a player cannot see or close. Unless
    // the player chose a driver, the desktop's is X, and no X display ends the start.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const bool playerChose = machine == Machine::Headless || (chosen && *chosen);
    if (!playerChose) setenv("SDL_VIDEODRIVER", "x11", 1);
    // Under sdl12-compat, SDL 2 reads some pads (PlayStation and Switch ones among them)
    // from hidraw where it may, and numbers their buttons its own way, the d-pad among them
    // instead of a hat. Through the kernel's driver they come as SDL 1.2 numbers them, which
    // is what the pad's table in input.cpp is written for. SDL 1.2 itself ignores this.
    setenv("SDL_JOYSTICK_HIDAPI", "0", 0);
    const bool started = SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) == 0;
    if (!playerChose) unsetenv("SDL_VIDEODRIVER");
    if (!started) {
        const char* display = std::getenv("DISPLAY");
        if (playerChose)
            std::fprintf(stderr, "Quopz cannot start: no display could be opened (%s).\n", SDL_GetError());
        else if (!display || !*display)
            std::fprintf(stderr, "Quopz cannot start: no graphical display, DISPLAY is not set "
                                 "(SDL_VIDEODRIVER chooses another video driver).\n");
        else
            std::fprintf(stderr, "Quopz cannot start: the graphical display DISPLAY=%s cannot be opened.\n",
                         display);
        std::exit(1);
    }
    // A machine without sound still plays, silently.
    audioReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_WM_SetCaption("Quopz", "Quopz");
    SDL_EnableKeyRepeat(0, 0);
}

bool audioSystemReady() { return audioReady; }

SDL_Surface* openScreen() {
    if (windowState.screen) SDL_FreeSurface(windowState.screen);
    windowState.screen = nullptr;
    windowState.window = nullptr;
    bool opened;
    if (machine == Machine::Headless) {
        opened = (windowState.window = SDL_SetVideoMode(ScreenWidth, ScreenHeight, 16,
                                                        SDL_SWSURFACE)) != nullptr;
    } else {
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        windowState.desktopWidth = info && info->current_w > 0 ? info->current_w : 1024;
        windowState.desktopHeight = info && info->current_h > 0 ? info->current_h : 768;
        windowState.fullscreen = windowRequest.fullscreen;
        windowState.scale = windowScale(windowState.desktopWidth, windowState.desktopHeight,
                                        windowRequest.scale);
        // A display that refuses the whole screen still gets the game, in a window.
        opened = setWindowMode();
        if (!opened && windowState.fullscreen) {
            windowState.fullscreen = false;
            opened = setWindowMode();
        }
    }
    if (!opened) {
        std::fprintf(stderr, "Quopz cannot start: no window could be opened (%s).\n",
                     SDL_GetError());
        std::exit(1);
    }
    windowState.screen = SDL_CreateRGBSurface(SDL_SWSURFACE, ScreenWidth, ScreenHeight, 16,
                                              0xF800, 0x07E0, 0x001F, 0);
    if (!windowState.screen) {
        std::fprintf(stderr, "Quopz cannot start: out of memory for the screen.\n");
        std::exit(1);
    }
    return windowState.screen;
}

SDL_Surface* toScreenFormat(SDL_Surface* picture) {
    if (!picture || !windowState.screen) return nullptr;
    return SDL_ConvertSurface(picture, windowState.screen->format, SDL_SWSURFACE);
}

void redrawWindow() {
    SDL_Surface* window = windowState.window;
    if (!window || !windowState.screen) return;
    const Placement at = windowState.fullscreen ? fullscreenPlacement(window->w, window->h)
                                                : Placement{windowState.scale, 0, 0};
    if (SDL_MUSTLOCK(window) && SDL_LockSurface(window) < 0) return;
    scaleInto(windowState.screen, window, at.scale, at.left, at.top);
    if (SDL_MUSTLOCK(window)) SDL_UnlockSurface(window);
    SDL_Flip(window);
}

void presentFrame() {
    logStepEnds();
    if (machine == Machine::Headless) headlessStep(true);
    else redrawWindow();
    // The intro, a wipe and a shot in flight draw frames without reading the buttons.
    takeWindowEvents();
    watcherFrame();
}

void toggleFullscreen() {
    windowState.fullscreen = !windowState.fullscreen;
    if (!setWindowMode()) {
        // The desktop refused the mode: stay as we were.
        windowState.fullscreen = !windowState.fullscreen;
        setWindowMode();
    }
    redrawWindow();
}

}  // namespace platform
