#pragma once
// The side panel of a game (x 240..319): the mode's key figures, the next quop and the
// game's statistics. Panels only read state.
#include "board/board.h"

#include <array>

using HudPanel = void (*)();

void drawStandardHud();     // free play, challenges
void drawNoMissHud();       // no-miss: the no-miss record as the high score
void drawTimerHud();        // both timer modes
void drawMultiPlayerHud();  // the player to shoot, turns left, every player's score

// The panel of each mode, from the modes' rows (modes/game_modes.cpp).
extern const std::array<HudPanel, GameModeCount> hudPanelTable;
