#include "modes/challenge.h"

#include "board/board.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/screen_input.h"
#include "gfx/starfield.h"
#include "menus/curtain.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/game.h"
#include "platform/platform.h"
#include "save/save_file.h"

using G = LevelGoal;
using L = LevelLimit;
constexpr Survival Kept = Survival::Kept, Announced = Survival::Announced;

// clang-format off
constexpr std::array<ChallengeLevel, LevelCount> challengeTable = {{
    // level  objective                                           mode           goal           target limit     shots survival
    /*  1 */ {"Explode 75 Quopz",                                 Challenge,     G::Quops,      75,    L::None,  0,    Kept},
    /*  2 */ {"Explode 5 Quopz of each type",                     Challenge,     G::EachKind,   5,     L::None,  0,    Kept},
    /*  3 */ {"Score 100 Points!",                                Challenge,     G::Score,      100,   L::None,  0,    Kept},
    /*  4 */ {"                Explode 90 Quopz                ", Challenge,     G::Quops,      90,    L::None,  0,    Kept},
    /*  5 */ {"Explode 10 Quopz of each type",                    Challenge,     G::EachKind,   10,    L::None,  0,    Kept},
    /*  6 */ {"Explode 100 Quopz",                                Challenge,     G::Quops,      100,   L::None,  0,    Kept},
    /*  7 */ {"Survive for 1 minute",                             RelativeTimer, G::Survival,   60,    L::Time,  0,    Announced},
    /*  8 */ {"Score 75 points in 1 Minute",                      FixedTimer,    G::Score,      75,    L::Time,  0,    Kept},
    /*  9 */ {"Get 110 Points in 30 shots",                       Challenge,     G::Score,      110,   L::Shots, 30,   Kept},
    /* 10 */ {"Score 27 points on one shot",                      Challenge,     G::ShotScore,  27,    L::None,  0,    Kept},
    /* 11 */ {"Explode 6 quopz in one set",                       Challenge,     G::SetSize,    6,     L::None,  0,    Kept},
    /* 12 */ {"Explode 3 sets in one shot",                       Challenge,     G::GroupCount, 2,     L::None,  0,    Kept},
    /* 13 */ {"Explode 110 Quopz",                                Challenge,     G::Quops,      110,   L::None,  0,    Kept},
    /* 14 */ {"Score 100 points in 1 Minute",                     FixedTimer,    G::Score,      100,   L::Time,  0,    Kept},
    /* 15 */ {"Score 48 points on one shot",                      Challenge,     G::ShotScore,  48,    L::None,  0,    Kept},
    /* 16 */ {"Explode 4 sets in one shot",                       Challenge,     G::GroupCount, 3,     L::None,  0,    Kept},
    /* 17 */ {"Survive for 1.5 minutes",                          RelativeTimer, G::Survival,   90,    L::Time,  0,    Kept},
    /* 18 */ {"Score 100 points in relative timer",               RelativeTimer, G::Score,      100,   L::Time,  0,    Announced},
    /* 19 */ {"score 100 Points without missing",                 NoMiss,        G::Score,      100,   L::Miss,  0,    Kept},
    /* 20 */ {"Explode 7 quopz in one set",                       Challenge,     G::SetSize,    7,     L::None,  0,    Kept},
    /* 21 */ {"Score 125 Points without missing",                 NoMiss,        G::Score,      125,   L::Miss,  0,    Kept},
    /* 22 */ {"Score 200 Points",                                 Challenge,     G::Score,      200,   L::None,  0,    Kept},
    /* 23 */ {"Explode 130 Quopz",                                Challenge,     G::Quops,      130,   L::None,  0,    Kept},
    /* 24 */ {"Score 225 Points!",                                Challenge,     G::Score,      225,   L::None,  0,    Kept},
    /* 25 */ {"Explode 8 quopz in one set",                       Challenge,     G::SetSize,    8,     L::None,  0,    Kept},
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

// The shots column belongs to the shot limit alone.
constexpr bool shotLimitsWithTheirLimit() {
    for (const ChallengeLevel& l : challengeTable)
        if ((l.limit == L::Shots) != (l.shotLimit > 0)) return false;
    return true;
}
static_assert(shotLimitsWithTheirLimit(), "a shot limit exactly where the limit is LevelLimit::Shots");

}  // namespace

GameRules levelRules(int number) {
    const ChallengeLevel& l = challengeTable[number - 1];
    GameRules rules;
    rules.replay = ReplayGame::Level;
    rules.objective = l.objective;
    rules.question = Objective::Asked;
    // The first two levels bring a new tune.
    rules.tune = number <= 2 ? Tune::New : Tune::Kept;
    rules.clock = ClockSet::AtStart;
    switch (l.limit) {
        case L::None: break;
        case L::Time: rules.failure = {outOfTime}; break;
        case L::Shots: rules.failure = {shotsUsed, l.shotLimit}; break;
        case L::Miss: rules.failure = {missed}; break;
    }
    switch (l.goal) {
        case G::Quops: rules.success = {quopsExploded, l.target}; break;
        case G::EachKind: rules.success = {eachKindExploded, l.target}; break;
        case G::Score: rules.success = {scoreReached, l.target}; break;
        case G::Survival: rules.success = {survived, l.target}; break;
        case G::ShotScore: rules.success = {shotScored, l.target}; break;
        case G::SetSize: rules.shotGoal = {setSizeGoal, l.target}; break;
        case G::GroupCount: rules.shotGoal = {groupCountGoal, l.target}; break;
    }
    rules.survival = l.survival;
    // Won, the results name the level; every level ends back in FreePlay.
    rules.won = number;
    rules.other = ResultFailed;
    rules.modeAfter = FreePlay;
    return rules;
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

// X or Y: the SinglePlayerMenu.
void leaveGrid() {
    closeCurtain();
    platform::noteScreen(platform::Screen::Changing);
    currentMenu = SinglePlayerMenu;
    drawMenu();
    openCurtain();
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
            if (level == ScreenEnd::ToMainMenu) return ScreenEnd::Ended;
            // The level's set-up began a game: what was pressed on the grid before it is gone.
            leaving = ScreenEnd::None;
            if (level == ScreenEnd::Ended) {
                enterGrid();
                continue;
            }
            // Declined: the grid goes on where it was.
        }
        if (levelChosen) setStarView(MenuStarView);
        stepVolume(200);
        if (repeatDue()) moveCursor();
        if (leaving == ScreenEnd::Ended) leaveGrid();
        // The console's quit leaves the program here as it does on the menus.
        if (leaving != ScreenEnd::None) return leaving;
    }
}
