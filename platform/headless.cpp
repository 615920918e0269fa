// The harness side of the platform: scripted input, virtual time, captured frames.
#include "platform/headless.h"

#include "platform/platform_state.h"


namespace platform {

HeadlessState headlessState;

namespace {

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
    if (tick && logState.mode != LogState::Mode::Playing) landTick(tick);
}

}  // namespace

void landTicksAfterPacing() {
    for (; headlessState.ticksAfterPacing > 0; --headlessState.ticksAfterPacing) landExtraTick();
}

void advanceVirtualTime(long long units) {
    headlessState.now += units;
    while (TickFunction tick = tickerState.tick.load()) {
        if (logState.mode == LogState::Mode::Playing || headlessState.now < headlessState.nextTick) break;
        headlessState.nextTick += 30000;
        landTick(tick);
    }
}

void headlessStep(bool framePresented) {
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

void noteAudio(AudioCue cue, int index) {
    if (machine != Machine::Headless || !headlessState.result) return;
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

}  // namespace

void Script::press(int step, int button) { events.emplace(step, buttonEvent(button, true)); }
void Script::release(int step, int button) { events.emplace(step, buttonEvent(button, false)); }
void sendPress(int button) { queueButton(button, true); }
void sendRelease(int button) { queueButton(button, false); }
void sendCloseRequest() { ++headlessState.closesWaiting; }
void landTickNow() { landExtraTick(); }
void landTickAfterPacing() { ++headlessState.ticksAfterPacing; }
void sendQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    inputState.pending.push_back(e);
}

void Script::quit(int step) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    events.emplace(step, e);
}


Result run(const Script& script, const std::function<void()>& program) {
    Result result;
    machine = Machine::Headless;
    headlessState = HeadlessState{};
    headlessState.script = &script;
    headlessState.result = &result;
    headlessState.nextEvent = script.events.begin();
    headlessState.nextCloseRequest = script.closeRequests.begin();
    stopSecondTicker();
    resetInput();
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
    machine = Machine::Desktop;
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
