/*
 * Runs the whole program under scripted input and checks what start-up presents: splash, main
 * menu, failure screen, and play without sound files. Each test builds a GameFolder first, because
 * that makes the data folder the run will use, then fills a Script and passes it to start, which
 * returns the captured frames and the ending. What a run loads stays in globals afterwards, so a
 * test can still measure pictures.logo.
 */
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using headless::Ending;

// Runs the program; what it loaded stays until the next forgetAssets, for the test to read.
headless::Result start(headless::Script& script) {
    forgetAssets();
    return runGame(script);
}

class StartUp : public ::testing::Test {
protected:
    // Also runs when an ASSERT leaves a test body early, so a failed test hands no pictures or
    // fonts to the next.
    void TearDown() override { forgetAssets(); }
};

// A save file with everything at its usual start except the picture set.
std::string saveFileWithSet(int quopSet) {
    // These five lines are numbers 0 to 4 with the set third; the loop adds 33 zeros for 5 to 37,
    // making the 38 lines of a whole save.
    std::string text = "0\n4\n" + std::to_string(quopSet) + "\n80\n80\n";
    for (int i = 5; i < 38; ++i) text += "0\n";
    return text;
}

bool black(SDL_Surface* frame, int x, int y) { return headless::pixelAt(frame, x, y) == headless::Rgb{0, 0, 0}; }

// Both corners are included, so rows 10 to 29 make 20 rows. One nonzero colour channel is enough
// to count a pixel.
int litPixels(SDL_Surface* frame, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += !black(frame, x, y);
    return n;
}

TEST_F(StartUp, ShowsTheSplashThenTheMainMenu) {
    GameFolder folder;
    folder.writeSaveFile(saveFileWithSet(1));
    headless::Script script;
    skipIntro(script);
    script.capture(0);
    script.capture(firstMenuStep() + 5);
    const int quitStep = firstMenuStep() + 20;
    script.quit(quitStep);
    // Only a backstop: if the quit were ignored, the run would stop here and its ending would not
    // be LeftProgram.
    script.stopAfter(quitStep + 200);
    int menuFrom = -1, musicAtTheMenu = -1;
    script.onFrame = [&](int step) {
        // Latches on the first frame with one menu loop running; later frames return here, so both
        // values come from that same frame.
        if (menuFrom >= 0 || menuLoopDepth() != 1) return;
        menuFrom = step;
        // A volume of -1 asks for the current music volume without changing it.
        musicAtTheMenu = Mix_VolumeMusic(-1);
    };
    const headless::Result r = start(script);
    EXPECT_EQ(musicAtTheMenu, 80) << "the music plays at the saved volume from the start, not the mixer's 128";

    EXPECT_EQ(r.ending, Ending::LeftProgram);
    EXPECT_LE(r.steps, quitStep + 2) << "the quit event on the MainMenu ends the program";
    EXPECT_EQ(menuFrom, firstMenuStep()) << "the menu loop starts after the skipped intro";
    EXPECT_TRUE(r.frames.count(firstMenuStep() + 5)) << "no menu frames";
    EXPECT_EQ(currentMenu, MainMenu);
    EXPECT_FALSE(r.tracks.empty()) << "music plays from the start";

    ASSERT_TRUE(r.frames.count(0));
    SDL_Surface* splash = r.frames.at(0).get();
    headless::SurfacePtr logo(IMG_Load("data/1.png"));
    ASSERT_TRUE(logo);
    // Converted to the frame's pixel format so that any colour precision the format drops is lost
    // on both sides of the comparison.
    headless::SurfacePtr logoOnScreen(SDL_ConvertSurface(logo.get(), splash->format, SDL_SWSURFACE));
    const int lx = 103, lw = logo->w, lh = logo->h;
    ASSERT_LE(lx + lw, 320);
    int differing = 0, lit = 0;
    for (int y = 0; y < lh; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Columns outside the logo must be black; inside, screen column 103 is compared with
            // logo column 0.
            if (x < lx || x >= lx + lw) {
                differing += !black(splash, x, y);
            } else {
                const headless::Rgb want = headless::pixelAt(logoOnScreen.get(), x - lx, y);
                differing += !(headless::pixelAt(splash, x, y) == want);
                // Without this count an all-black logo would match an empty screen and the test
                // would prove nothing.
                lit += !(want == headless::Rgb{0, 0, 0});
            }
        }
    }
    EXPECT_GT(lit, 0) << "the Logo picture is all black";
    EXPECT_EQ(differing, 0) << "the Logo is not at x 103, y 0 on a black screen";
    EXPECT_GT(litPixels(splash, 130, lh + 142, 220, lh + 160), 0) << "no Loading...";
    EXPECT_GT(litPixels(splash, 0, lh + 2, 319, lh + 18), 0) << "no notice under the Logo";
}

TEST_F(StartUp, MissingFileShowsTheFailureScreenUntilAButton) {
    struct Case {
        const char* missing;
        int quopSet;
    };
    const Case cases[] = {
        {"2.png", 1},  {"1.ttf", 1},  {"1.png", 1},  {"3.png", 1},  {"5.png", 1},
        {"8.png", 1},  {"12.png", 1}, {"26.png", 1}, {"14.png", 1}, {"25.png", 1},
        {"36.png", 2}, {"41.png", 2}, {"33.png", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        GameFolder folder({c.missing});
        // 2.png is the save file itself, so writing it in that case would bring back the file
        // meant to be missing.
        if (std::string(c.missing) != "2.png") folder.writeSaveFile(saveFileWithSet(c.quopSet));

        // The volume buttons work on the failure screen but do not leave it; nothing else
        // ends it either.
        headless::Script waiting;
        waiting.capture(0);
        waiting.capture(1);
        waiting.tap(10, Buttons::VolUp);
        waiting.tap(20, Buttons::VolDown);
        waiting.stopAfter(60);
        const headless::Result r = start(waiting);
        EXPECT_EQ(r.ending, Ending::ScriptEnded);
        ASSERT_GE(r.framesPresented, 1);
        ASSERT_LE(r.framesPresented, 2) << "the failure screen is one frame after the splash";
        // Frames count from 0: the last is frame 0 if the failure screen came without a splash,
        // frame 1 if it followed one.
        ASSERT_TRUE(r.frames.count(r.framesPresented - 1));
        SDL_Surface* failure = r.frames.at(r.framesPresented - 1).get();
        // The text sits below the logo the run left loaded; 64 stands in for its height when no
        // logo was loaded.
        const int top = pictures.logo ? pictures.logo->h : 64;
        EXPECT_GT(litPixels(failure, 0, top, 319, top + 19), 0) << "no first line";
        EXPECT_EQ(litPixels(failure, 0, top + 40, 319, top + 59), 0) << "the splash is not cleared";
        EXPECT_GT(litPixels(failure, 0, top + 140, 319, top + 159), 0) << "no button line";

        headless::Script pressing;
        pressing.tap(15, Buttons::B);
        pressing.stopAfter(60);
        const headless::Result left = start(pressing);
        EXPECT_EQ(left.ending, Ending::LeftProgram);
        // The press comes at step 15, which leaves two steps for the program to end.
        EXPECT_LE(left.steps, 17);
    }
}

TEST_F(StartUp, PlaysWithoutSoundFilesAndDropsTheStaleMusicFile) {
    for (const char* missing : {"", "1.ogg", "1.wav"}) {
        SCOPED_TRACE(missing);
        GameFolder folder({missing});
        folder.writeSaveFile(saveFileWithSet(1));
        // The relative name lands in the test's folder, and the temporary stream closes at the end
        // of the statement, before the run starts.
        std::ofstream("music.raw") << "left by an older build";
        headless::Script script;
        skipIntro(script);
        script.stopAfter(firstMenuStep() + 10);
        const headless::Result r = start(script);
        EXPECT_EQ(r.ending, Ending::ScriptEnded);
        EXPECT_EQ(r.framesPresented, firstMenuStep() + 10);
        struct stat st;
        // stat gives 0 for a file that exists, so this fails if the run left the stale file
        // behind.
        EXPECT_NE(stat("music.raw", &st), 0);
    }
}

}  // namespace
