#pragma once
// The game modes: what each one sets up, runs after every shot, tests after every frame and
// reports at its end, as one row of data per mode; and the five start operations that the
// menus run. A challenge level (modes/challenge.h) plays in one of these modes and takes
// its panel and after-shot operation from the mode's row, with an objective and tests of
// its own.
//
// Owner: this module for the rows, which are constant. A game in play lives in PlayState
// (board/board.h).
#include "board/board.h"

using ModeStep = void (*)();

struct ModeRow {
    GameMode mode;
    int clockSeconds;       // the game clock's start; 0: the mode has no clock
    bool countsSurvival;    // survivalTime starts with the clock and grows with every grant
    int stars;              // the Starfield's population during the game
    const char* objective;  // what SELECT shows
    ModeStep panel;         // the side panel (hudPanelTable)
    ModeStep afterShot;     // after every resolved shot (afterShotHookTable); nullptr: nothing
    ModeStep endTest;       // after every frame; may set endFlag. nullptr: no end of its own
    int (*resultCode)();    // the results' headline, from the way the game ended
    GameMode modeAfter;     // what `mode` holds once the results are over
    // Extras, in the order a game meets them; nullptr: nothing.
    ModeStep beforeReset;   // before the board is laid out
    ModeStep afterCurtain;  // once the curtain has opened on the fresh board
    ModeStep atStart;       // after the clock has started, before the first frame
    ModeStep atEnd;         // right after the last frame
    ModeStep afterResults;  // once the results are over
};

extern const ModeRow modeRows[GameModeCount];

// The menus' entries: each sets up its mode, plays until the mode's end (or a quit event),
// shows the results and hands back to the menu loop on the MainMenu. "Quit to Menu" in
// the pause menu ends the game at once, without results.
void startFreePlay();
void startFixedTimer();
void startRelativeTimer();
void startNoMiss();
void startMultiPlayer();
