// Time: the 30 fps frame clock, delays, the wall clock and the one-second game clock, kept
// one of two ways. A player's game keeps the wall clock, paced at 30 frames a second, and
// the game clock ticks on SDL's timer thread. A run on virtual time (a verifying run on the
// desktop, every run of the test harness) goes as fast as it goes: a frame is 1/30 s, a
// delay its length, a wait without frames a frame's worth, the wall clock starts at a fixed
// instant, and the game clock ticks at frame boundaries on the main thread.
#include "platform/console_log.h"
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

// How time passes: one row for the wall clock, one for virtual time.
struct Pace {
    void (*frame)();                // to the next frame
    void (*delay)(Uint32 ms);       // a delay, the window's events taken meanwhile
    Uint32 (*ms)();                 // milliseconds since the start
    long long (*wallSeconds)();     // the wall clock, whole seconds
    void (*idle)();                 // a poll of a wait without frames found nothing
    void (*armTicker)();            // the game clock's tick starts coming
};

// Where SDL runs no timer thread (the page: a browser gives a program one thread), the
// game clock's ticks land on the main thread instead, at the frame boundaries and during
// waits, once they are due on the wall clock.
bool ticksOnMainThread = false;
Uint32 nextTickMs = 0;
bool ticksHeld = false;  // holdDueTicks, until the ticker stops or starts

void landDueTicks() {
    if (!ticksOnMainThread || ticksHeld) return;
    while (TickFunction tick = tickerState.tick.load()) {
        if (Sint32(SDL_GetTicks() - nextTickMs) < 0) break;
        nextTickMs += 1000;
        landTick(tick);
    }
}

void wallFrame() {
    SDL_framerateDelay(&frameClock);
    landDueTicks();
}

// A frame at a time, taking the window's events between: a close request during the
// splash's or the intro's long holds counts at once.
void wallDelay(Uint32 ms) {
    const Uint32 end = SDL_GetTicks() + ms;
    for (;;) {
        takeWindowEvents();
        const Uint32 left = end - SDL_GetTicks();
        if (left == 0 || left > ms) break;
        SDL_Delay(std::min<Uint32>(left, 1000 / 30));
        landDueTicks();
    }
}

long long wallSeconds() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return now.tv_sec;
}

// A wait without frames still goes at the frame rate: the desktop keeps a core free, and a
// held volume key moves the volume as fast as during play. (The failure screen waits
// before the frame clock exists.)
void wallIdle() {
    SDL_Delay(1000 / 30);
    landDueTicks();
}

void wallTicker() {
    tickerState.timer = SDL_AddTimer(1000, onTimer, nullptr);
    ticksOnMainThread = !tickerState.timer;
    nextTickMs = SDL_GetTicks() + 1000;
}

// Virtual time in 1/30000 s: a frame is 1000 units, a millisecond 30.
struct VirtualTime {
    long long now = 0;
    long long nextTick = 0;
};
VirtualTime virtualTime;

// The game clock's ticks that fall due, on the main thread. A playback delivers the ticks
// its log holds instead.
void pass(long long units) {
    virtualTime.now += units;
    while (TickFunction tick = tickerState.tick.load()) {
        if (playingBack() || virtualTime.now < virtualTime.nextTick) break;
        virtualTime.nextTick += 30000;
        landTick(tick);
    }
}

void virtualFrame() { pass(1000); }
void virtualDelay(Uint32 ms) {
    pass(30LL * ms);
    takeWindowEvents();
}
Uint32 virtualMs() { return Uint32(virtualTime.now / 30); }
long long virtualSeconds() { return 1700000000 + virtualTime.now / 30000; }
void virtualIdle() { pass(1000); }
void virtualTicker() { virtualTime.nextTick = virtualTime.now + 30000; }

constexpr Pace wallClockPace = {wallFrame, wallDelay, SDL_GetTicks, wallSeconds, wallIdle, wallTicker};
constexpr Pace virtualPace = {virtualFrame, virtualDelay, virtualMs, virtualSeconds, virtualIdle, virtualTicker};
const Pace* pace = &wallClockPace;

}  // namespace

void keepVirtualTime(bool on) {
    pace = on ? &virtualPace : &wallClockPace;
    virtualTime = VirtualTime{};
}

void landTick(TickFunction tick) {
    tickerState.landings += 1;
    tick();
    tickerState.landings += 1;
}

int readWithTicks(int (*read)()) {
    if (playingBack()) {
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
    pace->frame();
    frameWaitEnded();
}

void delay(Uint32 ms) { pace->delay(ms); }

Uint32 nowMs() { return pace->ms(); }

std::time_t wallClock() { return std::time_t(loggedClock(pace->wallSeconds())); }

void idleWait() {
    pace->idle();
    logStepEnds();
    idleWaitEnded();
    watcherFrame();
}

void holdDueTicks() { ticksHeld = true; }

void startSecondTicker(TickFunction tick) {
    stopSecondTicker();
    tickerState.tick = tick;
    tickerState.last = tick;
    // A playback delivers the ticks its log holds, and no others.
    if (playingBack()) return;
    pace->armTicker();
}

void stopSecondTicker() {
    // Cleared before the timer goes (see onTimer).
    tickerState.tick = nullptr;
    ticksHeld = false;
    if (tickerState.timer) SDL_RemoveTimer(tickerState.timer);
    tickerState.timer = nullptr;
}

}  // namespace platform
