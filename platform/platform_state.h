#pragma once
// Shared between the files of platform/ only: the small amount of state the window, the
// console's input, the clocks and the replay log keep, and the seam inside the platform
// between the part every machine shares (the console's events and their translation from
// keys and pads, the clocks, the replay log, the screen surface, the command line) and each
// machine's own files: the desktop's (video.cpp, desktop.cpp, launcher.cpp) or the test
// harness's (headless.cpp). A build links one machine.
#include "platform/buttons.h"
#include "platform/platform.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <deque>
#include <string>

namespace platform {

struct WindowState {
    SDL_Surface* window = nullptr;  // SDL's video surface (the desktop window)
    SDL_Surface* screen = nullptr;  // the game's 320 x 240 RGB 565 surface
    int scale = 2;                  // whole factor of the windowed mode
    bool fullscreen = false;
    int desktopWidth = 0, desktopHeight = 0;
};

// A direction held on the keyboard or the pad, as the console's stick would deliver it:
// every push lasts long enough to move the game once, and a held one repeats only after a
// pause (see input.cpp).
enum class Push { Idle, Tapping, Pausing, Repeating };
struct DirectionPush {
    Push state = Push::Idle;
    bool held = false;     // the key or pad is still down
    Uint32 since = 0;      // when the push began, in ms
    unsigned drains = 0;   // InputState::drains when the push began
};

struct InputState {
    std::deque<SDL_Event> pending;          // console events waiting for pollEvent
    // Buttons whose last event to go into `pending` was a press: the game holds them until
    // their release comes through.
    std::array<bool, Buttons::Count> pressQueued{};
    std::array<int, Buttons::Count> holders{};  // how many keys/pad inputs hold each button
    std::array<bool, SDLK_LAST> keyHeld{};
    std::array<bool, 32> padHeld{};
    int stickButton = -1;                   // direction button held by the pad's stick/hat
    int hatX = 0, hatY = 0, axisX = 0, axisY = 0;
    int closeRequests = 0;
    void (*leave)() = nullptr;
    std::array<DirectionPush, 8> pushes{};  // per direction button 0..7
    Uint32 clockMs = 0;                     // the time pushes are measured by, set by pollEvent
    unsigned drains = 0;                    // how often the game has emptied the queue
};

// Owned by clock.cpp. `tick` is written on the main thread and read by SDL's timer thread
// on every tick; `timer` is the main thread's alone.
// `landings` goes up by one as a tick begins to land and by one as it has landed: odd while
// a tick is landing, twice the ticks landed otherwise. The main thread reads the time left
// between two equal, even counts, so a recording knows exactly which ticks it saw.
// `last` is the tick of the latest start, which a playback delivers.
struct TickerState {
    std::atomic<TickFunction> tick{nullptr};
    SDL_TimerID timer = nullptr;
    std::atomic<unsigned> landings{0};
    TickFunction last = nullptr;
};
// Runs `tick` as a landing of the ticker (on the timer thread, or on the main thread under
// the harness).
void landTick(TickFunction tick);
// The page, hidden or frozen, has sent START to pause the game: the ticks that come due on
// the main thread before the game takes it wait (a frozen page wakes with every second it
// was away due at once). Holds until the ticker next stops or starts, as the pause does.
void holdDueTicks();

extern WindowState windowState;  // screen.cpp
extern InputState inputState;
extern TickerState tickerState;

// input.cpp
// Every console event goes to the game through here, bounded as on the handheld.
void queueConsoleEvent(const SDL_Event& event);
void queueButton(int button, bool down);
// A key, pad input or finger holds `button` down or lets it go: the console's press goes out
// as the first holder comes and its release as the last goes; a direction is pushed as the
// console's stick would push it (see input.cpp).
void holdButton(int button, bool down);
void releaseAllButtons();
void translateDesktopEvent(const SDL_Event& event);
// A close request of the window (its close button, or SIGTERM, which SDL turns into one):
// the first is the console's quit event, the second leaves the program.
void requestClose();
void resetInput();
// A run starts before any screen: the screen record goes back to Starting.
void forgetScreen();
// Ends taps and starts repeats that are due at inputState.clockMs.
void updateDirectionPushes();
// screen.cpp: the game's 320 x 240 RGB 565 surface into windowState.screen (the old one
// freed); false when there is no memory for it.
bool makeScreenSurface();
// clock.cpp: milliseconds since the start, virtual on virtual time
Uint32 nowMs();
// clock.cpp: time from now on is virtual (a verifying run, the harness's) or the wall
// clock's; either way it starts again from nothing.
void keepVirtualTime(bool on);

// Each machine's own:
// Takes what the window system has queued (SDL's queue; the script's close requests under
// the harness) into the console's events. Called whenever the game polls, and also after
// every presented frame and during delays, where the game reads no buttons: so a close
// request is never dropped from a full queue, and a second one leaves within a frame
// whatever is on the screen.
void takeWindowEvents();
// The player's whole-screen key (F11, Alt+Enter), and a window to draw again after it was
// uncovered: nothing where there is no window.
void toggleFullscreen();
void redrawWindow();
// A frame's pacing wait has ended (the harness lands the ticks a test asked to land there).
void frameWaitEnded();
// A wait without frames has polled and found nothing (the harness moves its script on).
void idleWaitEnded();

// console_log.cpp: the log recorded so far (the harness's tests look into it as it grows).
struct ConsoleLog;
const ConsoleLog& loggedSoFar();
// console_log.cpp: the log's side of a step's end, of a reading of the time left (the
// ticks seen: `ticksLanded` of them in all), and of a poll.
void logStepEnds();
void logTicksSeen(unsigned ticksLanded);
void deliverTicksSeen();
int playbackPoll(SDL_Event* event);
void logDelivered(const SDL_Event& event);
void logEmptyPoll();
void logLeave();
// Playback: leaves the program when the log's next input is the player's leaving.
void takeLoggedLeave();
// Watching: the player's buttons of this frame or idle poll taken (the volume keys, or the
// end of the playback), and the volume moved while a volume key is held.
void watcherFrame();
// The wall clock's reading `now`, as the log records or replaces it.
long long loggedClock(long long now);

// Thrown to end a run that must not end the process (the harness's, a verifying one) where
// the console would replace itself with its launcher; caught by whoever started the run,
// never by the game (not a std::exception).
struct RunOver {};

}  // namespace platform
