#pragma once
// The two screens shown before the game can run: the splash while start-up loads (the
// intro then fades it out), and the failure screen when something the game needs is
// missing or damaged.

// Draws the splash into the screen, not shown: the Logo, the notice under it and
// "Loading...".
void drawSplash();

// Draws the failure screen, waits for a button and leaves the program the game's way
// (platform::quit). Called at start-up, and by the options when a picture set cannot be
// loaded.
[[noreturn]] void showLoadFailure();
