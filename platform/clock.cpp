// Time: the 30 fps frame clock, delays, the wall clock and the one-second game clock.
// On the desktop these are SDL's and the C library's; under the harness they are virtual.
#include "platform/platform_state.h"

#include <SDL_framerate.h>

#include <algorithm>
#include <sys/time.h>
#include <thread>

namespace platform {

TickerState tickerState;

namespace {

FPSmanager frameClock;

// On SDL's timer thread. SDL calls it outside its own lock, so a stop on the main thread
// can come at any point of it: a tick already loaded here still lands, at the moment of
// stopping, and none after.
Uint32 onTimer(Uint32 interval, void*) {
    if (TickFunction tick = tickerState.tick.load()) landTick(tick);
    return interval;
}

}  // namespace

void landTick(TickFunction tick) {
    tickerState.landings += 1;
    tick();
    tickerState.landings += 1;
}

int readWithTicks(int (*read)()) {
    if (logState.mode == LogState::Mode::Playing) {
        deliverTicksSeen();
        return read();
    }
    for (;;) {
        const unsigned before = tickerState.landings.load();
        if (before % 2 == 0) {
            const int value = read();
            if (tickerState.landings.load() == before) {
                logTicksSeen(before / 2);
                return value;
            }
        }
        // A tick is landing on the timer thread: a handful of instructions, unless this
        // single core runs us instead.
        std::this_thread::yield();
    }
}

void initFrameClock() {
    SDL_initFramerate(&frameClock);
    SDL_setFramerate(&frameClock, 30);
}

void waitFrame() {
    if (machine == Machine::Headless) advanceVirtualTime(1000);
    else SDL_framerateDelay(&frameClock);
    if (machine == Machine::Headless) landTicksAfterPacing();
}

void delay(Uint32 ms) {
    if (machine == Machine::Headless) {
        advanceVirtualTime(30LL * ms);
        takeWindowEvents();
    } else {
        // A frame at a time, taking the window's events between: a close request during the
        // splash's or the intro's long holds counts at once.
        const Uint32 end = SDL_GetTicks() + ms;
        for (;;) {
            takeWindowEvents();
            const Uint32 left = end - SDL_GetTicks();
            if (left == 0 || left > ms) break;
            SDL_Delay(std::min<Uint32>(left, 1000 / 30));
        }
    }
}

Uint32 nowMs() {
    if (machine == Machine::Headless) return Uint32(headlessState.now / 30);
    return SDL_GetTicks();
}

std::time_t wallClock() {
    if (machine == Machine::Headless) return std::time_t(loggedClock(1700000000 + headlessState.now / 30000));
    timeval now{};
    gettimeofday(&now, nullptr);
    return std::time_t(loggedClock(now.tv_sec));
}

void idleWait() {
    if (machine == Machine::Headless) {
        advanceVirtualTime(1000);
        logStepEnds();
        headlessStep(false);
        watcherFrame();
        return;
    }
    // A wait without frames still goes at the frame rate: the desktop keeps a core free,
    // and a held volume key moves the volume as fast as during play. (The failure screen
    // waits before the frame clock exists.)
    SDL_Delay(1000 / 30);
    logStepEnds();
    watcherFrame();
}

void startSecondTicker(TickFunction tick) {
    stopSecondTicker();
    tickerState.tick = tick;
    tickerState.last = tick;
    // A playback delivers the ticks its log holds, and no others.
    if (logState.mode == LogState::Mode::Playing) return;
    if (machine == Machine::Headless) {
        headlessState.nextTick = headlessState.now + 30000;
        return;
    }
    tickerState.timer = SDL_AddTimer(1000, onTimer, nullptr);
}

void stopSecondTicker() {
    // Cleared before the timer goes (see onTimer).
    tickerState.tick = nullptr;
    if (tickerState.timer) SDL_RemoveTimer(tickerState.timer);
    tickerState.timer = nullptr;
}

}  // namespace platform
