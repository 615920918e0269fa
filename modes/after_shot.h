#pragma once
// The after-shot steps of the modes that need one (their rows, modes/game_modes.cpp, install
// them: PlayState::afterShot), and the relative timer's records.

// Relative timer: four fifths of the quops exploded, rounded up, in seconds; keeps the
// relative-timer score record, storing it at once (not in the tutorial's practice).
void grantTime();
// Multi-player: the turn passes to the next player; one turn fewer is left.
void nextPlayer();
// The end of a relative-timer game: a longer survival than ever is kept and stored.
void keepSurvivalRecord();
