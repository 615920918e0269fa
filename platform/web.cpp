// The page's machine: the game compiled to WebAssembly with the real SDL 1.2 family
// (scripts/web-sysroot.sh) and run by web/page.js in a browser tab.
//  - The screen is the dummy driver's, with no window: each presented frame is widened to
//    RGBA and handed to the page (Module.showFrame), which scales the canvas by whole factors.
//  - The page's keys, gamepad and touch controls arrive as console buttons through the
//    exported webButton, already counted per button (page.js), and are taken in here as
//    the desktop's keys are, directions pushed as the console's stick would push them.
//  - The screens keep their blocking loops: SDL_Delay hands the browser its turn (ASYNCIFY,
//    web/libs/sdl/SDL_webtimer.c). The browser gives the program one thread, so SDL starts
//    no timers and the game clock ticks at frame boundaries (clock.cpp).
//  - A direction's push (its tap, its repeat) is timed in the game's frames, not in the
//    browser's milliseconds: a browser holds the page's timers back after a touch and then
//    runs the late frames back to back, and a tap timed in milliseconds lasted three or four
//    frames and moved the menus twice.
//  - Leaving ends this run of the program: the page stores what it wrote and offers to play
//    again, with a fresh instance of the module (the page is the console's launcher). The
//    page asks the game to leave when another tab takes the game over (webLeave), and to
//    pause when it is hidden or frozen during a game (webPause).
#include "platform/platform_state.h"
#include "platform/web_canvas.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

ReplayRequest replayRequest;

namespace {

bool audioReady = false;

// The frames and frameless waits the game has gone through since the start: the clock
// pushes are timed by, each one 1/30 s however late the browser ran it.
unsigned framesWaited = 0;
Uint32 frameClockMs() { return Uint32(framesWaited * 1000ULL / 30); }

// Buttons from the page, waiting for the next takeWindowEvents. The page calls in while the
// game sleeps in a wait, so this takes no memory and touches nothing of the game.
struct PageButtons {
    static constexpr int Capacity = 256;
    int button[Capacity];
    bool down[Capacity];
    int count = 0;
};
PageButtons pageButtons;

// The page asked the program to leave (another tab takes over): taken at the next look at
// the buttons, as the desktop takes a window's second close request.
bool leaveAsked = false;

}  // namespace

const char* gameVersion() { return QUOPZ_VERSION; }

// The page has made the game's folder (/game, its data/ linking the shipped files and
// holding the player's own) and changed to it before main; there is no command line.
void startFromCommandLine(int, char**) {}

// Only the desktop's --verify and --replay ask for these.
void runUnpaced(void (*program)()) { program(); }
void runToItsEnd(void (*program)()) { program(); }

void initSystem() {
    // The sysroot's SDL has the dummy video driver and the page's WebAudio driver.
    SDL_putenv(const_cast<char*>("SDL_VIDEODRIVER=dummy"));
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "Quopz cannot start: %s\n", SDL_GetError());
        std::exit(1);
    }
    // A browser without WebAudio still plays, silently.
    audioReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

bool audioSystemReady() { return audioReady; }

SDL_Surface* openScreen() {
    windowState.window = SDL_SetVideoMode(ScreenWidth, ScreenHeight, 16, SDL_SWSURFACE);
    if (!windowState.window || !makeScreenSurface()) {
        std::fprintf(stderr, "Quopz cannot start: no screen (%s).\n", SDL_GetError());
        std::exit(1);
    }
    return windowState.screen;
}

void redrawWindow() { showOnPage(windowState.screen); }

void presentFrame() {
    logStepEnds();
    redrawWindow();
    // The intro, a wipe and a shot in flight draw frames without reading the buttons.
    takeWindowEvents();
    watcherFrame();
}

// The page has its own full-screen button; the browser decides what whole screen is.
void toggleFullscreen() {}

void takeWindowEvents() {
    inputState.clockMs = frameClockMs();
    // SDL's dummy driver has nothing to say to the console.
    SDL_Event raw;
    while (SDL_PollEvent(&raw)) {
    }
    for (int i = 0; i < pageButtons.count; ++i) holdButton(pageButtons.button[i], pageButtons.down[i]);
    pageButtons.count = 0;
    if (leaveAsked) {
        leaveAsked = false;
        logLeave();
        quit();
    }
}

void frameWaitEnded() { ++framesWaited; }
void idleWaitEnded() { ++framesWaited; }
void noteAudio(AudioCue, int) {}

void exitToLauncher() {
    // The page is the launcher: its onExit stores the files and offers to play again.
    emscripten_force_exit(0);
    std::exit(0);
}

}  // namespace platform

extern "C" {

// A console button pressed (down 1) or let go (0) on the page: its first holder came or its
// last went (page.js counts keys, pad inputs and fingers). Outside 0..18 it is ignored; a
// page that sends more than a wait's worth before the game looks loses the rest.
EMSCRIPTEN_KEEPALIVE void webButton(int button, int down) {
    using platform::pageButtons;
    if (button < 0 || button >= Buttons::Count || pageButtons.count >= pageButtons.Capacity) return;
    pageButtons.button[pageButtons.count] = button;
    pageButtons.down[pageButtons.count] = down != 0;
    ++pageButtons.count;
}

// The page is hidden or frozen during a game: START, pressed and let go as a player would,
// so that the pause menu opens (and the replay records the press); the clock's ticks that
// fall due before the game takes it wait (platform::holdDueTicks).
EMSCRIPTEN_KEEPALIVE void webPause() {
    platform::holdDueTicks();
    webButton(Buttons::Start, 1);
    webButton(Buttons::Start, 0);
}

// Another tab takes the game over: the program leaves the game's way (the replay of a game in
// progress ends, the libraries shut) at its next look at the buttons.
EMSCRIPTEN_KEEPALIVE void webLeave() { platform::leaveAsked = true; }

// What the game has on the screen (platform::Screen) times 10, plus the menu loops running:
// for the page's own tests, which cannot tell a menu from a game by its pixels alone.
EMSCRIPTEN_KEEPALIVE int webScreen() {
    const platform::ScreenRecord shown = platform::screenRecord();
    return int(shown.screen) * 10 + shown.menuDepth;
}

}  // extern "C"
