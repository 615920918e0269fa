/*
 * Holds the one board and play state, deals a fresh game and picks the next quop. The pick relies
 * on boardCounts, which a reset tallies while dealing and a recount rebuilds from the cells, so
 * the counts must be current before it. A reset leaves the current and next quops alone.
 */
#include "board/board.h"

#include "gfx/screen_input.h"
#include "gfx/starfield.h"

#include <cstdlib>

Board board;
PlayState playState;

// clang-format off
const std::array<uint8_t, 100> StandardLayout = {
    1, 6, 3, 5, 1, 4, 2, 1, 4, 5,
    5, 1, 5, 1, 4, 1, 3, 5, 1, 6,
    4, 2, 3, 6, 1, 3, 1, 4, 5, 1,
    2, 4, 2, 1, 6, 1, 3, 2, 1, 3,
    3, 6, 5, 2, 6, 5, 2, 1, 5, 2,
    5, 1, 3, 4, 2, 1, 6, 2, 1, 2,
    6, 2, 5, 6, 5, 2, 5, 5, 2, 4,
    6, 1, 3, 5, 2, 5, 1, 2, 5, 1,
    5, 3, 6, 4, 3, 6, 5, 1, 2, 3,
    4, 2, 1, 3, 5, 1, 3, 6, 5, 1,
};
// clang-format on

void newGameReset() {
    setStarView(GameStarView);
    PlayState& p = playState;
    heldDirections = HeldDirections{};
    p.consecutiveMisses = 0;
    p.shots = 0;
    p.quopsExploded = 0;
    p.newHighScore = 0;
    p.quopsExplodedByKind.fill(0);
    p.scores.fill(0);
    p.boardCounts.fill(0);
    p.shooterSide = Top;
    p.shooterIndex = 1;
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x) {
            // The layout is row-major but the board is indexed column first: x = 2, y = 1 reads
            // entry 12, a 5, into board[2][1].
            int kind = StandardLayout[y * 10 + x];
            p.boardCounts[kind] += 1;
            Cell& c = board[x][y];
            c.kind = kind;
            c.explosionDone = false;
            // Position and target start equal, so no quop slides on the first frame.
            c.x = c.targetX = restPosition(x);
            c.y = c.targetY = restPosition(y);
        }
    }
}

void countBoard() {
    playState.boardCounts.fill(0);
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y) playState.boardCounts[board[x][y].kind] += 1;
}

void drawNextQuop() {
    const auto& counts = playState.boardCounts;
    bool anyOnBoard = false;
    for (int k = 1; k <= 6; ++k) anyOnBoard = anyOnBoard || counts[k] > 0;
    int kind;
    // Rejected kinds are drawn again, so each kind left is equally likely however many cells it
    // has.
    do {
        kind = std::rand() % 6 + 1;
        // An empty board has no kind left to choose from: any kind will do, and the
        // draw must still end.
    } while (anyOnBoard && counts[kind] == 0);
    playState.nextQuop.kind = kind;
}
