// Golden frames: every screen of the game, drawn by the real program run headless, compared
// pixel for pixel with the reference frames kept in tests/golden/NAME.png. A moved box, a
// colour one step off or a draw call left out changes pixels that no check of the game's
// state can see.
//
// On a difference the test writes the frame it got and a picture of the difference into
// golden-failures/ in the build folder. When a change of the picture is intended,
// scripts/regolden.sh writes the references anew (QUOPZ_REGOLDEN=1 in the environment), so
// that the change shows in the commit; look at every frame it rewrites before committing.
#include "test_support.h"

#include "board/board.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/challenge.h"
#include "modes/play_loop.h"
#include "modes/tutorial.h"
#include "gfx/screen_input.h"
#include "platform/buttons.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int Width = 320, Height = 240;

// A frame as 8-bit RGB, row after row.
using Rgb24 = std::vector<unsigned char>;

Rgb24 rgbOf(SDL_Surface* frame) {
    Rgb24 out;
    out.reserve(Width * Height * 3);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const headless::Rgb p = headless::pixelAt(frame, x, y);
            out.insert(out.end(), {(unsigned char)p.r, (unsigned char)p.g, (unsigned char)p.b});
        }
    }
    return out;
}

bool writePng(const std::string& path, const Rgb24& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = Width;
    image.height = Height;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// Empty when the file is missing or not a 320 x 240 picture.
Rgb24 readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    Rgb24 pixels(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    if (!read || image.width != Width || image.height != Height) return {};
    return pixels;
}

std::string referencePath(const std::string& name) { return std::string(QUOPZ_GOLDEN_DIR) + "/" + name + ".png"; }

// --- Where FreeType draws curves otherwise --------------------------------------------------

// FreeType 2.12 (Debian 12's) flattens the curves of a glyph in one of two ways, chosen when
// it is compiled (BEZIER_USE_DDA in its ftgrays.c): by forward differences on x86-64 and
// aarch64, by halving the curve on other CPUs, 32-bit ARM among them. Both cut a curve into
// the same number of straight pieces, but halving rounds every point it makes to a 256th of
// a pixel, so the pieces end a little apart: the title face's curved letters (80 points: the
// title's Q, O and C) get a few edge pixels whose coverage is one or two 256ths apart. SDL's
// blit, and ours as it, keeps 5 bits of the alpha, so now and then one of them lands a step
// apart on the screen. The glyphs' outlines are the same everywhere; only the rasteriser
// differs. The references are drawn by forward differences. Where FreeType halves curves, a
// frame may differ from its reference in at most CurvePixelsAllowed pixels, each by no more
// than one step of the 5-bit alpha can move it; anything more, and anything at all
// elsewhere, fails.
#if defined(__SSE2__) || defined(__x86_64__) || defined(__aarch64__)
constexpr int CurvePixelsAllowed = 0;
#else
constexpr int CurvePixelsAllowed = 4;
#endif

// One step of the alpha moves a channel of the 5-6-5 screen by at most a 32nd of its range:
// less than one step of red and blue, less than two of green.
bool withinOneAlphaStep(const unsigned char* reference, const unsigned char* actual) {
    const int bits[3] = {5, 6, 5}, most[3] = {1, 2, 1};
    for (int c = 0; c < 3; ++c) {
        const int shift = 8 - bits[c];
        if (std::abs((reference[c] >> shift) - (actual[c] >> shift)) > most[c]) return false;
    }
    return true;
}

// --- Save files ----------------------------------------------------------------------------

struct Save {
    int overall = 0, quopSpeed = 4, quopSet = 1, volume = 96, bestShot = 0, longestRel = 0, noMiss = 0,
        mostSets = 0, mostQuops = 0, relTimer = 0, fixedTimer = 0;
    std::array<int, LevelCount> levels{Open};  // level 1 open, the others locked

    std::string text() const {
        std::string s;
        for (int v : {overall, quopSpeed, quopSet, volume, volume, bestShot, longestRel, noMiss, mostSets, mostQuops,
                      relTimer, fixedTimer, 0})
            s += std::to_string(v) + "\n";
        for (int state : levels) s += std::to_string(state) + "\n";
        return s;
    }
};

// A player with a past: records in every line, and levels completed, open and locked.
Save seasoned() {
    Save s;
    s.overall = 412, s.bestShot = 75, s.longestRel = 96, s.noMiss = 233, s.mostSets = 5, s.mostQuops = 21,
    s.relTimer = 187, s.fixedTimer = 164;
    const char* states = "22222"
                         "22121"
                         "21111"
                         "01000"
                         "00000";
    for (int n = 0; n < LevelCount; ++n) s.levels[n] = states[n] - '0';
    return s;
}

Save secondSet() {
    Save s = seasoned();
    s.quopSet = 2;
    return s;
}

Save allCompleted() {
    Save s = seasoned();
    s.levels.fill(Completed);
    return s;
}

// --- Plans ---------------------------------------------------------------------------------

// What a case's plan works with: the player, and the frame to take.
struct Walk {
    Player& player;
    headless::Script& script;
    headless::SurfacePtr frame;

    // A condition that holds once `frames` frames have been presented since it was first asked.
    Player::Condition framesLater(int frames) {
        auto left = std::make_shared<int>(frames);
        return [this, left] { return !player.idle() && --*left <= 0; };
    }
    // Takes the frame on the screen now, and ends the run.
    void take() {
        frame = copyOfScreen();
        script.lastStep = player.step() + 1;
    }
    void takeWhen(Player::Condition ready) {
        player.then(std::move(ready), [this] { take(); });
    }
    // Waits until `ready`, then `frames` more frames, then takes the frame.
    void takeAfter(Player::Condition ready, int frames) {
        player.then(std::move(ready), [] {});
        takeWhen(framesLater(frames));
    }
    void takeOnMenu(int menu) { takeAfter([menu] { return onMenu(menu); }, 12); }
    void takeAtStep(int step) {
        takeWhen([this, step] { return player.step() >= step; });
    }
    void takeOnIdle() { takeWhen([this] { return player.idle(); }); }

    // In a game: fires, then moves one step right, and again, until `enough` holds (asked
    // from the first shot on).
    void fireUntil(std::function<bool()> enough) {
        auto turn = std::make_shared<int>(0);
        player.then(
            [this, turn, enough] {
                if (*turn > 0 && enough()) return true;
                if (player.idle() || !inGame() || !playState.shotReady) return false;
                if (++*turn % 8 == 0) player.tap(*turn % 16 == 0 ? Buttons::Right : Buttons::A);
                return false;
            },
            [] {});
    }
    bool anyExplosionAt(int frame) const {
        for (int x = 0; x < BoardSize; ++x)
            for (int y = 0; y < BoardSize; ++y)
                if (board[x][y].kind == 0 && !board[x][y].explosionDone && board[x][y].explosionFrame == frame)
                    return true;
        return false;
    }
    void startLevel(int level) {
        planGrid(player);
        planCursorTo(player, level);
        player.then([this] { return player.idle(); }, [this] { player.tap(Buttons::A); });  // yes
    }
    // The multi-player menu with three players chosen.
    void threePlayers() {
        player.choose(MainMenu, 1);
        player.then([] { return onMenu(MultiPlayerMenu); }, [this] { player.tap(Buttons::Right); });
        player.then([] { return menus[MultiPlayerMenu][0].value == 3; }, [] {});
        player.then(framesLater(4), [] {});
        player.choose(MultiPlayerMenu, 2);
    }
    void quitWhenReady() {
        player.then([] { return inGame() && playState.shotReady; }, [] { headless::sendQuit(); });
    }
};

bool someQuopsExploded() { return playState.quopsExploded > 0; }

struct GoldenCase {
    const char* name;
    Save save;
    void (*plan)(Walk&);
    std::vector<std::string> without = {};  // data files left out
    bool pastIntro = true;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

const GoldenCase goldenCases[] = {
    {"splash", Save{}, [](Walk& w) { w.takeWhen([] { return true; }); }, {}, false},
    {"title", Save{}, [](Walk& w) { w.takeAtStep(titleStep() + 20); }, {}, false},
    // "Press B" blinks: each edge of its first full hidden run, so the shown and the hidden
    // lengths are held to the frame here too.
    {"title_press_b_last_shown", Save{}, [](Walk& w) { w.takeAtStep(titleStep() + 43); }, {}, false},
    {"title_press_b_first_hidden", Save{}, [](Walk& w) { w.takeAtStep(titleStep() + 44); }, {}, false},
    {"title_press_b_last_hidden", Save{}, [](Walk& w) { w.takeAtStep(titleStep() + 60); }, {}, false},
    {"title_press_b_back", Save{}, [](Walk& w) { w.takeAtStep(titleStep() + 61); }, {}, false},
    {"main_menu", seasoned(), [](Walk& w) { w.takeOnMenu(MainMenu); }},
    {"single_player_menu", seasoned(), [](Walk& w) {
         w.player.choose(MainMenu, 0);
         w.takeOnMenu(SinglePlayerMenu);
     }},
    {"timer_menu", seasoned(), [](Walk& w) {
         w.player.choose(MainMenu, 0).choose(SinglePlayerMenu, 1);
         w.takeOnMenu(TimerMenu);
     }},
    {"multi_player_menu", seasoned(), [](Walk& w) {
         w.player.choose(MainMenu, 1);
         w.takeOnMenu(MultiPlayerMenu);
     }},
    {"options_menu", seasoned(), [](Walk& w) {
         w.player.choose(MainMenu, 3);
         w.takeOnMenu(OptionsMenu);
     }},
    {"options_menu_second_set", secondSet(), [](Walk& w) {
         w.player.choose(MainMenu, 3);
         w.takeOnMenu(OptionsMenu);
     }},
    {"pause_menu", seasoned(), [](Walk& w) {
         planStart(w.player, FreePlay);
         w.player.then([] { return inGame(); }, [&w] { w.player.tap(Buttons::Start); });
         w.takeAfter(inPause, 12);
     }},
    // The side panels.
    {"free_play_exploding", seasoned(), [](Walk& w) {
         planStart(w.player, FreePlay);
         w.fireUntil(someQuopsExploded);
         w.takeWhen([&w] { return w.anyExplosionAt(6); });
     }},
    // The last of an explosion's twelve pictures, on the frame before the cells show empty.
    {"free_play_explosion_last", seasoned(), [](Walk& w) {
         planStart(w.player, FreePlay);
         w.fireUntil(someQuopsExploded);
         w.takeWhen([&w] { return w.anyExplosionAt(12); });
     }},
    {"free_play_second_set", secondSet(), [](Walk& w) {
         planStart(w.player, FreePlay);
         w.fireUntil(someQuopsExploded);
         w.takeWhen([&w] { return w.anyExplosionAt(6); });
     }},
    {"shot_in_flight", seasoned(), [](Walk& w) {
         planStart(w.player, FreePlay);
         w.player.then([&w] { return inGame() && !w.player.idle(); }, [&w] { w.player.tap(Buttons::A); });
         w.takeWhen([] { return !playState.shotReady && playState.currentQuop.y >= 14; });
     }},
    {"fixed_timer_red", seasoned(), [](Walk& w) {
         planStart(w.player, FixedTimer);
         w.takeAfter([] { return inGame() && playState.timeLeft == 8; }, 3);
     }},
    {"relative_timer", seasoned(), [](Walk& w) {
         planStart(w.player, RelativeTimer);
         w.takeAfter(inGame, 20);
     }},
    {"no_miss", seasoned(), [](Walk& w) {
         planStart(w.player, NoMiss);
         w.takeAfter(inGame, 20);
     }},
    {"multi_player_first_box", seasoned(), [](Walk& w) {
         w.threePlayers();
         w.takeOnIdle();
     }},
    {"multi_player_three", seasoned(), [](Walk& w) {
         w.threePlayers();
         w.player.then([&w] { return w.player.idle(); }, [&w] { w.player.tap(Buttons::A); });
         w.fireUntil(someQuopsExploded);
         w.takeAfter([] { return true; }, 20);
     }},
    {"challenge_level", seasoned(), [](Walk& w) {
         w.startLevel(9);
         w.takeAfter(inGame, 20);
     }},
    {"challenge_objective", seasoned(), [](Walk& w) {
         w.startLevel(9);
         w.player.then(w.framesLater(20), [&w] { w.player.tap(Buttons::Select); });
         w.takeOnIdle();
     }},
    // The results, one of each headline.
    {"results_statistics", seasoned(), [](Walk& w) {
         planStart(w.player, FreePlay);
         w.fireUntil(someQuopsExploded);
         w.quitWhenReady();
         w.takeOnIdle();
     }},
    {"results_new_high_score", Save{}, [](Walk& w) {
         planStart(w.player, FreePlay);
         w.fireUntil([] { return playState.scores[playState.currentPlayer] > 0; });
         w.quitWhenReady();
         w.takeOnIdle();
     }},
    {"results_final_board", seasoned(), [](Walk& w) {
         planStart(w.player, FreePlay);
         w.fireUntil(someQuopsExploded);
         w.quitWhenReady();
         w.player.then([&w] { return w.player.idle(); }, [&w] { w.player.tap(Buttons::Select); });
         w.takeAfter([&w] { return !w.player.idle(); }, 20);
     }},
    {"results_missed", seasoned(), [](Walk& w) {
         planStart(w.player, NoMiss);
         w.fireUntil([] { return !inGame(); });  // the first miss ends the game
         w.takeOnIdle();
     }},
    {"results_out_of_time", seasoned(), [](Walk& w) {
         planStart(w.player, RelativeTimer);
         w.takeOnIdle();
     }},
    {"results_multi_player", seasoned(), [](Walk& w) {
         w.threePlayers();
         w.player.then([&w] { return w.player.idle(); }, [&w] { w.player.tap(Buttons::A); });
         w.fireUntil([] { return playState.shots >= 4; });
         w.quitWhenReady();
         w.takeOnIdle();
     }},
    // Level 1 won for the first time: levels 2 and 6 open.
    {"results_level_won", Save{}, [](Walk& w) {
         w.startLevel(1);
         w.player.then(inGame, [] { playState.quopsExploded = 75; });
         w.takeOnIdle();
     }},
    {"results_level_failed", seasoned(), [](Walk& w) {
         w.startLevel(9);
         w.player.then(w.framesLater(20), [] { headless::sendQuit(); });
         w.takeOnIdle();
     }},
    {"congratulation", allCompleted(), [](Walk& w) {
         w.startLevel(1);
         w.player.then(inGame, [] { playState.quopsExploded = 75; });
         w.player.then([&w] { return w.player.idle(); }, [&w] { w.player.tap(Buttons::B); });
         w.player.then([&w] { return !w.player.idle(); }, [] {});
         w.takeOnIdle();
     }},
    {"credits", allCompleted(), [](Walk& w) {
         w.startLevel(1);
         w.player.then(inGame, [] { playState.quopsExploded = 75; });
         w.player.then([&w] { return w.player.idle(); }, [&w] { w.player.tap(Buttons::B); });
         w.player.then([&w] { return !w.player.idle(); }, [] {});
         w.player.then([&w] { return w.player.idle(); }, [&w] { w.player.tap(Buttons::B); });
         w.takeAfter([&w] { return !w.player.idle(); }, 30);
     }},
    // The other screens.
    {"high_scores", seasoned(), [](Walk& w) {
         w.player.choose(MainMenu, 2);
         w.takeAfter([&w] { return !onMenu(MainMenu) && !w.player.idle(); }, 40);
     }},
    {"challenge_grid", seasoned(), [](Walk& w) {
         planGrid(w.player);
         w.player.then([&w] { return onGrid(w.player); }, [&w] { w.player.press(Buttons::Down); });
         w.player.then([] { return gridCursorLevel() == 6; }, [&w] {
             w.player.release(Buttons::Down);
             w.player.press(Buttons::Right);
         });
         w.player.then([] { return gridCursorLevel() == 8; }, [&w] { w.player.release(Buttons::Right); });
         w.takeWhen(w.framesLater(8));
     }},
    {"level_prompt", seasoned(), [](Walk& w) {
         planGrid(w.player);
         planCursorTo(w.player, 8);
         w.takeOnIdle();
     }},
    {"tutorial", seasoned(), [](Walk& w) {
         w.player.choose(MainMenu, 0).choose(SinglePlayerMenu, 4);
         w.player.then([] { return tutorialMessageNumber() > 0 && !menuShowing(); }, [] {});
         w.player.then(w.framesLater(20), [&w] { w.player.tap(Buttons::A); });
         w.takeAfter([] { return tutorialMessageNumber() == 2; }, 10);
     }},
    // With the shooter on the bottom edge the band moves to the top.
    {"tutorial_band_on_top", seasoned(), [](Walk& w) {
         w.player.choose(MainMenu, 0).choose(SinglePlayerMenu, 4);
         w.player.then([] { return tutorialMessageNumber() > 0 && !menuShowing(); }, [] {});
         w.player.then(w.framesLater(20), [&w] { w.player.tap(Buttons::Down); });
         w.takeAfter([] { return playState.shooterSide == Bottom; }, 10);
     }},
    {"load_failure", Save{}, [](Walk& w) { w.takeOnIdle(); }, {"7.png"}, false},
};

// The folder of the frames written on a failure, made on first use.
std::string failureFolder() {
    const std::string folder = QUOPZ_GOLDEN_FAILURES;
    mkdir(folder.c_str(), 0755);
    return folder;
}

// The reference in grey at a third of its brightness, every differing pixel in magenta.
Rgb24 diffPicture(const Rgb24& reference, const Rgb24& actual) {
    Rgb24 out(reference.size());
    for (size_t i = 0; i < out.size(); i += 3) {
        const bool differs = reference[i] != actual[i] || reference[i + 1] != actual[i + 1] ||
                             reference[i + 2] != actual[i + 2];
        const unsigned char grey = (reference[i] + reference[i + 1] + reference[i + 2]) / 9;
        out[i] = differs ? 255 : grey;
        out[i + 1] = differs ? 0 : grey;
        out[i + 2] = differs ? 255 : grey;
    }
    return out;
}

bool regolden() {
    const char* flag = std::getenv("QUOPZ_REGOLDEN");
    return flag && *flag && std::string(flag) != "0";
}

// Start-up sets what a game needs, but leaves alone what a fresh process has anyway and what
// the run before may have left: the game's mode and players (the tutorial's panel is that of
// the last game), a shot or an explosion cut short where that run ended, the repeat phase of
// held directions. Each frame is then the same, alone or after any other.
void startAsAFreshProcess() {
    playState.~PlayState();
    new (&playState) PlayState();
    board = Board{};
    repeatPhase = 0;
    volumeDelta = 0;
}

class GoldenFrame : public ::testing::TestWithParam<GoldenCase> {
protected:
    void SetUp() override { forgetAssets(); }
    void TearDown() override { forgetAssets(); }
};

TEST_P(GoldenFrame, MatchesItsReference) {
    const GoldenCase& c = GetParam();
    headless::SurfacePtr frame;
    {
        GameFolder folder(c.without);
        folder.writeSaveFile(c.save.text());
        Player player;
        headless::Script script;
        startAsAFreshProcess();
        Walk walk{player, script, nullptr};
        c.plan(walk);
        player.attach(script, {}, c.pastIntro);
        script.stopAfter(6000);
        runGame(script);
        frame = std::move(walk.frame);
    }
    ASSERT_TRUE(frame) << "the walk never reached its frame";
    const Rgb24 actual = rgbOf(frame.get());
    const std::string name = c.name;
    if (regolden()) {
        ASSERT_TRUE(writePng(referencePath(name), actual)) << referencePath(name);
        std::printf("wrote %s\n", referencePath(name).c_str());
        return;
    }
    const Rgb24 reference = readPng(referencePath(name));
    const std::string actualPath = failureFolder() + "/" + name + ".actual.png";
    if (reference.empty()) {
        writePng(actualPath, actual);
        FAIL() << "no reference " << referencePath(name) << "; the frame is " << actualPath
               << " (scripts/regolden.sh writes the references)";
    }
    int differing = 0, nearly = 0, left = Width, top = Height, right = -1, bottom = -1;
    std::string nearPixels;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const size_t i = size_t(y * Width + x) * 3;
            if (reference[i] == actual[i] && reference[i + 1] == actual[i + 1] && reference[i + 2] == actual[i + 2])
                continue;
            ++differing;
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
            if (withinOneAlphaStep(&reference[i], &actual[i])) {
                ++nearly;
                nearPixels += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    const std::string diffPath = failureFolder() + "/" + name + ".diff.png";
    if (differing > 0 && differing == nearly && differing <= CurvePixelsAllowed) {
        // Said, so that the log shows what was let through.
        std::printf("%s: %d pixels one alpha step from the reference, allowed where FreeType halves curves:%s\n",
                    name.c_str(), differing, nearPixels.c_str());
        differing = 0;
    }
    if (differing == 0) {
        // What an earlier failure left would only mislead.
        std::remove(actualPath.c_str());
        std::remove(diffPath.c_str());
    } else {
        writePng(actualPath, actual);
        writePng(diffPath, diffPicture(reference, actual));
        ADD_FAILURE() << differing << " pixels differ from " << referencePath(name) << ", within (" << left << ", "
                      << top << ")-(" << right << ", " << bottom << "); the frame: " << actualPath
                      << ", the difference: " << diffPath
                      << ". If the change is intended, scripts/regolden.sh writes the reference anew.";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, GoldenFrame, ::testing::ValuesIn(goldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// A reference without a case is a screen no longer checked.
TEST(GoldenFrames, EveryReferenceHasACase) {
    std::set<std::string> names;
    for (const GoldenCase& c : goldenCases) names.insert(std::string(c.name) + ".png");
    DIR* d = opendir(QUOPZ_GOLDEN_DIR);
    ASSERT_TRUE(d) << QUOPZ_GOLDEN_DIR;
    while (dirent* e = readdir(d)) {
        const std::string file = e->d_name;
        if (file[0] != '.') {
            EXPECT_TRUE(names.count(file)) << QUOPZ_GOLDEN_DIR << "/" << file << " has no case";
        }
    }
    closedir(d);
}

}  // namespace
