#include "modes/challenge.h"

#include "board/board.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/screen_input.h"
#include "gfx/starfield.h"
#include "menus/curtain.h"
#include "menus/menu_loop.h"
#include "modes/game.h"
#include "platform/platform.h"
#include "save/save_file.h"

using G = LevelGoal;
using L = LevelLimit;

// clang-format off
constexpr std::array<ChallengeLevel, LevelCount> challengeTable = {{
    /*  1 */ {"Explode 75 Quopz", Challenge, G::Quops, 75, L::None, 0, false},
    /*  2 */ {"Explode 5 Quopz of each type", Challenge, G::EachKind, 5, L::None, 0, false},
    /*  3 */ {"Score 100 Points!", Challenge, G::Score, 100, L::None, 0, false},
    /*  4 */ {"                Explode 90 Quopz                ", Challenge, G::Quops, 90, L::None, 0, false},
    /*  5 */ {"Explode 10 Quopz of each type", Challenge, G::EachKind, 10, L::None, 0, false},
    /*  6 */ {"Explode 100 Quopz", Challenge, G::Quops, 100, L::None, 0, false},
    /*  7 */ {"Survive for 1 minute", RelativeTimer, G::Survival, 60, L::Time, 0, true},
    /*  8 */ {"Score 75 points in 1 Minute", FixedTimer, G::Score, 75, L::Time, 0, false},
    /*  9 */ {"Get 110 Points in 30 shots", Challenge, G::Score, 110, L::Shots, 30, false},
    /* 10 */ {"Score 27 points on one shot", Challenge, G::ShotScore, 27, L::None, 0, false},
    /* 11 */ {"Explode 6 quopz in one set", Challenge, G::SetSize, 6, L::None, 0, false},
    /* 12 */ {"Explode 3 sets in one shot", Challenge, G::GroupCount, 2, L::None, 0, false},
    /* 13 */ {"Explode 110 Quopz", Challenge, G::Quops, 110, L::None, 0, false},
    /* 14 */ {"Score 100 points in 1 Minute", FixedTimer, G::Score, 100, L::Time, 0, false},
    /* 15 */ {"Score 48 points on one shot", Challenge, G::ShotScore, 48, L::None, 0, false},
    /* 16 */ {"Explode 4 sets in one shot", Challenge, G::GroupCount, 3, L::None, 0, false},
    /* 17 */ {"Survive for 1.5 minutes", RelativeTimer, G::Survival, 90, L::Time, 0, false},
    /* 18 */ {"Score 100 points in relative timer", RelativeTimer, G::Score, 100, L::Time, 0, true},
    /* 19 */ {"score 100 Points without missing", NoMiss, G::Score, 100, L::Miss, 0, false},
    /* 20 */ {"Explode 7 quopz in one set", Challenge, G::SetSize, 7, L::None, 0, false},
    /* 21 */ {"Score 125 Points without missing", NoMiss, G::Score, 125, L::Miss, 0, false},
    /* 22 */ {"Score 200 Points", Challenge, G::Score, 200, L::None, 0, false},
    /* 23 */ {"Explode 130 Quopz", Challenge, G::Quops, 130, L::None, 0, false},
    /* 24 */ {"Score 225 Points!", Challenge, G::Score, 225, L::None, 0, false},
    /* 25 */ {"Explode 8 quopz in one set", Challenge, G::SetSize, 8, L::None, 0, false},
}};
// clang-format on

namespace {

// A row left out would be an empty one at the end: every level asks something.
constexpr bool everyLevelFilled() {
    for (const ChallengeLevel& l : challengeTable)
        if (!l.objective || !l.objective[0]) return false;
    return true;
}
static_assert(everyLevelFilled(), "one row per challenge level");

}  // namespace

GameRules levelRules(int number) {
    const ChallengeLevel& l = challengeTable[number - 1];
    EndTest failure;
    switch (l.limit) {
        case L::None: break;
        case L::Time: failure = {outOfTime}; break;
        case L::Shots: failure = {shotsUsed, l.shotLimit}; break;
        case L::Miss: failure = {missed}; break;
    }
    EndTest success;
    ShotGoal shotGoal;
    switch (l.goal) {
        case G::Quops: success = {quopsExploded, l.target}; break;
        case G::EachKind: success = {eachKindExploded, l.target}; break;
        case G::Score: success = {scoreReached, l.target}; break;
        case G::Survival: success = {survived, l.target}; break;
        case G::ShotScore: success = {shotScored, l.target}; break;
        case G::SetSize: shotGoal = {setSizeGoal, l.target}; break;
        case G::GroupCount: shotGoal = {groupCountGoal, l.target}; break;
    }
    // The first two levels bring a new tune; every level ends back in FreePlay.
    return {ReplayGame::Level, l.objective, true, number <= 2, false, failure, success, shotGoal,
            l.announcesSurvival, levelCompleted(number), ResultFailed, FreePlay, nullptr, nullptr, nullptr};
}

bool setSizeGoal(const ShotSummary& shot, int target) {
    for (int g = 0; g < shot.groupCount; ++g)
        if (shot.groupSizes[g] >= target) return true;
    return false;
}

bool groupCountGoal(const ShotSummary& shot, int target) { return shot.groupCount > target; }

ScreenEnd playChallengeLevel(int number) { return playGame({challengeTable[number - 1].mode, number}); }

// --- The grid --------------------------------------------------------------------------

namespace {

struct Cursor {
    int row = 0, column = 0;
};
Cursor cursor;
HeldDirections gridHeld;  // the grid's own flags, not the game's
// What this frame's buttons decided: a level to play, and whether the grid is to end, back
// on the SinglePlayerMenu (Ended) or out of the program (Quit); the last one pressed counts.
bool levelChosen = false;
ScreenEnd leaving = ScreenEnd::None;

int levelUnderCursor() { return 5 * cursor.row + cursor.column + 1; }

void drawGrid() {
    fillScreen(palette[0].dark);
    stepStarfield();
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            const int n = 5 * r + c + 1;
            const int x1 = 50 + 45 * c, y1 = 10 + 45 * r, x2 = 90 + 45 * c, y2 = 50 + 45 * r;
            if (n == levelUnderCursor())
                outlineRect(screen, x1, y1, x2, y2, 255, 255, 255, 255);
            const int state = levelState(n);
            if (state == Completed) blendRect(screen, x1, y1, x2, y2, palette[3].bright, 150);
            else if (state == Locked) blendRect(screen, x1, y1, x2, y2, palette[6].bright, 150);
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

void moveCursor() {
    if (gridHeld.up) cursor.row -= 1;
    else if (gridHeld.down) cursor.row += 1;
    if (gridHeld.left) cursor.column -= 1;
    else if (gridHeld.right) cursor.column += 1;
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
