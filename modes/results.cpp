/*
 * Ends a finished game: it updates the challenge levels, draws one still picture of the results,
 * saves, and waits for the player. showResults runs the whole sequence, and the drawing helpers
 * read their figures from playState, so it must run before that state is reset. The waits share
 * one variable, choice, which the key tables' callbacks set and the waiting loops read. The final
 * board and the credits are redrawn each frame between an opening and a closing of the curtain.
 */
#include "modes/results.h"

#include "board/board.h"
#include "board/board_view.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/prompts.h"
#include "gfx/screen_input.h"
#include "gfx/starfield.h"
#include "menus/curtain.h"
#include "platform/platform.h"
#include "save/save_file.h"


#include <array>
#include <cstdio>

namespace {

int gameScore() { return playState.scores[playState.currentPlayer]; }

void outline(int x1, int y1, int x2, int y2) {
    outlineRect(screen, x1, y1, x2, y2, 255, 255, 255, 225);
}

void text(const char* s, int x, int y) { drawBodyText(screen, s, x, y, 255, 255, 255); }

void textCentred(const char* s, int y) { text(s, (platform::ScreenWidth - bodyTextWidth(s)) / 2, y); }

// A figure whose right edge is at x 238, beside the rank column.
void figure(int value, int y) {
    // Sixteen bytes hold the widest int, a sign and ten digits, with its terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    text(digits, 238 - bodyTextWidth(digits), y);
}

void drawHeadline(ResultCode code) {
    // The default stands for the statistics and for a completed level whose number is out of
    // range, since neither case below overwrites it.
    char headline[32] = "Statistics:";
    switch (code.headline) {
        case Headline::Statistics: break;
        case Headline::MultiPlayer: std::snprintf(headline, sizeof headline, "Results:"); break;
        case Headline::OutOfTime: std::snprintf(headline, sizeof headline, "You ran out of time"); break;
        case Headline::Missed: std::snprintf(headline, sizeof headline, "You missed"); break;
        case Headline::Failed: std::snprintf(headline, sizeof headline, "You failed"); break;
        case Headline::LevelCompleted:
            // A level number beyond the ladder heads no results: they are the statistics.
            if (code.completedLevel() >= 1 && code.completedLevel() <= LevelCount)
                std::snprintf(headline, sizeof headline, "You completed level %i", code.completedLevel());
            break;
    }
    textCentred(headline, 62);
}

// Several players share one line in place of the single score, so the current player's score is
// not singled out there.
void drawScores(ResultCode code) {
    if (code.headline != Headline::MultiPlayer) {
        text("score:", 22, 140);
        figure(gameScore(), 140);
        return;
    }
    // Wide enough for six players' scores at their widest: a sign and ten digits each.
    char line[128] = "";
    // The offset of the next write. Six entries take at most 15 + 5 * 16 = 95 characters, so the
    // offset stays below the buffer's size and the space left, an unsigned subtraction, cannot
    // wrap.
    int used = 0;
    const int players = playState.playerCount < 6 ? playState.playerCount : 6;
    // Players count from 1 in the scores, so slot 0 is not shown.
    for (int p = 1; p <= players; ++p) {
        used += std::snprintf(line + used, sizeof line - used, p == 1 ? "%iP: %i" : " %iP: %i", p,
                              playState.scores[p]);
    }
    text(line, 22, 140);
}

void drawRank(ResultCode code) {
    const char* letter = rankLetter(code, gameScore());
    if (letter[0] == 'F') drawTitleText(screen, letter, 250, 80, 255, 50, 50);
    else drawTitleText(screen, letter, 250, 80, 255, 255, 255);
    // Centres the label in a column 50 wide that starts at x 248: a label 30 wide goes to x 258.
    text("Rank:", (50 - bodyTextWidth("Rank:")) / 2 + 248, 80);
}

// The levels a completed level opened, for the results to announce.
struct OpenedLevels {
    int level[4];
    int count = 0;
};

// The lines below the box: a new high score, then the levels a completed level opened.
void drawNews(const OpenedLevels& opened) {
    // Counts the lines already placed, 18 apart from y 165: after a new high score the first
    // opened level goes to y 183, without one to y 165.
    int lines = 0;
    if (playState.newHighScore >= 1) {
        const char* label = "New highscore: ";
        char number[16];
        std::snprintf(number, sizeof number, "%d", playState.newHighScore);
        const int x = (platform::ScreenWidth - bodyTextWidth(label) - bodyTextWidth(number)) / 2;
        text(label, x, 165);
        text(number, x + bodyTextWidth(label), 165);
        lines = 1;
    }
    for (int i = 0; i < opened.count; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "unlocked level: %i", opened.level[i]);
        textCentred(line, 165 + 18 * lines);
        lines += 1;
    }
}

void drawResults(ResultCode code, const OpenedLevels& opened) {
    blendRect(screen, 0, 0, 320, 240, palette[0].dark, 175);
    outline(20, 60, 300, 160);
    drawHeadline(code);
    outline(20, 60, 300, 80);
    outline(240, 60, 300, 160);
    text("Quopz Destroyed:", 22, 80);
    figure(playState.quopsExploded, 80);
    text("Shots:", 22, 100);
    figure(playState.shots, 100);
    text("Time Taken:", 22, 120);
    figure(int(playState.endSeconds - playState.startSeconds), 120);
    drawScores(code);
    drawRank(code);
    drawNews(opened);
    text("Press <  to continue, SELECT to view game", 15, 220);
}

// What the player's button decided on the screen waiting for one.
enum class Choice { Waiting, GoOn, ViewBoard };
// Keeps its last value after a wait, so each wait sets it back to Waiting before it polls.
Choice choice = Choice::Waiting;

// Waiting on the results: SELECT views the final board, any other button but the volume
// keys goes on; a direction pressed or released also clears the game's held flag.
void viewOrContinue(int button) {
    if (isDirection(button)) releaseDirection(heldDirections, button);
    choice = Choice::GoOn;
}
bool decided() { return choice != Choice::Waiting; }
const ScreenKeys waitKeys = {
    &heldDirections,
    false,
    2,
    buttonTable({{Buttons::Select, [] { choice = Choice::ViewBoard; }}}),
    viewOrContinue,
    nullptr,  // a quit event does not leave the results
    decided,
};

// The final board and the credits stay until SELECT.
const ScreenKeys untilSelectKeys = {
    &heldDirections, false, 0, buttonTable({{Buttons::Select, [] { choice = Choice::GoOn; }}}),
    nullptr, nullptr, nullptr,
};

// The picture is not redrawn here. The idle wait paces the polling and also ends a step of the
// replay's log, so a playback meets the same polls.
Choice waitForButton() {
    choice = Choice::Waiting;
    while (!drainScreenEvents(waitKeys)) {
        stepVolume(200);
        platform::idleWait();
    }
    return choice;
}

// Entered with choice still at ViewBoard, which would end the loop at once without the reset. The
// board is drawn before the curtain opens so that the opening has it to reveal.
void viewFinalBoard() {
    choice = Choice::Waiting;
    drawPlayFrame();
    openCurtain();
    while (choice == Choice::Waiting) {
        drainScreenEvents(untilSelectKeys);
        drawPlayFrame();
        text("Press SELECT to quit", 50, 220);
        finishFrame();
    }
    closeCurtain();
}

// Who made what: each role names the part of the project that really did it.
constexpr std::array<const char*, 10> CreditLines = {
    "Producer: the Quopz developers",
    "Designer: the Quopz developers",
    "Programmer: the Quopz developers",
    "Artist: the picture generator in assets/",
    "Composer: the music generator in assets/",
    "Beta testers: the headless test harness",
    "With thanks to SDL 1.2, SDL_image,",
    "SDL_ttf, SDL_mixer and SDL_gfx,",
    "and to the DejaVu fonts. Free software:",
    "see the README for the licences.",
};

// Ten lines, 20 apart from y 20, put the last one at y 200.
void drawCredits() {
    fillScreen(palette[0].dark);
    textCentred("- Credits -", 0);
    int y = 20;
    for (const char* line : CreditLines) {
        textCentred(line, y);
        y += 20;
    }
    stepStarfield();
}

}  // namespace

// The order of the tests decides: a failed challenge with 250 points still gets "A", with 150 it
// gets "F". The limits are exclusive, so 200 gives "B" and 100 gives "C".
const char* rankLetter(ResultCode code, int score) {
    if (score > 200) return "A";
    if (code.headline == Headline::Failed || score < 0) return "F";
    if (score > 100) return "B";
    return "C";
}

// The levels form a grid five wide, numbered row by row from 1. Level 7 is in column 1 and has
// neighbours 2, 8, 12 and 6; level 5 ends its row, so it has only 10 and 4.
int completeLevel(int level, int (&opened)[4]) {
    // Results without a completed level arrive here as level 0 and change nothing.
    if (level < 1 || level > LevelCount || levelState(level) == Completed) return 0;
    const int column = (level - 1) % 5;
    const int neighbours[4] = {
        level > 5 ? level - 5 : 0,        // above
        column < 4 ? level + 1 : 0,       // right
        level <= 20 ? level + 5 : 0,      // below
        column > 0 ? level - 1 : 0,       // left
    };
    int count = 0;
    for (int n : neighbours) {
        // A 0 marks a side beyond the grid's edge. A neighbour already open or completed keeps its
        // state and is not announced.
        if (n && levelState(n) == Locked) {
            levelState(n) = Open;
            opened[count++] = n;
        }
    }
    levelState(level) = Completed;
    return count;
}

bool allLevelsCompleted() {
    for (int level = 1; level <= LevelCount; ++level)
        if (levelState(level) != Completed) return false;
    return true;
}

void showCredits() {
    showOkBox("Congratulations, youve completed Quopz!");
    drawCredits();
    openCurtain();
    choice = Choice::Waiting;
    while (choice == Choice::Waiting) {
        drainScreenEvents(untilSelectKeys);
        drawCredits();
        finishFrame();
    }
    closeCurtain();
}

// The levels are updated before the drawing, which announces the opened ones, and before the first
// save, which comes ahead of the wait so that leaving during it does not lose them.
void showResults(ResultCode code) {
    OpenedLevels opened;
    opened.count = completeLevel(code.completedLevel(), opened.level);
    drawResults(code, opened);
    platform::presentFrame();
    writeSaveFile();
    if (waitForButton() == Choice::ViewBoard) viewFinalBoard();
    const int level = code.completedLevel();
    // Tests the state, not the change: completing any level again once all are completed shows the
    // credits again.
    if (level >= 1 && level <= LevelCount && allLevelsCompleted()) showCredits();
    // Reached on every path, after the waits in which the volume may have been changed.
    writeSaveFile();
}
