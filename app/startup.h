#pragma once
// Start-up in its fixed order, the load-failure screen and the one way out.

// The whole program: start-up, the game, and the exit path. Never returns on the console.
void runProgram();

// Draws the splash into the screen, not shown: the Logo, the notice under it and
// "Loading...". Start-up shows it while loading; the intro fades it out.
void drawSplash();

// Draws the failure screen, waits for a button and leaves. Never returns.
[[noreturn]] void showLoadFailure();

// Shuts the mixer and SDL down and hands the console back to its launcher. Never returns.
[[noreturn]] void leaveProgram();
