#include "modes/challenge.h"

#include "board/board.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/screen_input.h"
#include "gfx/starfield.h"
#include "menus/curtain.h"
#include "menus/menu_loop.h"
#include "modes/challenge_levels.h"
#include "modes/game.h"
#include "platform/platform.h"
#include "save/save_file.h"

namespace {

struct Cursor {
    // Both run from 0 to 4.
    int row = 0, column = 0;
};
Cursor cursor;
HeldDirections gridHeld;  // the grid's own flags, not the game's
// What this frame's buttons decided: a level to play, and whether the grid is to end, back
// on the SinglePlayerMenu (Ended) or out of the program (Quit); the last one pressed counts.
bool levelChosen = false;
ScreenEnd leaving = ScreenEnd::None;

// Row 2, column 3 is level 5 * 2 + 3 + 1 = 14.
int levelUnderCursor() { return 5 * cursor.row + cursor.column + 1; }

// One level from its prompt to its results.
ScreenEnd playChallengeLevel(int number) { return playGame(levelGame(number)); }

void drawGrid() {
    fillScreen(palette[0].dark);
    stepStarfield();
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            const int n = 5 * r + c + 1;
            // Cells are 40 pixels wide and high, 45 apart: level 7, at row 1 and column 1, spans x
            // 95 to 135 and y 55 to 95.
            const int x1 = 50 + 45 * c, y1 = 10 + 45 * r, x2 = 90 + 45 * c, y2 = 50 + 45 * r;
            if (n == levelUnderCursor())
                outlineRect(screen, x1, y1, x2, y2, 255, 255, 255, 255);
            // A level that is neither Completed nor Locked gets no tint.
            const int state = levelState(n);
            if (state == Completed) blendRect(screen, x1, y1, x2, y2, palette[3].bright, 150);
            else if (state == Locked) blendRect(screen, x1, y1, x2, y2, palette[6].bright, 150);
            // Numbers of two digits start 4 pixels further left to sit centred in the cell.
            drawLargeNumber(screen, n, (n <= 9 ? 65 : 61) + 45 * c, 20 + 45 * r, 255, 255, 255);
            outlineRect(screen, x1 + 2, y1 + 2, x2 - 2, y2 - 2, 255, 255, 255, 200);
        }
    }
}

void chooseLevel() { levelChosen = true; }

const ScreenKeys gridKeys = {
    &gridHeld,
    true,
    2,
    buttonTable({
        {Buttons::A, chooseLevel},
        {Buttons::B, chooseLevel},
        {Buttons::Click, chooseLevel},
        {Buttons::X, [] { leaving = ScreenEnd::Ended; }},
        {Buttons::Y, [] { leaving = ScreenEnd::Ended; }},
    }),
    nullptr,
    [] { leaving = ScreenEnd::Quit; },
    // The chosen level runs at once; what is still queued is its prompt's to answer.
    [] { return levelChosen; },
};

// Up wins over down and left over right when both are held, but a row and a column step can happen
// together.
void moveCursor() {
    if (gridHeld.up) cursor.row -= 1;
    else if (gridHeld.down) cursor.row += 1;
    if (gridHeld.left) cursor.column -= 1;
    else if (gridHeld.right) cursor.column += 1;
    // Adding 5 keeps the remainder from going negative, so the cursor wraps: -1 becomes 4 and 5
    // becomes 0.
    cursor.row = (cursor.row + 5) % 5;
    cursor.column = (cursor.column + 5) % 5;
}

void enterGrid() {
    closeCurtain();
    platform::noteScreen(platform::Screen::LevelGrid);
    cursor = Cursor{};
    gridHeld = HeldDirections{};
    drawGrid();
    openCurtain();
    leaving = ScreenEnd::None;
}

}  // namespace

int gridCursorLevel() { return levelUnderCursor(); }

ScreenEnd showLevelGrid() {
    enterGrid();
    for (;;) {
        drawGrid();
        finishFrame();
        levelChosen = false;
        drainScreenEvents(gridKeys);
        if (levelChosen && levelState(levelUnderCursor()) != Locked) {
            const ScreenEnd level = playChallengeLevel(levelUnderCursor());
            // Abandoned through "Quit to Menu": the MainMenu is on the screen.
            if (level == ScreenEnd::ToMainMenu) return level;
            // The level's set-up began a game: what was pressed on the grid before it is gone.
            leaving = ScreenEnd::None;
            if (level != ScreenEnd::Declined) {
                // The menus show after the results, as after every game; the grid closes
                // the curtain over them again.
                handBack(level);
                enterGrid();
                continue;
            }
            // Declined: the grid goes on where it was.
        }
        if (levelChosen) setStarView(MenuStarView);
        stepVolume(200);
        if (repeatDue()) moveCursor();
        // X or Y hand back to the menus; the console's quit leaves the program here as it
        // does on the menus.
        if (leaving != ScreenEnd::None) return leaving;
    }
}
