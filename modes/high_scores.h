#pragma once
// The high-score screen: the eight records, drawn like menu entries under the "High Scores"
// title; SELECT erases them (without storing: the next write of the save file does), any
// action button leaves through the curtain (Ended), a quit event at once (Dismissed).
#include "gfx/screen_input.h"

ScreenEnd showHighScores();
