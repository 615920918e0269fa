#pragma once
// The test harness: runs the real program headless and deterministic.
//
//  - SDL's dummy video and audio drivers (set explicitly, so SDL never picks a text-art one;
//    a script may ask for another audio driver);
//  - no 30 fps wait: frames follow each other at once, and virtual time advances 1/30 s per
//    frame, by the requested amount per SDL_Delay, and by one frame's worth per idle poll;
//    the wall clock starts at a fixed instant, so srand(time(NULL)) gives a fixed seed;
//  - the one-second game clock ticks on virtual time, delivered at frame boundaries on the
//    main thread;
//  - a script of button events, keyed by step. A step is one presented frame or one idle
//    poll of a wait that draws no frame (the failure screen, the prompts): events of step N
//    become visible to the poll after N steps have passed;
//  - close requests of the window, counted as on the desktop (the second leaves);
//  - chosen frames are captured as screenshots, and callbacks see the game state after
//    every presented frame and every idle poll, and may send buttons as a player would;
//  - leaveProgram (and running out of script) ends the run, not the test process.
//
// Usage:
//   headless::Script s;
//   s.tap(40, Buttons::A);            // press at step 40, release at step 41
//   s.capture(60);                    // keep a copy of frame 60
//   s.stopAfter(200);
//   headless::Result r = headless::run(s, runProgram);
//   r.frames.at(60) ... r.ending ...
#include "platform/buttons.h"

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace headless {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct Script {
    std::multimap<int, SDL_Event> events;  // by step
    std::multiset<int> closeRequests;      // steps of the window's close requests
    std::set<int> captures;                // steps whose frame is kept
    int lastStep = 20000;                  // the run ends when this step is reached
    std::function<void(int step)> onFrame; // after each presented frame
    std::function<void(int step)> onIdle;  // after each idle poll of a wait without frames
    // SDL's audio driver for the run. "disk" writes what the mixer mixes to the file named
    // by SDL_DISKAUDIOFILE, on SDL's audio thread: a test can hear the music that way.
    const char* audioDriver = "dummy";

    void press(int step, int button);
    void release(int step, int button);
    void tap(int step, int button) { press(step, button); release(step + 1, button); }
    // The console's quit event.
    void quit(int step);
    // A close request of the desktop's window (its close button, or SIGTERM): counted as the
    // desktop counts them, where the desktop takes them, so the second leaves the program.
    void closeWindow(int step) { closeRequests.insert(step); }
    void capture(int step) { captures.insert(step); }
    void stopAfter(int step) { lastStep = step; }
};

enum class Ending {
    LeftProgram,  // leaveProgram ran (the launcher would have been started)
    ScriptEnded,  // stopAfter was reached
    Returned      // the program function returned by itself
};

struct Result {
    Ending ending = Ending::Returned;
    int steps = 0;                            // steps taken in all
    int framesPresented = 0;
    std::map<int, SurfacePtr> frames;         // captured frames by step (RGB 565 copies)
    std::vector<std::pair<int, int>> tracks;  // (step, track slot) of every track started
    std::vector<int> shotSounds;              // steps at which the shot sound started
    // What the drivers sent (sendPress, sendRelease, sendQuit), by the step of the script
    // at which it reaches the game: the same events scripted at those steps play the run
    // again without its drivers (tests/tools/web_walk.cpp).
    std::vector<std::pair<int, SDL_Event>> sent;
};

// For drivers that react to what the game shows: called from onFrame or onIdle, these
// reach the game's next poll as if the player had just pressed, released or quit.
void sendPress(int button);
void sendRelease(int button);
void sendQuit();
void sendCloseRequest();

// The one-second clock ticks on SDL's timer thread on the desktop, so a tick may land at any
// moment of a frame; under the harness its ticks land on virtual time, at the frames' pacing.
// A test may land one more tick, while the clock runs and no playback is going on: now (from
// onFrame or onIdle: while the frame is shown), or at the end of the coming pacing wait,
// after the frame clock's wait and before the game goes on with the frame.
void landTickNow();
void landTickAfterPacing();

// Runs `program` (normally app's runProgram) under the script; returns when it leaves.
Result run(const Script& script, const std::function<void()>& program);

// Reads one pixel of a captured frame (RGB 565) as 8-bit RGB.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
Rgb pixelAt(SDL_Surface* surface, int x, int y);

}  // namespace headless
