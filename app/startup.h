#pragma once
// Start-up in its fixed order and the one way out.

// The whole program: start-up, the intro and the menus (or the replay asked for), and the
// exit path. Never returns on the console.
void runProgram();

// Shuts the game down (a game's replay, the game clock, the mixer, SDL) and hands the
// console back to its launcher. Registered with the platform at start-up as the way out
// (platform::quit). Never returns.
[[noreturn]] void leaveProgram();
