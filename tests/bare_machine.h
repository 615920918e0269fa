#pragma once
// Game code on a machine without data files: headless SDL, the screen, the Palette and the
// frame clock, and nothing loaded. Pictures and text then draw nothing, but every rule,
// every frame and every animation runs as in the game.
#include "board/board.h"
#include "platform/headless.h"

#include <functional>
#include <string>
#include <vector>

headless::Result runOnBareMachine(const headless::Script& script, const std::function<void()>& body);

// A fresh game's state (FreePlay, quop speed 4, standard layout, shooter home) with the
// given board: ten strings of ten characters, row 0 first, '.' for an empty cell.
void layBoard(const std::vector<std::string>& rows);

// The board as such strings, to compare with an expected layout.
std::vector<std::string> boardRows();
