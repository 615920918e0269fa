/*
 * Checks that a reset rebuilds the whole starting state over leftovers from an earlier game, and
 * that the next quop is drawn by the counts in playState, which the draw tests overwrite directly
 * without touching the board.
 */
#include "board/board.h"
#include "board/shot.h"
#include "gfx/screen_input.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {


TEST(Board, NewGameResetLaysOutTheStandardBoard) {
    playState.scores.fill(7);
    playState.shooterSide = Left;
    playState.shooterIndex = 6;
    playState.currentPlayer = 3;
    heldDirections.right = true;
    newGameReset();

    // Index 0 counts empty cells, so the six kinds sum to all 100 cells.
    EXPECT_EQ(playState.boardCounts, (std::array<int, 7>{0, 24, 18, 14, 10, 21, 13}));
    EXPECT_EQ(playState.shooterSide, Top);
    EXPECT_EQ(playState.shooterIndex, 1);
    EXPECT_EQ(playState.scores, (std::array<int32_t, 7>{}));
    EXPECT_EQ(playState.currentPlayer, 3) << "a single-player game keeps whatever slot it finds";
    EXPECT_FALSE(heldDirections.right);

    EXPECT_EQ(board[0][0].x, 40);
    EXPECT_EQ(board[0][0].y, 40);
    // Cells are 16 pixels apart: 40 + 9 * 16 = 184.
    EXPECT_EQ(board[9][9].x, 184);
    EXPECT_EQ(board[9][9].y, 184);
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 10; ++y) {
            const Cell& c = board[x][y];
            // The layout is stored row by row while board is indexed column first: x 3, y 2 is
            // entry 23.
            EXPECT_EQ(c.kind, StandardLayout[y * 10 + x]);
            EXPECT_EQ(c.targetX, c.x);
            EXPECT_EQ(c.targetY, c.y);
            GroupList group;
            collectGroup(board, x, y, group);
            EXPECT_EQ(group.length > 0, c.kind != 0) << x << "," << y;
            EXPECT_LT(group.length, 3) << "three touching at " << x << "," << y;
        }
    }
}

TEST(Board, NextQuopComesFromTheKindsCountedOnTheBoard) {
    newGameReset();
    std::srand(1);
    // Only kind 4 has a count, so any other result ignored the counts.
    playState.boardCounts = {0, 0, 0, 0, 3, 0, 0};
    for (int i = 0; i < 200; ++i) {
        drawNextQuop();
        ASSERT_EQ(playState.nextQuop.kind, 4);
    }
}

TEST(Board, NextQuopOnAnEmptyBoardStillEnds) {
    // With no kind to pick from, the draw must still return a kind from 1 to 6.
    playState.boardCounts = {100, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 50; ++i) {
        drawNextQuop();
        ASSERT_GE(playState.nextQuop.kind, 1);
        ASSERT_LE(playState.nextQuop.kind, 6);
    }
}

}  // namespace
