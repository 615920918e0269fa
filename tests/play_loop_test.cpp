// The play frame: shooter movement, volume keys, firing, and the presentation pieces a
// frame is made of (stars, curtain, explosions).
#include "bare_machine.h"

#include "board/board_view.h"
#include "gfx/assets.h"
#include "menus/curtain.h"
#include "gfx/screen_input.h"
#include "gfx/starfield.h"
#include "menus/menu_model.h"
#include "modes/play_loop.h"
#include "platform/buttons.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// Exercises the play frame and the drawing steps around it, either by calling one routine on state
// set by hand or by running the real game loop on a scripted headless machine. In the second way,
// play() resets the game, the script feeds buttons by step number, and an onFrame callback samples
// the globals as frames go by. The tests share the program's globals, such as playState, settings,
// heldDirections and starfield, so a test has to set the values it depends on before it runs.
struct MoveCase {
    ShooterSide side;
    int index;
    HeldDirections held;
    ShooterSide wantSide;
    int wantIndex;
};

// The four flags stand in the order up, down, left, right, so RD sets the second and the fourth.
constexpr HeldDirections R{false, false, false, true}, L{false, false, true, false},
    U{true, false, false, false}, D{false, true, false, false}, RD{false, true, false, true},
    UL{true, false, true, false};

// Indices run from 1 to 10 along a side. Stepping past an end turns onto the adjoining side at the
// index by the shared corner: Top 10 goes right to Right 1, Bottom 1 goes left to Left 10. A
// direction pointing across the board jumps to the opposite side at the same index, and one
// pointing away from it does nothing.
TEST(Shooter, MovesAroundTheEdgesAndJumpsAcross) {
    // Right and down from Top 10 turns to Right 1 first, then steps down to Right 2; with the
    // vertical step first it would jump to the bottom. With all four held, right moves Top 5 to
    // Top 6 and up then does nothing there.
    const MoveCase cases[] = {
        {Top, 4, R, Top, 5},          {Top, 10, R, Right, 1},      {Top, 1, L, Left, 1},
        {Top, 4, D, Bottom, 4},       {Top, 4, U, Top, 4},         {Bottom, 10, R, Right, 10},
        {Bottom, 1, L, Left, 10},     {Bottom, 3, U, Top, 3},      {Bottom, 3, D, Bottom, 3},
        {Left, 5, R, Right, 5},       {Left, 5, L, Left, 5},       {Left, 1, U, Top, 1},
        {Left, 10, D, Bottom, 1},     {Right, 1, U, Top, 10},      {Right, 10, D, Bottom, 10},
        {Right, 5, L, Left, 5},       {Right, 5, R, Right, 5},
        // Both steps act in one frame, the horizontal one first; right and up win.
        {Top, 10, RD, Right, 2},      {Left, 1, UL, Top, 1},
        {Top, 5, HeldDirections{true, true, true, true}, Top, 6},
    };
    for (const MoveCase& c : cases) {
        playState.shooterSide = c.side;
        playState.shooterIndex = c.index;
        // Setting the flags directly bypasses the buttons and their repeat, so a single
        // moveShooter() call shows its whole effect.
        heldDirections = c.held;
        moveShooter();
        EXPECT_EQ(playState.shooterSide, c.wantSide) << "from side " << c.side << " index " << c.index;
        EXPECT_EQ(playState.shooterIndex, c.wantIndex) << "from side " << c.side << " index " << c.index;
    }
}

// Runs the play loop for `steps` frames of a fresh game under a script.
headless::Result play(headless::Script& script, int steps, const std::function<void()>& setUp = [] {}) {
    // The step limit ends a run whose script never quits; a quit returns from the loop sooner.
    script.stopAfter(steps);
    return runOnBareMachine(script, [&] {
        // The reset has to come before the assignments, or it could undo them; setUp comes last so
        // that a caller can override any of them.
        newGameReset();
        playState.currentQuop.kind = 2;
        playState.nextQuop.kind = 3;
        playState.endFlag = 0;
        // An earlier run may have been stopped with a key still down, so the repeat and the volume
        // change start from zero here.
        repeatPhase = 0;
        volumeDelta = 0;
        setUp();
        runGameLoop(nullptr);
    });
}

// Frames count from 0 and the steps land on the odd ones: step k shows at frame 2k - 1 with index
// k + 1. Step 9 is frame 17 at index 10, and step 10 is frame 19, round the corner.
TEST(Shooter, HeldRightWalksTopThenTurnsOntoTheRightSideEverySecondFrame) {
    settings.quopSpeed = 4;
    std::vector<std::pair<int, int>> positions;  // (side, index) after each frame
    headless::Script script;
    script.press(0, Buttons::Right);
    script.onFrame = [&](int) { positions.emplace_back(playState.shooterSide, playState.shooterIndex); };
    play(script, 30);
    // Stops the test here if frames are missing, since the checks below index the vector directly.
    ASSERT_EQ(positions.size(), 30u);
    EXPECT_EQ(positions[0], std::make_pair(int(Top), 1)) << "the first frame only arms the repeat";
    EXPECT_EQ(positions[1], std::make_pair(int(Top), 2));
    EXPECT_EQ(positions[2], std::make_pair(int(Top), 2));
    EXPECT_EQ(positions[17], std::make_pair(int(Top), 10)) << "nine steps to index 10";
    EXPECT_EQ(positions[19], std::make_pair(int(Right), 1)) << "the tenth turns the corner";
    EXPECT_EQ(positions[29], std::make_pair(int(Right), 1)) << "right on the right side does nothing";
}

// Up and Left go down as two buttons, yet the single release of UpLeft has to clear both flags.
TEST(Shooter, DiagonalPressMovesNothingAndItsReleaseClearsBoth) {
    headless::Script script;
    script.press(0, Buttons::Up);
    script.press(0, Buttons::Left);
    script.press(1, Buttons::DownRight);
    script.release(4, Buttons::UpLeft);
    HeldDirections afterRelease{};
    script.onFrame = [&](int step) {
        if (step == 4) afterRelease = heldDirections;
    };
    play(script, 8);
    EXPECT_FALSE(afterRelease.up);
    EXPECT_FALSE(afterRelease.left);
    EXPECT_FALSE(afterRelease.down) << "pressing a diagonal sets no flag";
    EXPECT_FALSE(afterRelease.right);
}

// From INT_MAX with VolDown, the first frame only brings the volume to 200; the other 29 take off
// 3 each, 87 in all, which leaves 113. From INT_MIN with VolUp the same 29 steps climb from 0 to
// 87.
TEST(Volume, KeysStepByThreeAndStayWithinBounds) {
    struct Case {
        int button, from, first, want;  // the volume after the first frame and after 30
    };
    // A save file may hold any int: the first step lands within 0..200 without overflowing.
    const Case cases[] = {
        {Buttons::VolUp, 190, 193, 200},    {Buttons::VolDown, 2, 0, 0},
        {Buttons::VolUp, INT_MAX, 200, 200}, {Buttons::VolDown, INT_MIN, 0, 0},
        {Buttons::VolDown, INT_MAX, 200, 113}, {Buttons::VolUp, INT_MIN, 0, 87},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        headless::Script script;
        script.press(0, c.button);
        std::vector<int> volumes;
        script.onFrame = [&](int) { volumes.push_back(settings.volume); };
        settings.volume = settings.spareVolume = c.from;
        play(script, 30);
        EXPECT_EQ(volumes.front(), c.first);
        EXPECT_EQ(volumes.back(), c.want);
        // spareVolume has to move together with volume.
        EXPECT_EQ(settings.spareVolume, c.want);
    }
    // Released, the volume stays; pressed again from 0, it climbs by 3 a frame.
    headless::Script script;
    // An input counts in the frame of its own step. VolUp is thus held for steps 10 and 11 only,
    // giving 3 and 6, and the release at step 12 stops the climb before that frame adds to it.
    script.press(0, Buttons::VolDown);
    script.release(5, Buttons::VolDown);
    script.press(10, Buttons::VolUp);
    script.release(12, Buttons::VolUp);
    settings.volume = settings.spareVolume = 6;
    std::vector<int> volumes;
    script.onFrame = [&](int) { volumes.push_back(settings.volume); };
    play(script, 14);
    EXPECT_EQ(volumes[4], 0);
    EXPECT_EQ(volumes[9], 0);
    EXPECT_EQ(volumes[10], 3);
    EXPECT_EQ(volumes[11], 6);
    EXPECT_EQ(volumes[13], 6);
}

TEST(Firing, TwoPressesQueuedInOneFrameFireTwoShots) {
    headless::Script script;
    script.press(3, Buttons::A);
    script.release(3, Buttons::A);
    script.press(3, Buttons::Click);
    std::vector<int> shotsSeen;
    // Frames presented while a shot plays out are sampled too, so the count can be seen at 1
    // between the two shots.
    script.onFrame = [&](int) { shotsSeen.push_back(playState.shots); };
    play(script, 200);
    EXPECT_EQ(playState.shots, 2);
    // Both shots played out before the frame of step 3 was drawn by the loop.
    int lastShotFrames = 0;
    // Counts the frames seen after the first shot and before the second; it would stay 0 if the
    // second press fired without the first shot being shown.
    for (size_t i = 0; i < shotsSeen.size(); ++i)
        if (shotsSeen[i] == 1) ++lastShotFrames;
    EXPECT_GT(lastShotFrames, 0) << "the first shot has frames of its own";
    EXPECT_EQ(shotsSeen.back(), 2);
}

TEST(Firing, QuitEndsTheGameWithEndFlagOne) {
    headless::Script script;
    script.quit(5);
    headless::Result r = play(script, 100);
    EXPECT_EQ(r.ending, headless::Ending::Returned);
    EXPECT_EQ(playState.endFlag, 1);
    // Steps 0 to 5 make six frames: the one in which the quit arrives is still presented.
    EXPECT_EQ(r.framesPresented, 6);
}

// --- Presentation ---------------------------------------------------------------------

TEST(Starfield, ProjectsAStarByDepth) {
    // A star lands at x / z + 160, y / z + 120, fractions dropped: 1500 / 40 is 37, so column 197,
    // and -600 / 40 is -15, so row 105. It grows as it nears: one pixel at depth 100, arms above
    // and to the left at 50, all four arms at 40.
    struct Case {
        int z;  // depth after the step
        std::vector<std::pair<int, int>> lit;
    };
    const Case cases[] = {
        {100, {{175, 114}}},
        {50, {{190, 108}, {190, 107}, {189, 108}}},
        {40, {{197, 105}, {197, 104}, {196, 105}, {198, 105}, {197, 106}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> lit;
        runOnBareMachine(headless::Script{}, [&] {
            setStarView(MenuStarView);
            starfield.count = 1;
            // The fourth value is taken off the depth before drawing, so the star starts one
            // deeper than the depth the case names.
            starfield.stars[0] = Star{1500, -600, c.z + 1, 1, 3};
            SDL_FillRect(screen, nullptr, 0);
            stepStarfield();
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x)
                    if (headless::pixelAt(screen, x, y).g != 0) lit.emplace_back(x, y);
        });
        // The scan goes row by row while the cases list the centre first, so both are sorted
        // before comparing.
        std::sort(lit.begin(), lit.end());
        std::vector<std::pair<int, int>> want = c.lit;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(lit, want) << "z " << c.z;
    }
}

TEST(Starfield, GameViewEdgeAndRebirth) {
    runOnBareMachine(headless::Script{}, [] {
        setStarView(GameStarView);
        starfield.count = 2;
        // x = 12000 / 50 + 120 = 360: outside the game view, remade and not drawn.
        starfield.stars[0] = Star{12000, 0, 51, 1, 1};
        // x = 5850 / 49 + 120 = 239 at z 49: its right arm lights column 240.
        starfield.stars[1] = Star{5850, 490, 50, 1, 2};
        SDL_FillRect(screen, nullptr, 0);
        stepStarfield();
        EXPECT_EQ(starfield.stars[0].z, 100) << "remade";
        // The row is 490 / 49 + 120 = 130.
        EXPECT_NE(headless::pixelAt(screen, 240, 130).r, 0);
        // A star reaching depth 0 is remade in the same frame and drawn at depth 100.
        starfield.count = 1;
        starfield.stars[0] = Star{100, 100, 2, 2, 1};
        stepStarfield();
        // The depth 2 less 2 is 0, which the projection cannot divide by, so the star must be
        // remade before it is projected.
        EXPECT_EQ(starfield.stars[0].z, 100);
    });
}

// The cap depends on the view: 15200 + 400 stops at 15360 in the menu view, 11500 + 400 at 11520
// in the game view.
TEST(Starfield, AddingStarsStopsAtTheViewsCap) {
    setStarView(MenuStarView);
    starfield.count = 15200;
    addStars(400);
    EXPECT_EQ(starfield.count, 15360);
    setStarView(GameStarView);
    starfield.count = 11500;
    addStars(400);
    EXPECT_EQ(starfield.count, 11520);
    // A negative amount takes stars away.
    addStars(-520);
    EXPECT_EQ(starfield.count, 11000);
}

TEST(Curtain, ClosesInNineFramesAndOpensInEleven) {
    currentMenu = TimerMenu;
    headless::Result closing = runOnBareMachine(headless::Script{}, [] { closeCurtain(); });
    EXPECT_EQ(closing.framesPresented, 9);
    EXPECT_EQ(currentMenu, TimerMenu) << "whoever shows a menu makes it current";
    // Any value but 0 would do: it makes the reset by openCurtain() visible.
    selectedItem = 3;
    headless::Result opening = runOnBareMachine(headless::Script{}, [] { openCurtain(); });
    EXPECT_EQ(opening.framesPresented, 11);
    EXPECT_EQ(selectedItem, 0);
}

TEST(Explosion, ShowsTwelveFramesThenNothingAndStartsOverNextTime) {
    std::vector<int> shown;
    runOnBareMachine(headless::Script{}, [&] {
        Cell cell;
        cell.kind = 0;
        cell.explosionDone = false;
        for (int frame = 0; frame < 15; ++frame) {
            // Noted before the draw, so the list holds the state each call starts from. The
            // thirteenth call starts at 12, marks the explosion done and puts the counter back to
            // 0.
            shown.push_back(cell.explosionDone ? -1 : cell.explosionFrame);
            drawCell(cell, 0, 0);
        }
        EXPECT_TRUE(cell.explosionDone);
        EXPECT_EQ(cell.explosionFrame, 0) << "the next explosion starts at frame 0";
    });
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, -1}));
}

TEST(Animation, PushedQuopTakesSixteenOverSpeedFrames) {
    for (int speed : {2, 4, 8}) {
        settings.quopSpeed = speed;
        Cell c;
        c.y = 40;
        c.targetY = 56;
        int frames = 0;
        // Ends only when the cell stands exactly on its target: 16 pixels at speed 4 take 4
        // frames.
        while (c.y != c.targetY) {
            moveCell(c);
            ++frames;
        }
        EXPECT_EQ(frames, 16 / speed);
    }
}

// The side fixes one coordinate, 5 at the top and left, 219 at the right and bottom, and the index
// sets the other.
TEST(Shooter, RestsAtItsSidesPosition) {
    EXPECT_EQ(shooterRestPosition(Top, 1).x, 40);
    EXPECT_EQ(shooterRestPosition(Top, 4).y, 5);
    EXPECT_EQ(shooterRestPosition(Right, 3).x, 219);
    EXPECT_EQ(shooterRestPosition(Right, 3).y, 72);
    EXPECT_EQ(shooterRestPosition(Bottom, 10).y, 219);
    EXPECT_EQ(shooterRestPosition(Left, 2).x, 5);
}

}  // namespace
