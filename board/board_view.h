#pragma once
// Drawing a game in progress. Drawing and animation are one step: drawing a cell also moves
// it towards its target and advances its explosion, so animation runs at the frame rate.
#include "board/board.h"

struct Point {
    int x, y;
};

// The whole play screen into the screen surface (not shown): background, stars, the quop
// in the shooter or in flight, the board, and the mode's side panel.
void drawPlayFrame();
// Moves and draws the 100 board cells.
void drawBoard();
// Draws currentQuop in the shooter, or moves and draws it along its flight.
void drawCurrentQuop();

// Moves a cell one step (quopSpeed pixels) towards its target, vertically then horizontally.
void moveCell(Cell& cell);
// The quop picture of the cell's kind, or its next explosion frame, at (x, y).
void drawCell(Cell& cell, int x, int y);
// Where currentQuop rests between shots.
Point shooterRestPosition(ShooterSide side, int index);
