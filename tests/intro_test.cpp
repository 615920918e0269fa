// The intro: how its title pictures fall, and through the whole program its frames, the
// buttons that end its title, its veils, the music and the curtain it leaves behind.
#include "test_support.h"

#include "board/board.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/intro.h"
#include "gfx/screen_input.h"
#include "menus/menu_loop.h"
#include "platform/buttons.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using headless::Ending;
using headless::SurfacePtr;

struct FallCase {
    const char* name;
    int firstWidth, firstHeight, secondWidth, secondHeight;
    int x1, x2;
    int dropFrames, y2AfterDrop;
    int pushFrames, y2AfterPush;
    int sinkFrames, y1AtEnd;
};

// The second picture starts just above the screen; it drops until its bottom meets the
// first's top, pushes it until it is centred itself, and the first sinks below y 199.
const FallCase fallCases[] = {
    {"SecondShorterThanFirst", 100, 100, 100, 60, 110, 110, 18, 12, 20, 92, 13, 202},
    {"OddSizesTruncate", 101, 101, 163, 61, 109, 78, 18, 11, 20, 91, 13, 201},
    {"TallSecondLeavesNothingToSink", 100, 100, 100, 200, 110, 110, 18, -128, 37, 20, 0, 218},
};

void PrintTo(const FallCase& c, std::ostream* os) { *os << c.name; }

class TitleFall : public ::testing::TestWithParam<FallCase> {};

TEST_P(TitleFall, TakesTheFramesItsSizesGive) {
    const FallCase& c = GetParam();
    TitlePlaces p = startingTitlePlaces(c.firstWidth, c.firstHeight, c.secondWidth, c.secondHeight);
    EXPECT_EQ(p.x1, c.x1);
    EXPECT_EQ(p.x2, c.x2);
    EXPECT_EQ(p.y1, (240 - c.firstHeight) / 2);
    EXPECT_EQ(p.y2, -c.secondHeight);
    auto framesOf = [&p](TitleMotion motion) {
        int n = 0;
        while (moveTitle(p, motion)) ++n;
        return n;
    };
    EXPECT_EQ(framesOf(TitleMotion::Drop), c.dropFrames);
    EXPECT_EQ(p.y2, c.y2AfterDrop);
    EXPECT_EQ(framesOf(TitleMotion::Push), c.pushFrames);
    EXPECT_EQ(p.y2, c.y2AfterPush);
    EXPECT_EQ(framesOf(TitleMotion::Sink), c.sinkFrames);
    EXPECT_EQ(p.y1, c.y1AtEnd);
    EXPECT_EQ(p.x1, c.x1) << "the pictures only move down";
    EXPECT_EQ(p.x2, c.x2);
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleFall, ::testing::ValuesIn(fallCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pixels of a w x h region that differ between a frame at (fx, fy) and a picture at (px, py).
int differingPixels(SDL_Surface* frame, int fx, int fy, SDL_Surface* picture, int px, int py, int w, int h) {
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += !(headless::pixelAt(frame, fx + x, fy + y) == headless::pixelAt(picture, px + x, py + y));
    return n;
}

SurfacePtr copyOf(SDL_Surface* s) { return SurfacePtr(SDL_ConvertSurface(s, s->format, SDL_SWSURFACE)); }

SDL_Surface* secondTitle() { return pictures.titleHalves[1]; }
int secondX() { return (320 - secondTitle()->w) / 2; }
int secondY() { return (240 - secondTitle()->h) / 2; }
// Rows of the second title picture above the letters (whose renderings start 34 rows down).
constexpr int BandAboveLetters = 30;

// The first frame of the menu loop, or -1.
struct MenuWatch {
    int from = -1;
    void attach(headless::Script& script) {
        script.onFrame = [this](int step) {
            if (from < 0 && menuLoopDepth() == 1) from = step;
        };
    }
};

class Intro : public ::testing::Test {
protected:
    void SetUp() override { forgetAssets(); }
    void TearDown() override { forgetAssets(); }
    GameFolder folder;
};

TEST_F(Intro, FadesFromTheSplashThroughThePictureToTheFallingTitleAndTheMusic) {
    // Frame 0 is the splash; the intro's fades take 26 frames each, and the hold on the
    // picture draws none.
    const int title = titleStep();
    const int pictureShown = 1 + 26 + 26, fallFrom = 1 + 4 * 26;
    headless::Script script;
    for (int step : {0, 1, pictureShown}) script.capture(step);
    script.stopAfter(title + 3);

    // Every frame of the fall shows the two pictures at the places the motions give.
    std::vector<TitlePlaces> fall;
    SurfacePtr expected;
    int fallFramesChecked = 0, fallFramesWrong = 0;
    script.onFrame = [&](int step) {
        if (step < fallFrom) return;  // the title pictures load after the splash
        SDL_Surface* first = pictures.titleHalves[0];
        SDL_Surface* second = pictures.titleHalves[1];
        if (fall.empty()) {
            TitlePlaces p = startingTitlePlaces(first->w, first->h, second->w, second->h);
            for (TitleMotion motion : {TitleMotion::Drop, TitleMotion::Push, TitleMotion::Sink})
                while (moveTitle(p, motion)) fall.push_back(p);
            expected = copyOf(screen);
        }
        const int i = step - fallFrom;
        if (i >= int(fall.size())) return;
        SDL_FillRect(expected.get(), nullptr, 0);
        SDL_Rect at1{Sint16(fall[i].x1), Sint16(fall[i].y1), 0, 0}, at2{Sint16(fall[i].x2), Sint16(fall[i].y2), 0, 0};
        SDL_BlitSurface(first, nullptr, expected.get(), &at1);
        SDL_BlitSurface(second, nullptr, expected.get(), &at2);
        ++fallFramesChecked;
        fallFramesWrong += differingPixels(screen, 0, 0, expected.get(), 0, 0, 320, 240) != 0;
    };
    const headless::Result r = runGame(script);

    ASSERT_TRUE(r.frames.count(0) && r.frames.count(1) && r.frames.count(pictureShown));
    EXPECT_EQ(differingPixels(r.frames.at(1).get(), 0, 0, r.frames.at(0).get(), 0, 0, 320, 240), 0)
        << "the first fade starts from the splash itself";
    SurfacePtr loaded(IMG_Load("data/29.png"));
    ASSERT_TRUE(loaded);
    SurfacePtr picture(SDL_ConvertSurface(loaded.get(), r.frames.at(0)->format, SDL_SWSURFACE));
    EXPECT_EQ(differingPixels(r.frames.at(pictureShown).get(), 0, 0, picture.get(), 0, 0, 320, 240), 0)
        << "the fade to black starts from the whole picture";

    EXPECT_EQ(fallFramesChecked, int(fall.size()));
    EXPECT_GT(fallFramesChecked, 0);
    EXPECT_EQ(fallFramesWrong, 0);

    ASSERT_EQ(r.tracks.size(), 1u);
    EXPECT_EQ(r.tracks[0].first, title) << "the music starts after the grey flash, with the title";
}

TEST_F(Intro, WithoutItsPictureTheFadesShowOnlyTheVeilsAndTheGameGoesOn) {
    GameFolder without({"29.png"});
    headless::Script script;
    skipIntro(script);
    const int middleOfPictureFade = 1 + 26 + 13;
    script.capture(middleOfPictureFade);
    MenuWatch menu;
    menu.attach(script);
    script.stopAfter(firstMenuStep() + 2);
    const headless::Result r = runGame(script);

    ASSERT_TRUE(r.frames.count(middleOfPictureFade));
    SDL_Surface* frame = r.frames.at(middleOfPictureFade).get();
    const headless::Rgb corner = headless::pixelAt(frame, 0, 0);
    EXPECT_GT(corner.r, 0) << "no orange veil";
    int other = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) other += !(headless::pixelAt(frame, x, y) == corner);
    EXPECT_EQ(other, 0) << "the fade is one colour without the picture";
    EXPECT_EQ(menu.from, firstMenuStep());
}

TEST_F(Intro, PressBShowsFor49FramesAndHidesFor17) {
    // The title screen starts after five frames of the clearing veil, which count the
    // blink up by 2 each: so its first period is shown for 39 frames only.
    const int from = titleStep() + 5;
    headless::Script script;
    script.stopAfter(from + 140);
    std::vector<std::pair<bool, int>> runs;  // (shown, frames)
    script.onFrame = [&](int step) {
        if (step < from) return;
        bool shown = false;
        for (int y = 212; y < 230 && !shown; ++y)
            for (int x = 130; x < 200 && !shown; ++x)
                shown = headless::pixelAt(screen, x, y) == headless::Rgb{255, 255, 255};
        if (runs.empty() || runs.back().first != shown) runs.emplace_back(shown, 0);
        ++runs.back().second;
    };
    runGame(script);

    ASSERT_GE(runs.size(), 5u);
    const std::vector<std::pair<bool, int>> periods = {{true, 39}, {false, 17}, {true, 49}, {false, 17}};
    for (size_t i = 0; i < periods.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i], periods[i]);
    }
    EXPECT_TRUE(runs[4].first);
}

// What an event does to the title, by when the menu loop comes up: an event seen while the
// veil clears either goes at once to the closing curtain (8 frames) and the opening on the
// MainMenu (16), or does nothing; on the title screen the frame is finished first.
struct TitleEventCase {
    const char* name;
    enum Kind { Press, Release, Quit } kind;
    int button;
    int at;      // steps after the title's first frame (the first 5 clear its veil)
    int menuAt;  // steps after the title's first frame; -1: the title is still waiting
};

constexpr int Skipped(int at) { return at + 8 + 16; }
constexpr int EndedAfterFrame(int at) { return at + 1 + 8 + 16; }

const TitleEventCase titleEventCases[] = {
    {"AWhileTheVeilClearsGoesToTheCurtainAtOnce", TitleEventCase::Press, Buttons::A, 2, Skipped(2)},
    {"StartToo", TitleEventCase::Press, Buttons::Start, 0, Skipped(0)},
    {"SelectToo", TitleEventCase::Press, Buttons::Select, 1, Skipped(1)},
    {"BToo", TitleEventCase::Press, Buttons::B, 4, Skipped(4)},
    {"XToo", TitleEventCase::Press, Buttons::X, 3, Skipped(3)},
    {"YToo", TitleEventCase::Press, Buttons::Y, 2, Skipped(2)},
    {"TheStickClickToo", TitleEventCase::Press, Buttons::Click, 4, Skipped(4)},
    {"APressedDuringTheFadesWaitsForTheTitle", TitleEventCase::Press, Buttons::A, -60, Skipped(0)},
    {"UpWhileTheVeilClearsDoesNothing", TitleEventCase::Press, Buttons::Up, 1, -1},
    {"ADiagonalWhileTheVeilClearsDoesNothing", TitleEventCase::Press, Buttons::DownRight, 3, -1},
    {"LWhileTheVeilClearsDoesNothing", TitleEventCase::Press, Buttons::L, 2, -1},
    {"VolumeWhileTheVeilClearsDoesNothing", TitleEventCase::Press, Buttons::VolUp, 0, -1},
    {"QuitWhileTheVeilClearsLeadsToTheTitleScreen", TitleEventCase::Quit, 0, 2, -1},
    {"DownOnTheTitleEndsItAfterTheFrame", TitleEventCase::Press, Buttons::Down, 10, EndedAfterFrame(10)},
    {"ROnTheTitleEndsIt", TitleEventCase::Press, Buttons::R, 40, EndedAfterFrame(40)},
    {"VolumeOnTheTitleEndsIt", TitleEventCase::Press, Buttons::VolDown, 5, EndedAfterFrame(5)},
    {"QuitOnTheTitleEndsIt", TitleEventCase::Quit, 0, 7, EndedAfterFrame(7)},
    {"AReleaseOnTheTitleDoesNothing", TitleEventCase::Release, Buttons::Right, 10, -1},
};

void PrintTo(const TitleEventCase& c, std::ostream* os) { *os << c.name; }

class TitleEvents : public ::testing::TestWithParam<TitleEventCase> {
protected:
    void SetUp() override { forgetAssets(); }
    void TearDown() override { forgetAssets(); }
    GameFolder folder;
};

TEST_P(TitleEvents, EndTheTitleOrNot) {
    const TitleEventCase& c = GetParam();
    const int title = titleStep();
    headless::Script script;
    const int at = title + c.at;
    if (c.kind == TitleEventCase::Press) script.tap(at, c.button);
    else if (c.kind == TitleEventCase::Release) script.release(at, c.button);
    else script.quit(at);
    MenuWatch menu;
    menu.attach(script);
    script.stopAfter(title + 120);
    const headless::Result r = runGame(script);

    EXPECT_EQ(r.ending, Ending::ScriptEnded);
    EXPECT_EQ(menu.from, c.menuAt < 0 ? -1 : title + c.menuAt);
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleEvents, ::testing::ValuesIn(titleEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Intro, AReleasedDirectionClearsTheGamesHeldFlags) {
    const int title = titleStep();
    headless::Script script;
    script.release(title + 2, Buttons::UpRight);  // while the veil clears
    script.release(title + 8, Buttons::Down);     // on the title
    script.stopAfter(title + 12);
    script.onFrame = [title](int step) {
        if (step == title - 1) heldDirections = HeldDirections{true, true, true, true};
    };
    runGame(script);
    EXPECT_FALSE(heldDirections.up);
    EXPECT_FALSE(heldDirections.right);
    EXPECT_FALSE(heldDirections.down);
    EXPECT_TRUE(heldDirections.left) << "left was never released";
}

TEST_F(Intro, AQuitWhileTheVeilClearsShowsThatFrameAlmostClearThenTheTitle) {
    const int title = titleStep();
    headless::Script script;
    script.quit(title + 2);
    for (int step : {title + 1, title + 2, title + 3}) script.capture(step);
    script.stopAfter(title + 5);
    const headless::Result r = runGame(script);
    ASSERT_EQ(r.frames.size(), 3u);

    // Over the title picture the frames differ only by their veils: the stars pass behind
    // it, and the letters are the same in every frame.
    SDL_Surface* clear = r.frames.at(title + 3).get();
    SDL_Surface* second = secondTitle();
    const int x = secondX(), y = secondY(), w = second->w, h = second->h;
    EXPECT_EQ(differingPixels(clear, x, y, second, 0, 0, w, BandAboveLetters), 0)
        << "after the quit's frame comes the title screen, without a veil";
    auto veiled = [&](int strength) {
        SurfacePtr frame = copyOf(clear);
        blendRect(frame.get(), x, y, x + w - 1, y + h - 1, palette[0].bright, strength);
        return frame;
    };
    auto titleDiffers = [&](int step, SDL_Surface* expected) {
        return differingPixels(r.frames.at(step).get(), x, y, expected, x, y, w, h);
    };
    EXPECT_EQ(titleDiffers(title + 1, veiled(200).get()), 0) << "the veil clears 250, 200, ...";
    EXPECT_EQ(titleDiffers(title + 2, veiled(9).get()), 0) << "the quit's frame is almost clear";
    EXPECT_NE(titleDiffers(title + 2, clear), 0) << "but not quite";
}

TEST_F(Intro, LeavesTheTitleOnTheCurtainForEveryLaterWipe) {
    headless::Script script;
    skipIntro(script);
    const int menu = firstMenuStep();
    const int lastClosing = menu - 16 - 1;
    script.capture(lastClosing);
    script.tap(menu + 2, Buttons::A);  // the MainMenu's first entry changes the screen
    script.stopAfter(menu + 40);
    // The fully closed curtain of a wipe after the intro: both halves whole in place.
    SurfacePtr closed;
    script.onFrame = [&](int) {
        if (closed || menuLoopDepth() != 1) return;
        SDL_Surface* left = pictures.curtainHalves[0];
        SDL_Surface* right = pictures.curtainHalves[1];
        if (differingPixels(screen, 0, 0, left, 0, 0, 160, 240) == 0 &&
            differingPixels(screen, 160, 0, right, 0, 0, 160, 240) == 0)
            closed = copyOf(screen);
    };
    const headless::Result r = runGame(script);

    ASSERT_TRUE(r.frames.count(lastClosing));
    SDL_Surface* second = secondTitle();
    EXPECT_EQ(differingPixels(r.frames.at(lastClosing).get(), secondX(), secondY(), second, 0, 0, second->w,
                              BandAboveLetters),
              0)
        << "the title stays in front of the closing curtain";

    ASSERT_TRUE(closed) << "no closed curtain after the intro";
    EXPECT_EQ(differingPixels(closed.get(), secondX(), secondY(), second, 0, 0, second->w, BandAboveLetters), 0)
        << "the title picture is on the curtain";
    int white = 0;
    for (int y = secondY() + 34; y < secondY() + 120; ++y)
        for (int x = secondX() - 55; x < secondX(); ++x)
            white += headless::pixelAt(closed.get(), x, y) == headless::Rgb{255, 255, 255};
    EXPECT_GT(white, 100) << "no QU on the curtain";
    SurfacePtr plain(IMG_Load("data/12.png"));
    ASSERT_TRUE(plain);
    SurfacePtr plainOnScreen(SDL_ConvertSurface(plain.get(), closed->format, SDL_SWSURFACE));
    EXPECT_GT(differingPixels(closed.get(), 0, 0, plainOnScreen.get(), 0, 0, 160, 240), 0);
}

}  // namespace
