#pragma once
// What every screen does alike with the console's buttons, so that a screen is a table of
// its own buttons plus calls into here:
//  - the stick: pressing up, down, left or right sets a held flag, releasing a direction
//    clears the flags it stood for (a diagonal clears both of its directions);
//  - the volume keys: a press sets a per-frame step, the release ends it on whatever screen
//    it comes (also one that ignores the keys), and each frame the step moves the volume
//    within the screen's limits;
//  - the repeat gate: held directions act on every second frame only.
//
// Owner: this module for repeatPhase, volumeDelta and the shared heldDirections, which
// every screen that does not keep flags of its own uses (the play loop, the prompts, the
// results, the tutorial); the menus and the level grid keep theirs.
#include "platform/buttons.h"

#include <SDL.h>

#include <array>
#include <climits>
#include <initializer_list>

// How a screen ended, as it returns it to its caller, who decides what follows. A screen
// hands over by returning; nothing is left in a flag for another screen's loop to read.
enum class ScreenEnd {
    None,      // nothing ended: a menu entry changed the menu or a setting, the menus go on
    // The screen ran its course and is still on show: the menus close the curtain over it
    // and open it on the menu that follows.
    Ended,
    // The screen ran its course and left the curtain closed (a game, behind its results):
    // the menus draw the menu that follows and open the curtain on it.
    EndedBehindCurtain,
    // The screen was left at once (a quit event on the high scores): the menu that follows
    // shows on the next frame, without the curtain.
    Dismissed,
    Declined,      // a challenge level's objective was answered no: nothing was played
    Resume,        // the pause menu closes: back into the paused game
    // The pause menu's "Quit to Menu": the game is abandoned for the MainMenu, which the pause
    // menu shows before it returns; the screens that ran the game pass it on.
    ToMainMenu,
    Quit,          // the console's quit event, where it ends the screen
    LeaveProgram,  // the player chose to leave: "Quit", or back on the MainMenu
};

struct HeldDirections {
    bool up = false, down = false, left = false, right = false;
};

// The directions held on the stick, for the screens that share them: a game's shooter
// moves by them, and a direction still held when the screen changes acts on the next one
// until it is released. newGameReset clears them at the start of every game.
extern HeldDirections heldDirections;
// Held directions act only on frames where this was 1: every second frame. Shared by the
// play loop, the menus, the level grid and the tutorial.
extern int repeatPhase;
// The volume step per frame while a volume key is held; 0 otherwise.
extern int volumeDelta;

// The repeat gate: on a frame where repeatPhase is 0 it becomes 1 and nothing moves;
// otherwise it becomes 0 and the held directions act (returns true).
bool repeatDue();

bool isDirection(int button);
// Sets the flag of a pressed up, down, left or right; a pressed diagonal sets nothing.
void pressDirection(HeldDirections& held, int button);
// Clears the flags a released direction stood for.
void releaseDirection(HeldDirections& held, int button);

// The volume keys' limits on a screen: the menus have no upper one.
constexpr int NoVolumeLimit = INT_MAX;
// Moves volume and spareVolume by `delta`, each 0 at the least and `limit` at the most,
// and gives the volume to the mixer. Whatever values the save file held, the step never
// overflows.
void moveVolume(int delta, int limit);
// A frame's volume step: moveVolume by volumeDelta; nothing while no key is held.
void stepVolume(int limit);

// A screen's buttons as data: what each button-down does (nullptr: nothing).
using ButtonAction = void (*)();
using ButtonTable = std::array<ButtonAction, Buttons::Count>;
struct ButtonRow {
    int button;
    ButtonAction action;
};
constexpr ButtonTable buttonTable(std::initializer_list<ButtonRow> rows) {
    ButtonTable table{};
    for (const ButtonRow& row : rows) table[row.button] = row.action;
    return table;
}

// How a screen takes its events. Every field may be left empty.
struct ScreenKeys {
    HeldDirections* held = nullptr;  // the flags the stick sets and clears
    bool pressSetsHeld = true;       // false: pressed directions are ordinary buttons
    int volumeStep = 0;  // VOL+ and VOL- set +/- this step; 0: their presses are ordinary buttons
    ButtonTable presses{};
    void (*otherPress)(int button) = nullptr;  // a button-down the table leaves empty
    void (*quit)() = nullptr;                  // the console's quit event
    bool (*done)() = nullptr;  // checked after each event: true leaves the rest queued
};

// Handles one event as the screen's keys say.
void handleScreenEvent(const SDL_Event& event, const ScreenKeys& keys);
// Handles every pending event in arrival order, until the queue is empty or keys.done()
// holds. Returns true when it stopped on done().
bool drainScreenEvents(const ScreenKeys& keys);
