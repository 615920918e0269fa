// Close requests of the desktop's window (its close button, or SIGTERM, which SDL turns into
// one): the first is the console's quit event and reaches the next screen that reads its
// buttons; the second leaves the program within a frame, whatever is on the screen, also
// where the game draws without reading buttons (the splash, the intro, a wipe, a shot).
#include "test_support.h"

#include "board/board.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/intro.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/game_modes.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <string>
#include <vector>

namespace {

using headless::Ending;

// A frame in each stretch of the splash and the intro, by step.
struct Stretch {
    std::string name;
    int step;
    int pressB = -1;  // a step to press B on the title at, to get past it
};

std::vector<Stretch> introStretches() {
    headless::SurfacePtr first(IMG_Load("data/26.png")), second(IMG_Load("data/27.png"));
    EXPECT_TRUE(first && second) << "no title pictures in data/";
    if (!first || !second) return {};
    TitlePlaces p = startingTitlePlaces(first->w, first->h, second->w, second->h);
    int frames[3] = {};
    for (TitleMotion motion : {TitleMotion::Drop, TitleMotion::Push, TitleMotion::Sink})
        while (moveTitle(p, motion)) ++frames[int(motion)];
    const int fade = 26, fallFrom = 1 + 4 * fade, title = titleStep();
    std::vector<Stretch> stretches = {
        {"the splash", 0},
        {"the fade to orange", 1 + fade / 2},
        {"the picture out of the orange", 1 + fade + fade / 2},
        // Step 53 comes as the picture is held for two seconds.
        {"the hold on the picture", 1 + 2 * fade},
        {"the picture to black", 1 + 2 * fade + fade / 2},
        {"the first title picture fading in", 1 + 3 * fade + fade / 2},
        {"the second picture dropping", fallFrom + frames[0] / 2},
        {"the second pushing the first", fallFrom + frames[0] + frames[1] / 2},
        {"the grey flash", title - 3},
        {"the veil clearing", title + 1},
        {"the title waiting for a button", title + 30},
        {"the curtain closing behind the title", title + 13, title + 10},
        {"the curtain opening on the main menu", title + 10 + 1 + 8 + 6, title + 10},
    };
    if (frames[2] > 0) stretches.push_back({"the first picture sinking", fallFrom + frames[0] + frames[1] + frames[2] / 2});
    return stretches;
}

class CloseRequests : public ProgramTest {};

TEST_F(CloseRequests, TheSecondLeavesWithinAFrameAtEveryStretchOfTheIntro) {
    for (const Stretch& s : introStretches()) {
        SCOPED_TRACE(s.name);
        forgetAssets();
        headless::Script script;
        if (s.pressB >= 0) script.tap(s.pressB, Buttons::B);
        const int second = s.step + 1;
        script.closeWindow(s.step);
        script.closeWindow(second);
        script.stopAfter(titleStep() + 200);
        const headless::Result r = runGame(script);
        EXPECT_EQ(r.ending, Ending::LeftProgram);
        EXPECT_GE(r.steps, second) << "the first request alone left";
        EXPECT_LE(r.steps, second + 1);
    }
}

// Pixels over the second title picture where `frame` differs from `clear` under a grey
// veil of `strength`.
int differsFromVeiled(SDL_Surface* frame, SDL_Surface* clear, int strength) {
    SDL_Surface* second = pictures.titleHalves[1];
    const int x0 = (320 - second->w) / 2, y0 = (240 - second->h) / 2;
    headless::SurfacePtr veiled(SDL_ConvertSurface(clear, clear->format, SDL_SWSURFACE));
    blendRect(veiled.get(), x0, y0, x0 + second->w - 1, y0 + second->h - 1, palette[0].bright, strength);
    int n = 0;
    for (int y = y0; y < y0 + second->h; ++y)
        for (int x = x0; x < x0 + second->w; ++x)
            n += !(headless::pixelAt(frame, x, y) == headless::pixelAt(veiled.get(), x, y));
    return n;
}

// One close request while the intro draws reaches the title, which reads it as it reads a
// quit event: the veil's first frame is almost clear and the title waits, the program goes on.
TEST_F(CloseRequests, OneDuringTheIntroReachesTheTitleAsAQuitEvent) {
    const int title = titleStep();
    for (const Stretch& s : introStretches()) {
        if (s.step >= title) continue;
        SCOPED_TRACE(s.name);
        forgetAssets();
        headless::Script script;
        script.closeWindow(s.step);
        script.capture(title);
        script.capture(title + 1);
        script.stopAfter(title + 40);
        const headless::Result r = runGame(script);
        EXPECT_EQ(r.ending, Ending::ScriptEnded);
        ASSERT_EQ(r.frames.size(), 2u);
        EXPECT_EQ(differsFromVeiled(r.frames.at(title).get(), r.frames.at(title + 1).get(), 9), 0)
            << "the veil's first frame is not the quit's almost clear one";
    }
}

// After the intro: a wipe of the curtain and a shot in flight draw frames without reading
// buttons too.
TEST_F(CloseRequests, TheSecondLeavesWithinAFrameDuringAWipe) {
    int wipeFrames = 0, second = -1;
    player.then([] { return onMenu(MainMenu); }, [&] { player.tap(Buttons::A); });
    player.then([] { return !menuShowing(); }, [] { headless::sendCloseRequest(); });
    player.then([&] { return !menuShowing() && ++wipeFrames == 5; }, [&] {
        second = player.step();
        headless::sendCloseRequest();
    });
    player.attach(script);
    script.stopAfter(firstMenuStep() + 200);
    const headless::Result r = runGame(script);
    ASSERT_GE(second, 0);
    EXPECT_EQ(r.ending, Ending::LeftProgram);
    EXPECT_LE(r.steps, second + 1);
}

TEST_F(CloseRequests, TheSecondLeavesWithinAFrameDuringAShot) {
    int second = -1;
    bool inFlight = false;
    planStart(player, FreePlay);
    player.then(inGame, [&] { player.tap(Buttons::A); });
    player.then([] { return !playState.shotReady; }, [] { headless::sendCloseRequest(); });
    player.then([] { return !playState.shotReady; }, [&] {
        second = player.step();
        headless::sendCloseRequest();
    });
    player.attach(script, [&](int, bool) { inFlight = !playState.shotReady; });
    script.stopAfter(firstMenuStep() + 400);
    const headless::Result r = runGame(script);
    ASSERT_GE(second, 0);
    EXPECT_EQ(r.ending, Ending::LeftProgram);
    EXPECT_LE(r.steps, second + 1);
    EXPECT_TRUE(inFlight) << "the shot was over when the program left";
    // A fresh process would start with the shooter loaded; the next run in this one too.
    EXPECT_TRUE(playState.shotReady) << "the shot left behind stays in flight";
}

}  // namespace
