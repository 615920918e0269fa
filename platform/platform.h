#pragma once
// The console stand-in. Everything the game needs from the machine goes through here:
// the screen and how a frame is shown, the buttons, frame pacing, delays, the wall clock,
// the one-second game clock, and the way out to the launcher. This header, with the
// console's button numbers (buttons.h) and the replay log's records (console_log.h), is all
// the game sees of the machine. Which machine it runs on is chosen when linking: the
// desktop's (a scaled window, keyboard and gamepad; video.cpp, desktop.cpp, launcher.cpp)
// for the game players install, or the test harness's (platform/headless.h: SDL's dummy
// drivers, virtual time, scripted input) for the tests, the benchmark and the tools. Only
// platform/ knows which.
//
// Callers: app/ opens the machine at start-up; every screen loop presents, paces and polls.
#include <SDL.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

// Game screen size. Game coordinates are always in this space, whatever the window shows.
constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 240;

// The desktop's start, before anything else (app/main.cpp hands it argc and argv; the
// console's launcher passes none): answers --help and --version, takes the window options,
// and changes to the folder the game runs in, a build's or the player's own (game_folder.h).
// Ends the process for --help and --version (status 0), a misused command line (usage on
// stderr, status 2) and a folder it cannot prepare (a message on stderr, status 1).
void startFromCommandLine(int argc, char** argv);

// A replay the player asked for on the desktop's command line: played instead of the menus
// (Verify headless and as fast as it goes, Watch in the window), or the file the next game
// is recorded to. None where there is no command line.
struct ReplayRequest {
    enum Kind { None, Verify, Watch, Record } kind = None;
    std::string file;  // absolute once startFromCommandLine has run
};
extern ReplayRequest replayRequest;

// The game's version, such as "1.0.0".
const char* gameVersion();

// The desktop's timedemo, for --verify: runs `program` on a machine without a window or
// sound, unpaced, on virtual time, its input the replay's alone; returns when the program
// leaves (exitToLauncher ends the run, not the process).
void runUnpaced(void (*program)());
// For --replay: runs `program` as ever, in the window and paced, but returns when the
// program leaves, so that the watcher is told the verdict.
void runToItsEnd(void (*program)());

// SDL with timer, video and joystick, and audio when the machine has it. No display is
// fatal: a message on stderr and exit status 1, because nothing can be shown. On the
// desktop the video driver is X unless the player sets SDL_VIDEODRIVER: no X display
// (DISPLAY unset, or naming one that cannot be opened) is no display.
void initSystem();
// True when SDL's audio subsystem came up; without it the game runs silent.
bool audioSystemReady();

// The console's 320 x 240, 16-bit screen surface (RGB 565). Opened once; the same surface
// is returned on every call. On a desktop it is shown in a window scaled by a whole factor.
SDL_Surface* openScreen();
// Frees the screen and forgets the window, before SDL_Quit frees the window's surface: the
// harness starts the game again in the same process, and nothing may point into the old one.
void closeScreen();
// SDL_DisplayFormat for the game screen: a copy of `picture` in the screen's pixel format.
// The caller owns the result. Returns nullptr if the conversion fails.
SDL_Surface* toScreenFormat(SDL_Surface* picture);
// Shows the screen as it is now drawn (the console's SDL_Flip). Also takes the window's
// events, so a close request counts while the game draws without reading its buttons.
void presentFrame();

// Joystick 0: the console's buttons. On a desktop the keyboard and the first gamepad.
void openJoystick();
// SDL_PollEvent as the console delivers it: button events of joystick 0 (0..18) and
// SDL_QUIT. Everything else is handled here and never reaches the game.
int pollEvent(SDL_Event* event);
// Called by waits that poll for a button without drawing frames, each time they find the
// queue empty; lets the desktop sleep a little and the harness move its script on.
void idleWait();

// The FrameClock: holds every screen to 30 frames per second.
void initFrameClock();
void waitFrame();

// SDL_Delay; the window's events are taken during it, a frame at a time.
void delay(Uint32 ms);
// time(NULL) and the whole seconds of gettimeofday.
std::time_t wallClock();

// The one-second game clock: `tick` runs once every 1000 ms from the start until stopped,
// on SDL's timer thread on the console (so it may only touch atomics), on the main thread
// at frame boundaries under the harness. Starting again restarts the period.
using TickFunction = void (*)();
void startSecondTicker(TickFunction tick);
void stopSecondTicker();
// The main thread's reading of what the ticks change (the game clock's time left): `read`
// runs at a moment when no tick is landing, and its value is returned. A tick belongs to the
// frame and the point where the game saw it: a recording logs here the ticks landed since
// its last reading, and a playback delivers here, just before `read`, the ticks its log holds
// for this reading (the ticker's function runs once for each).
int readWithTicks(int (*read)());

// Where the launcher lives, and the process's end once the game has shut its libraries:
// change to the launcher's folder and replace the process with it; when there is no
// launcher (a desktop), end with status 0. Under the harness it ends the scripted run.
[[noreturn]] void exitToLauncher();

// What leaves the program when the player insists (a second close request of the window,
// taken at the next poll, presented frame or moment of a delay, so within a frame whatever
// is on the screen); app/ registers leaveProgram here at start-up.
void setLeaveHandler(void (*leave)());
// Leaves the program the game's way from wherever it is (the failure screen): runs the
// registered handler, which shuts the game down and ends with exitToLauncher; without one,
// exitToLauncher at once.
[[noreturn]] void quit();

// What the game has on the screen, for whoever watches the machine: the test harness
// reads it; the desktop keeps it and nothing reads it. The game notes a screen as it
// begins and again as it takes over after another has returned into it, and the menu
// loops their depth as they begin and end; the game never reads it back.
enum class Screen {
    Starting,    // start-up, before the intro
    Intro,       // the intro and its title
    Menu,        // a menu loop on the screen, taking input
    Changing,    // between screens: a wipe, or what a menu entry starts before it shows
    Game,        // a game's frames (its boxes and shots included)
    Results,     // a game's results, its final board, the credits and the way back
    LevelGrid,   // the challenge level grid
    Tutorial,    // the tutorial
    HighScores,  // the high-score screen
};
struct ScreenRecord {
    Screen screen = Screen::Starting;
    int menuDepth = 0;  // menu loops running: 1 for the menus, 2 while the pause menu is up
};
void noteScreen(Screen screen);
void noteMenuDepth(int depth);
ScreenRecord screenRecord();

// Audio seam: the mixer calls of audio/ report what they started, so tests can see which
// track and which sound began at which frame.
enum class AudioCue { Track, ShotSound };
void noteAudio(AudioCue cue, int index);

}  // namespace platform
