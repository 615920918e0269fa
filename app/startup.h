#pragma once
// Start-up in its fixed order and the one way out.

// The whole program: start-up, the intro and the menus (or the replay asked for), and the
// exit path. Never returns on the console.
void runProgram();

// Fills the game's menus, their entries starting the game's screens (needs the FontSet
// open: centred entries are measured). Start-up runs it.
void buildGameMenus();

// Shuts the game down (a game's replay, the game clock, the mixer, SDL) and hands the
// console back to its launcher. Registered with the platform at start-up as the way out
// (platform::quit). Never returns.
[[noreturn]] void leaveProgram();
