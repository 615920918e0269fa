#pragma once
// What the tests share: a working folder of their own with the built data in it, and a
// few readers of the program's state.
#include "platform/buttons.h"
#include "platform/headless.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// A fresh folder with data/ holding links to every built data file and a copy of the first
// save file an install gets (the program writes it). The process works in it until the
// object goes.
class GameFolder {
public:
    // `without` names data files (e.g. "2.png", "1.ogg") that are left out.
    explicit GameFolder(const std::vector<std::string>& without = {});
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    std::string path() const { return folder; }
    // Replaces data/2.png with the given text.
    void writeSaveFile(const std::string& text) const;
    std::string readSaveFile() const;

private:
    std::string folder;
    std::string previous;
};

// Frees every picture and font the program loaded, as a fresh process would start: a
// failure screen draws whatever Logo it finds, and text draws whenever a font is open.
void forgetAssets();

// The program as the executable runs it.
headless::Result runGame(headless::Script& script);

// The step of the title's first frame, when the music starts: the splash (its 3 s wait is
// virtual, and so is the intro's hold on its picture), then the intro's fades, the title
// pictures' fall and the flash, as long as picture set 1 in data/ makes them.
int titleStep();

// Presses B at the start, as a player who knows the intro does: the press waits in the
// queue until the title comes up, and the curtain closes on it at once.
void skipIntro(headless::Script& script);

// The step of the first frame of the menu loop, on the MainMenu, when the script skips the
// intro: the title's first frame gives way to the curtain closing and opening.
int firstMenuStep();

// A player for scripts that react to the game: a plan of steps, each waiting until its
// condition holds on the game's state (checked after every frame and every idle poll)
// and then acting with buttons, as someone watching the screen would.
class Player {
public:
    using Condition = std::function<bool()>;
    using Action = std::function<void()>;

    // Runs `act` once `ready` holds (at the earliest at the step after the previous one).
    Player& then(Condition ready, Action act);
    // Presses now and releases `frames` steps later: two frames move a held selection once.
    void tap(int button, int frames = 2);
    void press(int button);
    void release(int button);
    // Hands the player's callbacks to the script; `onStep` (optional) runs first each step.
    // A player of the whole program skips the intro (skipIntro), as one who knows it does.
    void attach(headless::Script& script, std::function<void(int step, bool idle)> onStep = {},
                bool pastIntro = true);

    bool idle() const { return idleNow; }  // the current step is a wait without frames
    bool done() const { return plan.empty(); }
    int step() const { return stepNow; }

    // Common plans. Chooses entry `entry` of menu `menu` (holding down until it is selected,
    // then A), once the menu is up in the loop that started the program.
    Player& choose(int menu, int entry);

private:
    void onStep(int step, bool idle);
    std::deque<std::pair<Condition, Action>> plan;
    std::vector<std::pair<int, int>> releases;  // (step, button)
    std::function<void(int, bool)> extra;
    bool idleNow = false;
    int stepNow = 0;
};

// Where the program is, as the screen record the game keeps with the platform says
// (platform::screenRecord): how many menu loops run (1 for the menus, 2 while the pause
// menu is up); whether a menu loop is on the screen taking input (not running what an
// entry started: a wipe, a game, another screen); whether a game's loop runs, its pause
// menu included.
int menuLoopDepth();
bool menuShowing();
bool gameInPlay();
// A menu of the loop that started the program, on the screen and taking input; a game in
// play (not paused); the pause menu.
bool onMenu(int menu);
bool inGame();
bool inPause();

// A copy of the screen as it is drawn now.
headless::SurfacePtr copyOfScreen();

// Pixels of `frame` where the curtain's halves should be and are not, with the halves
// `offset` pixels from closed (0 closed, -160 out of sight): the left half over columns
// 0 .. offset + 159, the right one over 160 - offset .. 319.
int offTheCurtain(SDL_Surface* frame, int offset);

// The wipes' frames: a curtain closes 20 pixels a frame (-160, -140 .. 0), and opens 15 a
// frame (0, -15 .. -150) over what it reveals.
std::vector<int> closingOffsets();
std::vector<int> openingOffsets();
// Whether `frame` shows `text` in the body face, in white, with its top-left corner within
// a few pixels of (x, y); x < 0 means centred on the screen.
bool showsBodyText(SDL_Surface* frame, const char* text, int x, int y);
// The same in the large face of the menus, and in the small face of the side panels.
bool showsLargeText(SDL_Surface* frame, const char* text, int x, int y);
bool showsSmallText(SDL_Surface* frame, const char* text, int x, int y);
// The same in the title face and in `colour`, where lines drawn over the text may cover a
// little of it.
bool showsTitleText(SDL_Surface* frame, const char* text, int x, int y, const headless::Rgb& colour);
// Whether `frame` shows `number` in the body face, in white, with its right edge at `right`.
bool showsBodyNumber(SDL_Surface* frame, int number, int right, int y);

// For a test that sets by hand what a game hands to the next (the mode, the players, the
// turns): puts them back as a fresh program has them (free play, one player, no turns) when
// the test ends, however it ends, so that a later test's game does not start as the sequel
// of a multi-player game no one played.
struct HandOverRestored {
    HandOverRestored() = default;
    HandOverRestored(const HandOverRestored&) = delete;
    HandOverRestored& operator=(const HandOverRestored&) = delete;
    ~HandOverRestored();
};

// Lays kinds on the board in play without touching the game's state: rows of ten, '.' empty.
void layKinds(const std::vector<std::string>& rows);

// Plans the way from the MainMenu into a game of `mode` (not Challenge), past the first
// player's box of a multi-player game.
void planStart(Player& player, int mode);

// The challenge level grid is on the screen, taking input.
bool onGrid(const Player& player);
// From the MainMenu into the level grid.
void planGrid(Player& player);
// Holds down, then right, until the grid's cursor is on `level`; then taps `button`.
void planCursorTo(Player& player, int level, int button = Buttons::A);

// A test of the whole program: a folder of its own, a player and a script; nothing the
// program loaded is left before or after.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { forgetAssets(); }
    void TearDown() override { forgetAssets(); }
    GameFolder folder;
    Player player;
    headless::Script script;
};
