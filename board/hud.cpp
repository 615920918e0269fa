/*
 * Paints the side panel over the right edge of the play frame, with one entry point per kind of
 * panel. Each starts with the background, which would cover anything drawn before it, then adds
 * two figure blocks, the next quop and a lower block of up to six rows. drawPlayFrame calls the
 * installed panel on every frame, so the figures follow the game state without any update call.
 */
#include "board/hud.h"

#include "board/board.h"
#include "board/board_view.h"
#include "board/game_clock.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "save/save_file.h"


namespace {

constexpr int PanelLeft = 240;
constexpr Uint8 BoxAlpha = 175;

void box(int x1, int y1, int x2, int y2, int r = 255, int g = 255, int b = 255) {
    outlineRect(screen, x1, y1, x2, y2, r, g, b, BoxAlpha);
}
void label(const char* text, int x, int y) { drawSmallText(screen, text, x, y, 255, 255, 255); }
void figure(int value, int x, int y) { drawSmallNumber(screen, value, x, y, 255, 255, 255); }

void background() { blitRegion(pictures.panel, screen, 0, 0, PanelLeft, 0, 80, 240); }

// Top block A: a labelled figure; its box may be coloured (the timer's warning).
void blockA(const char* text, int value, Uint8 r = 255, Uint8 g = 255, Uint8 b = 255) {
    label(text, 246, 6);
    box(245, 20, 315, 34, r, g, b);
    figure(value, 246, 22);
}

void blockB(const char* text, int value) {
    label(text, 246, 36);
    box(245, 50, 315, 64);
    figure(value, 246, 52);
}

void nextQuop() {
    label("Next:", 246, 64);
    // No moveCell here: the picture stays at this spot whatever coordinates the cell holds.
    drawCell(playState.nextQuop, 272, 78);
}

void rowBox(int r, int value) {
    // Rows are 19 pixels apart: row 0 spans y 123 to 137, row 5 spans 218 to 232, inside the frame
    // ending at 236.
    box(285, 123 + 19 * r, 313, 137 + 19 * r);
    figure(value, 286, 124 + 19 * r);
}

void statistics() {
    box(245, 100, 315, 236);
    label("Quopz:", 246, 103);
    box(285, 103, 313, 117);
    figure(playState.quopsExploded, 286, 104);
    // Row r shows kind r + 1, in the pictures and the counts alike.
    for (int r = 0; r < 6; ++r) {
        drawPicture(pictures.quops[r], 256, 122 + 19 * r);
        rowBox(r, playState.quopsExplodedByKind[r]);
    }
}

int currentScore() { return playState.scores[playState.currentPlayer]; }

// Free play and challenges, and no-miss games with their own record.
void standardPanel(int highScore) {
    background();
    blockA("High Score:", highScore);
    blockB("Score:", currentScore());
    nextQuop();
    statistics();
}

}  // namespace

void drawStandardHud() { standardPanel(records.overallHighScore); }

void drawNoMissHud() { standardPanel(records.noMissHighScore); }

void drawTimerHud() {
    background();
    // Read once, so the box colour and the figure agree.
    const int seconds = timeLeftSeen();
    // The box flashes red on every other second of the last eight.
    const bool warn = seconds == 0 || seconds == 2 || seconds == 4 || seconds == 6 || seconds == 8;
    if (warn)
        blockA("Time Left:", seconds, 255, 0, 0);
    else
        blockA("Time Left:", seconds);
    blockB("Score:", currentScore());
    nextQuop();
    statistics();
}

void drawMultiPlayerHud() {
    background();
    blockA("Player:", playState.currentPlayer);
    blockB("Turns Left:", playState.turnsLeft);
    nextQuop();
    box(245, 100, 315, 236);
    label("Scores:", 248, 103);
    // Scores are indexed from player 1, rows from 0. A seventh row would start at y 237, below the
    // frame.
    for (int p = 1; p <= playState.playerCount && p <= 6; ++p) {
        figure(p, 256, 122 + 19 * (p - 1));
        rowBox(p - 1, playState.scores[p]);
    }
}
