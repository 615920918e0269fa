#pragma once
// The rule of the game: a fired quop flies into the line the shooter faces, pushes its
// quops one cell up to the first gap (or shoots the far quop off when there is none), and
// every group of three or more same-kind quops through the line explodes and scores.
#include "board/board.h"

#include <array>

// Plays a whole shot with its own frames; on return currentQuop holds the former next quop,
// nextQuop a new kind, and shotReady is true. (During a game the shot goes through the
// play loop, which then lets the replay check it: modes/play_loop.h.)
void fireShot();

// The group search, scoring, records, the mode's after-shot step and the goal check for one
// line, once its quops are placed.
enum class LineKind { Column, Row };
void resolveGroups(LineKind kind, int line);

// Board positions (column, row) of a group; at most ten are listed.
struct GroupList {
    struct Position {
        int column, row;
    };
    std::array<Position, 10> cells{};
    int length = 0;
};
// Collects the same-kind quops connected to (column, row), deepest first, the starting
// cell last. A group of more than ten lists ten: later cells overwrite the tenth entry.
// On the game's board, or on any other (a copy a player thinks on).
void collectGroup(const Board& cells, int column, int row, GroupList& list);

// A shot thought through on a copy of a board, as fireShot plays it on the game's, without
// frames, sound, counters or scores: the quop of `kind` fired from `side` at `shooterIndex`
// lands and pushes its line, and every group of three or more through the line explodes,
// leaving `cells` as the shot would leave the board. Returns its groups, quops and score
// (no groups: nothing exploded, or the line was empty and the quop crossed the board).
ShotSummary thinkShot(Board& cells, ShooterSide side, int shooterIndex, int kind);

// Points of one shot: the sum of 2n - 3 over its groups, times the number of groups.
int shotScore(const ShotSummary& shot);
