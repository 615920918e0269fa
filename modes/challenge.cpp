/*
 * Runs the challenge levels: a grid loop picks a level and playLevel takes it from its prompt to
 * its results. The level's row names a goal and a limit, which levelEndTest checks from the game
 * loop, while goals about the groups of one shot are checked by a hook installed for that level.
 * Both report through playState.endFlag, 1 for lost and 2 for won. The grid uses the same flag for
 * its own exits, so it is cleared before a game and on entering the grid. How playLevel ended
 * decides whether the grid starts afresh, carries on or is left.
 */
#include "modes/challenge.h"

#include "app/assets.h"
#include "audio/audio.h"
#include "board/board.h"
#include "board/board_view.h"
#include "board/shot.h"
#include "gfx/curtain.h"
#include "gfx/draw.h"
#include "gfx/prompts.h"
#include "gfx/screen_input.h"
#include "gfx/starfield.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/after_shot.h"
#include "modes/game_clock.h"
#include "modes/play_loop.h"
#include "modes/replays.h"
#include "modes/results.h"
#include "platform/platform.h"
#include "save/save_file.h"


#include <cstdlib>

using G = LevelGoal;
using L = LevelLimit;

// clang-format off
const std::array<ChallengeLevel, LevelCount> challengeTable = {{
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

// The level being set up or played (1..25), and the target of its goal check.
int currentLevel = 0;
// Kept apart from the row because the shot hooks take no arguments.
int goalTarget = 0;

// Needs currentLevel in 1..25: the initial 0 would index before the start of the table.
const ChallengeLevel& level() { return challengeTable[currentLevel - 1]; }

int score() { return playState.scores[playState.currentPlayer]; }

// Tests the running totals against the row's target; the two group goals answer false here because
// their hooks set endFlag themselves.
bool goalMet(const ChallengeLevel& l) {
    const PlayState& p = playState;
    switch (l.goal) {
        case G::Quops: return p.quopsExploded >= l.target;
        case G::EachKind:
            // The lowest count decides: with a target of 5, one kind at 4 fails however high the
            // others are.
            for (int n : p.quopsExplodedByKind)
                if (n < l.target) return false;
            return true;
        case G::Score: return score() >= l.target;
        case G::Survival: return p.survivalTime >= l.target;
        case G::ShotScore: return p.lastShot.score >= l.target;
        case G::SetSize:
        case G::GroupCount: return false;  // checked inside the shot
    }
    return false;
}

bool limitReached(const ChallengeLevel& l) {
    const PlayState& p = playState;
    switch (l.limit) {
        case L::None: return false;
        // A reading of 0 does not lose the level yet; the tick that brings it to -1 does.
        case L::Time: return timeLeftSeen() < 0;
        case L::Shots: return p.shots >= l.shotLimit;
        case L::Miss: return p.consecutiveMisses > 0;
    }
    return false;
}

// The goal is tested last so that its 2 replaces a 1: reaching 110 points with the 30th shot wins
// level 9. Levels with a group goal have no limit, so a 2 set by their hook is not overwritten
// here.
void levelEndTest() {
    if (limitReached(level())) playState.endFlag = 1;
    if (goalMet(level())) playState.endFlag = 2;
}

// The hook goes into the Challenge slot whatever the level's mode, which fits because the levels
// with a group goal are all in Challenge mode. Other goals empty the slot.
void installGoalCheck(const ChallengeLevel& l) {
    goalTarget = l.target;
    AfterShotHook check = nullptr;
    if (l.goal == G::SetSize) check = setSizeGoal;
    if (l.goal == G::GroupCount) check = groupCountGoal;
    afterShotHookTable[Challenge] = check;
}

// Each return from playLevel comes through here first, as a check left in the slot could end a
// later game in Challenge mode.
void removeGoalCheck() { afterShotHookTable[Challenge] = nullptr; }

// Declined means the prompt was answered no, Played that the results were shown, and LeftToMenu
// that the game was abandoned without results.
enum class LevelOutcome { Declined, Played, LeftToMenu };

// Takes a number in 1..25. The replay begun here is closed on each way out: dropped when the
// prompt is declined, ended otherwise.
LevelOutcome playLevel(int number) {
    beginGameReplay(ReplayGame::Level, number);
    currentLevel = number;
    const ChallengeLevel& l = level();
    const ModeRow& row = modeRows[l.mode];
    PlayState& p = playState;
    p.mode = l.mode;
    // Survival starts from the seconds on the clock and grows by what grantTime adds: with 20 at
    // the start, level 7's target of 60 takes 40 granted seconds.
    if (row.countsSurvival) p.survivalTime = row.clockSeconds;
    // The first two levels bring a new tune.
    if (number <= 2) playRandomTrack();
    newGameReset();
    p.endFlag = 0;
    // The one-shot levels count only shots of this game.
    p.lastShot.score = 0;
    p.objectiveText = l.objective;
    installGoalCheck(l);
    p.currentQuop.kind = std::rand() % 6 + 1;
    p.nextQuop.kind = std::rand() % 6 + 1;
    closeCurtain(MainMenu);
    // Asked before the stars, the clock and the start time are set, so a no has only the goal
    // check and the replay to undo.
    if (!askYesNo(l.objective)) {
        removeGoalCheck();
        dropGameReplay();
        return LevelOutcome::Declined;
    }
    drawPlayFrame();
    openCurtain();
    // Emptied first so that the stars of the previous screen do not add to the mode's own.
    starfield.count = 0;
    addStars(row.stars);
    // The clock starts after the prompt and the curtain, so reading the objective costs no time.
    if (row.clockSeconds) {
        p.timeLeft = row.clockSeconds;
        startSecondTimer();
    }
    p.startSeconds = platform::wallClock();

    runGameLoop(levelEndTest);
    // An abandoned game skips the results and the survival record.
    if (p.leftToMenu) {
        removeGoalCheck();
        endGameReplay();
        return LevelOutcome::LeftToMenu;
    }

    p.endSeconds = platform::wallClock();
    if (row.clockSeconds) stopSecondTimer();
    if (row.countsSurvival) {
        // keepSurvivalRecord returns nothing, so a new record is recognised by the stored value
        // having changed.
        const int longest = records.longestRelTimer;
        keepSurvivalRecord();
        if (l.announcesSurvival && records.longestRelTimer != longest) p.newHighScore = records.longestRelTimer;
    }
    closeCurtain(MainMenu);
    // Must come before endFlag is cleared: a 2 passes the level's number to the results, and
    // anything else counts as failed.
    showResults(p.endFlag == 2 ? number : ResultFailed);
    p.endFlag = 0;
    p.mode = FreePlay;
    removeGoalCheck();
    // The MainMenu shows through the opening curtain before the grid closes it again.
    drawMenu();
    openCurtain();
    endGameReplay();
    return LevelOutcome::Played;
}

// --- The grid --------------------------------------------------------------------------

struct Cursor {
    // Both run from 0 to 4.
    int row = 0, column = 0;
};
Cursor cursor;
HeldDirections gridHeld;  // the grid's own flags, not the game's
// Set by the key handlers while events are drained and cleared before each drain, so one press
// counts for one frame.
bool levelChosen = false;

// Row 2, column 3 is level 5 * 2 + 3 + 1 = 14.
int levelUnderCursor() { return 5 * cursor.row + cursor.column + 1; }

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

// X and Y set endFlag to 2 for going back, and the quit handler sets it to 1; showLevelGrid acts
// on either after the drain.
const ScreenKeys gridKeys = {
    &gridHeld,
    true,
    2,
    buttonTable({
        {Buttons::A, chooseLevel},
        {Buttons::B, chooseLevel},
        {Buttons::Click, chooseLevel},
        {Buttons::X, [] { playState.endFlag = 2; }},
        {Buttons::Y, [] { playState.endFlag = 2; }},
    }),
    nullptr,
    [] { playState.endFlag = 1; },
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

// The grid is drawn while the curtain is closed, so that the opening uncovers it. Clearing endFlag
// keeps an old value from ending the grid loop on its first pass.
void enterGrid() {
    closeCurtain(ChallengeMenu);
    cursor = Cursor{};
    gridHeld = HeldDirections{};
    drawGrid();
    openCurtain();
    playState.endFlag = 0;
}

}  // namespace

int gridCursorLevel() { return levelUnderCursor(); }

void playChallengeLevel(int number) { playLevel(number); }

void setSizeGoal() {
    const ShotSummary& shot = playState.lastShot;
    // One group has to be large enough by itself: groups of 4 and 3 do not meet a target of 7.
    for (int g = 0; g < shot.groupCount; ++g)
        if (shot.groupSizes[g] >= goalTarget) playState.endFlag = 2;
}

// The comparison is strict, so the table holds one less than the objective says: level 12 asks for
// 3 sets with a target of 2.
void groupCountGoal() {
    if (playState.lastShot.groupCount > goalTarget) playState.endFlag = 2;
}

void showLevelGrid() {
    enterGrid();
    for (;;) {
        drawGrid();
        finishFrame();
        levelChosen = false;
        drainScreenEvents(gridKeys);
        // Choosing a locked level starts nothing and the frame simply goes on.
        if (levelChosen && levelState(levelUnderCursor()) != Locked) {
            switch (playLevel(levelUnderCursor())) {
                case LevelOutcome::Played:
                    enterGrid();
                    // Goes on with the outer loop, skipping the rest of this frame, whereas the
                    // break for Declined leaves only the switch.
                    continue;
                case LevelOutcome::LeftToMenu:
                    reenterMenuLoop();
                    return;
                case LevelOutcome::Declined:
                    // The prompt's wipe made the MainMenu current; the grid is on screen again.
                    currentMenu = ChallengeMenu;
                    break;
            }
        }
        // Still set here after a declined prompt or a press on a locked level.
        if (levelChosen) setStarView(MenuStarView);
        stepVolume(200);
        if (repeatDue()) moveCursor();
        // The menu is drawn behind the closed curtain, so the grid is not seen changing into it.
        if (playState.endFlag == 2) {
            closeCurtain(SinglePlayerMenu);
            drawMenu();
            openCurtain();
            reenterMenuLoop();
            return;
        }
        if (playState.endFlag == 1) {
            // The console's quit leaves the program here as it does on the menus.
            playState.endFlag = 0;
            reenterMenuLoop();
            leaveMenuLoop = true;
            return;
        }
    }
}
