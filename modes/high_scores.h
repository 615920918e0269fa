#pragma once
// The high-score screen: the eight records, drawn like menu entries under the "High Scores"
// title; SELECT erases them (without storing: the next write of the save file does), any
// action button goes back to the MainMenu, and so does a quit event, without the curtain
// (Ended).
#include "gfx/screen_input.h"

ScreenEnd showHighScores();
