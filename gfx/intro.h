#pragma once
// The intro: the splash fades into an orange flash and a full-screen picture, the title is
// put together from the two TitleHalves and the letters "QU" and "PZ", the music starts, the
// title waits behind a blinking "Press B", and the curtain closes over it and opens on the
// first screen of the game (the MainMenu). On the way the title is painted into the CurtainHalves, so every later wipe
// shows it (until the menus load a picture set again).
//
// Called once by app/startup.cpp after everything is loaded and before the menu loop.
#include <SDL.h>

// Runs the whole intro; returns with the first screen drawn and shown, and the music
// playing. `drawFirstScreen` draws that screen, not shown, for each frame of the opening.
void playIntro(void (*drawFirstScreen)());

// One frame of the intro's fades over a full-screen picture, drawn but not shown: black,
// the picture whole at (0, 0) (nothing when there is none), then `veil` blended over the
// whole screen at `strength`. The benchmark draws the same frame.
void drawPictureFade(SDL_Surface* picture, Uint32 veil, int strength);

// Where the two title pictures are while the second drops in, pushes the first down and
// the first sinks out of sight. The places start from the pictures' sizes: the first
// centred, the second just above the screen, centred across.
struct TitlePlaces {
    int x1 = 0, y1 = 0;  // the first picture's top-left corner
    int x2 = 0, y2 = 0;  // the second's
    int secondHeight = 0;
};
TitlePlaces startingTitlePlaces(int firstWidth, int firstHeight, int secondWidth, int secondHeight);

// The three motions, 4 pixels a frame each: the second picture drops until its bottom edge
// meets the first's top; both move down until the second is centred; the first sinks
// alone until it is below y 199.
enum class TitleMotion { Drop, Push, Sink };
// Moves the pictures one frame on; false, and nothing moved, once the motion is over.
bool moveTitle(TitlePlaces& places, TitleMotion motion);
