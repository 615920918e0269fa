// The test harness's machine: SDL's dummy drivers, virtual time, scripted input, captured
// frames. Linked into the tests, the benchmark and the tools in place of the desktop's.
#include "platform/headless.h"

#include "platform/console_log.h"
#include "platform/platform_state.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// The run under way: its script, its result so far, and where the script stands.
struct HeadlessState {
    const headless::Script* script = nullptr;
    headless::Result* result = nullptr;
    int step = 0;
    std::multimap<int, SDL_Event>::const_iterator nextEvent;
    std::multiset<int>::const_iterator nextCloseRequest;
    // Close requests of the script that have come, waiting for takeWindowEvents as the
    // desktop's wait in SDL's queue.
    int closesWaiting = 0;
    // Ticks a test asked to land at the end of the coming pacing wait (headless::landTickAfterPacing).
    int ticksAfterPacing = 0;
};
HeadlessState headlessState;
bool audioReady = false;

void releaseScriptedEvents() {
    const headless::Script& script = *headlessState.script;
    auto& it = headlessState.nextEvent;
    while (it != script.events.end() && it->first <= headlessState.step) {
        queueConsoleEvent(it->second);
        ++it;
    }
    auto& close = headlessState.nextCloseRequest;
    for (; close != script.closeRequests.end() && *close <= headlessState.step; ++close)
        ++headlessState.closesWaiting;
}

SDL_Surface* copyOfScreen() {
    SDL_Surface* s = windowState.screen;
    return SDL_ConvertSurface(s, s->format, SDL_SWSURFACE);
}

// One tick of the clock, when it runs, as the timer thread lands it; none in a playback,
// which delivers its log's ticks alone.
void landExtraTick() {
    TickFunction tick = tickerState.tick.load();
    if (tick && !playingBack()) landTick(tick);
}

// One step of the script has passed: a presented frame or an idle poll.
void headlessStep(bool framePresented) {
    if (!headlessState.script) return;  // not in a run
    const headless::Script& script = *headlessState.script;
    headless::Result& result = *headlessState.result;
    const int step = headlessState.step;
    if (framePresented) {
        if (script.captures.count(step)) result.frames[step].reset(copyOfScreen());
        result.framesPresented += 1;
        if (script.onFrame) script.onFrame(step);
    } else if (script.onIdle) {
        script.onIdle(step);
    }
    headlessState.step = step + 1;
    result.steps = headlessState.step;
    releaseScriptedEvents();
    if (headlessState.step >= script.lastStep) throw RunOver{};
}

}  // namespace

void initSystem() {
    // Set explicitly, so that SDL never picks a text-art driver.
    SDL_putenv(const_cast<char*>("SDL_VIDEODRIVER=dummy"));
    setenv("SDL_AUDIODRIVER", headlessState.script ? headlessState.script->audioDriver : "dummy", 1);
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "Quopz cannot start: no display could be opened (%s).\n", SDL_GetError());
        std::exit(1);
    }
    audioReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_WM_SetCaption("Quopz", "Quopz");
    SDL_EnableKeyRepeat(0, 0);
}

bool audioSystemReady() { return audioReady; }

SDL_Surface* openScreen() {
    windowState.window = SDL_SetVideoMode(ScreenWidth, ScreenHeight, 16, SDL_SWSURFACE);
    if (!windowState.window || !makeScreenSurface()) {
        std::fprintf(stderr, "Quopz cannot start: no screen could be opened (%s).\n", SDL_GetError());
        std::exit(1);
    }
    return windowState.screen;
}

void presentFrame() {
    logStepEnds();
    headlessStep(true);
    // The intro, a wipe and a shot in flight draw frames without reading the buttons.
    takeWindowEvents();
    watcherFrame();
}

// There is no window to change or to draw again.
void toggleFullscreen() {}
void redrawWindow() {}

void takeWindowEvents() {
    inputState.clockMs = nowMs();
    // The dummy driver's own events mean nothing to the console.
    SDL_Event raw;
    while (SDL_PollEvent(&raw)) {
    }
    for (; headlessState.closesWaiting > 0; --headlessState.closesWaiting) requestClose();
    // A playback leaves where its player left.
    takeLoggedLeave();
}

void frameWaitEnded() {
    for (; headlessState.ticksAfterPacing > 0; --headlessState.ticksAfterPacing) landExtraTick();
}

void idleWaitEnded() { headlessStep(false); }

void exitToLauncher() { throw RunOver{}; }

void noteAudio(AudioCue cue, int index) {
    if (!headlessState.result) return;
    if (cue == AudioCue::Track)
        headlessState.result->tracks.emplace_back(headlessState.step, index);
    else
        headlessState.result->shotSounds.push_back(headlessState.step);
}

}  // namespace platform

namespace headless {

using namespace platform;

namespace {

SDL_Event buttonEvent(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.type = e.type;
    e.jbutton.button = Uint8(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// A driver's event, sent from a callback of step N, is in the queue when the script's own
// events of step N + 1 come: it counts as one of them.
void noteSent(const SDL_Event& event) {
    if (headlessState.result) headlessState.result->sent.emplace_back(headlessState.step + 1, event);
}

}  // namespace

void Script::press(int step, int button) { events.emplace(step, buttonEvent(button, true)); }
void Script::release(int step, int button) { events.emplace(step, buttonEvent(button, false)); }
void sendPress(int button) {
    noteSent(buttonEvent(button, true));
    queueButton(button, true);
}
void sendRelease(int button) {
    noteSent(buttonEvent(button, false));
    queueButton(button, false);
}
void sendCloseRequest() { ++headlessState.closesWaiting; }
void landTickNow() { landExtraTick(); }
void landTickAfterPacing() { ++headlessState.ticksAfterPacing; }
void sendQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    noteSent(e);
    inputState.pending.push_back(e);
}

void Script::quit(int step) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    events.emplace(step, e);
}


Result run(const Script& script, const std::function<void()>& program) {
    Result result;
    keepVirtualTime(true);
    headlessState = HeadlessState{};
    headlessState.script = &script;
    headlessState.result = &result;
    headlessState.nextEvent = script.events.begin();
    headlessState.nextCloseRequest = script.closeRequests.begin();
    stopSecondTicker();
    resetInput();
    forgetScreen();
    releaseScriptedEvents();
    try {
        program();
        result.ending = Ending::Returned;
    } catch (const RunOver&) {
        result.ending = headlessState.step >= script.lastStep ? Ending::ScriptEnded
                                                              : Ending::LeftProgram;
    }
    if (result.ending == Ending::ScriptEnded && inputState.leave) {
        // Shut the program down as leaving would, so the next run starts clean.
        static const Script none;
        headlessState.script = &none;
        try {
            inputState.leave();
        } catch (const RunOver&) {
        }
    }
    stopSecondTicker();
    resetInput();
    inputState.leave = nullptr;
    headlessState = HeadlessState{};
    keepVirtualTime(false);
    return result;
}

Rgb pixelAt(SDL_Surface* surface, int x, int y) {
    // Widened by repeating the top bits, as SDL 1.2's SDL_GetRGB does. Not through
    // SDL_GetRGB itself: sdl12-compat widens with SDL 2's rounding tables, one step apart for
    // some values, and a frame's reading must not depend on the library it ran on.
    const Uint16 p = static_cast<Uint16*>(surface->pixels)[y * surface->pitch / 2 + x];
    const int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

}  // namespace headless
