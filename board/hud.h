#pragma once
// The side panel of a game (x 240..319): the mode's key figures, the next quop and the
// game's statistics. Panels only read state; a mode installs one of them as its panel
// (PlayState::panel).

void drawStandardHud();     // free play, challenges
void drawNoMissHud();       // no-miss: the no-miss record as the high score
void drawTimerHud();        // both timer modes
void drawMultiPlayerHud();  // the player to shoot, turns left, every player's score
