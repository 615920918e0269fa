/*
 * Paints one frame of play and moves the animation on by one step in the same pass. drawPlayFrame
 * works from back to front, so the board covers the current quop and the side panel comes last.
 * The shot code repeats it until the flying quop arrives, so an extra call also speeds up the
 * motion.
 */
#include "board/board_view.h"

#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/starfield.h"
#include "save/save_file.h"

void moveCell(Cell& cell) {
    const int step = settings.quopSpeed;
    // No clamping: every distance a quop travels is a multiple of the step.
    if (cell.targetY > cell.y) cell.y += step;
    else if (cell.targetY < cell.y) cell.y -= step;
    if (cell.targetX > cell.x) cell.x += step;
    else if (cell.targetX < cell.x) cell.x -= step;
}

void drawCell(Cell& cell, int x, int y) {
    if (cell.kind != 0) {
        drawPicture(pictures.quops[cell.kind - 1], x, y);
    } else if (!cell.explosionDone) {
        // Frames 0 to 11 take twelve calls; the thirteenth draws nothing, rewinds the counter and
        // ends the explosion.
        if (cell.explosionFrame > 11) {
            cell.explosionFrame = 0;
            cell.explosionDone = true;
        } else {
            drawPicture(pictures.explosionFrames[cell.explosionFrame], x, y);
            cell.explosionFrame += 1;
        }
    }
}

Point shooterRestPosition(ShooterSide side, int index) {
    // index counts from 1: 1 gives 16 + 24 = 40, 10 gives 184.
    const int lane = 16 * index + 24;
    switch (side) {
        case Top: return {lane, 5};
        case Right: return {219, lane};
        case Bottom: return {lane, 219};
        case Left: return {5, lane};
    }
    return {lane, 5};
}

void drawBoard() {
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x) {
            Cell& cell = board[x][y];
            moveCell(cell);
            drawCell(cell, cell.x, cell.y);
        }
    }
}

void drawCurrentQuop() {
    Cell& quop = playState.currentQuop;
    if (playState.shotReady) {
        // The cell's own x and y are left alone here; fireShot sets them at launch.
        const Point rest = shooterRestPosition(playState.shooterSide, playState.shooterIndex);
        drawCell(quop, rest.x, rest.y);
    } else {
        moveCell(quop);
        drawCell(quop, quop.x, quop.y);
    }
}

void drawPlayFrame() {
    fillScreen(palette[0].dark);
    stepStarfield();
    drawCurrentQuop();
    drawBoard();
    if (playState.panel) playState.panel();
}
