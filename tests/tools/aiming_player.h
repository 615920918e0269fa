#pragma once
// The corpus's aiming player (tests/tools/record_corpus.cpp): where to fire next, chosen by
// thinking shots through on copies of the board with the game's own rule (board/shot.h,
// thinkShot). It tries every place of the shooter for the quop in it and, on each board that
// leaves, every place for the next quop; the best pairs are weighed by the best shot that
// could follow them, whatever quop comes third.
#include "board/board.h"

struct Aim {
    ShooterSide side = Top;
    int index = 1;  // 1..10
};

// What the player plays for.
struct AimGoal {
    enum Kind {
        Points,      // `target` more points (0: as many as can be)
        Quops,       // `target` more quops exploded (0: as many as can be)
        ShotPoints,  // `target` points in one shot
        SetSize,     // one set of `target` quops
        Sets,        // more than `target` sets in one shot
    } kind = Points;
    int target = 0;
    // A shot that explodes nothing ends the game (No-Miss).
    bool missEnds = false;
    // Quops are exploded first, as many as can be, until this many are left on the board:
    // room to push quops about before playing for a large set.
    int thinTo = 0;
};

// The aim for the quop in the shooter, `current`, knowing the `next` one. `missesInARow` is
// what the next miss costs.
Aim chooseAim(const Board& board, int current, int next, int missesInARow, const AimGoal& goal);

// The stick button that brings the shooter nearer `aim` (along its side, or round to the
// aim's side), or -1 when it is there.
int keyTowards(const Aim& aim);
