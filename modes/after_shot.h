#pragma once
// The after-shot operations of the modes that need one (see afterShotHookTable).

// Relative timer: four fifths of the quops exploded, rounded up, in seconds; keeps the
// relative-timer score record.
void grantTime();
// Multi-player: the turn passes to the next player; one turn fewer is left.
void nextPlayer();
