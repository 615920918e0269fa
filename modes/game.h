#pragma once
// One game, from its set-up to its hand-back to the menus: a mode's own game, or a
// challenge level played in its mode. The set-up is the mode's row (modes/game_modes.h)
// and, for a level, the level's row (modes/challenge_levels.h); everything else is the same.
#include "board/board.h"
#include "gfx/screen_input.h"
#include "modes/game_modes.h"

// The game to play: the menus' entries, the level grid and a replay's playback all make one
// (modeGame, levelGame in modes/challenge_levels.h) and hand it to playGame.
struct GameSetup {
    GameMode mode;    // for a level, its row's mode
    int level = 0;    // 1..25: that challenge level; 0: the mode's own game
    GameRules rules;  // how it goes: the mode's own game, or the level's rules
};

// A mode's own game, as its menu entry plays it.
GameSetup modeGame(GameMode mode);

// Lays out the board, runs the game to its end and shows the results, and returns with the
// curtain closed behind them (EndedBehindCurtain). The pause menu's "Quit to Menu" abandons
// the game on the MainMenu, without results (ToMainMenu); a level's objective answered no
// plays nothing (Declined). The game's replay covers all of it, and the menus' wipe after
// the results too: whoever plays a game hands its end to the menus (menus/menu_loop.h,
// handBack), whose step after the hand-back ends the replay.
ScreenEnd playGame(const GameSetup& game);

// A menu's entry for a mode: its own game, ended as playGame ends it, for the menus to
// take over. playMode<FreePlay> and the like are the entries the menus' table binds.
ScreenEnd playMode(GameMode mode);
template <GameMode Mode>
ScreenEnd playMode() {
    return playMode(Mode);
}
