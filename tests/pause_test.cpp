// START during play: the pause menu and each of its ways back, and what it stores.
#include "test_support.h"

#include "board/board.h"
#include "gfx/assets.h"
#include "gfx/starfield.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/play_loop.h"
#include "platform/buttons.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <functional>

namespace {

// Stars seen where the game's view puts them: vanishing point (120, 120), visible while
// 0 < x < 240 and 0 < y < 240, beside the side panel.
struct StarsSeen {
    int expected = 0, shown = 0;
};

// Counts the stars of the frame just drawn that land in the board's margins, where nothing
// else is drawn while the shooter rests on the top side.
void countStarsInGameView(StarsSeen& seen) {
    for (int i = 0; i < starfield.count; ++i) {
        const Star& s = starfield.stars[i];
        if (s.z >= 100) continue;  // made anew this frame: drawn elsewhere or not at all
        const int x = s.X / s.z + 120, y = s.Y / s.z + 120;
        if (x <= 0 || x >= 240 || y <= 0 || y >= 240) continue;
        if (x >= 36 && x <= 204 && y <= 204) continue;  // the board and the shooter
        seen.expected += 1;
        seen.shown += static_cast<Uint16*>(screen->pixels)[y * screen->pitch / 2 + x] != palette[0].dark;
    }
}

class Pause : public ProgramTest {
protected:
    // A fixed-timer game (so the clock shows whether it runs), paused after a shot.
    void startPausedGame() {
        player.choose(MainMenu, 0).choose(SinglePlayerMenu, 1).choose(TimerMenu, 0);
        player.then([] { return inGame() && playState.shotReady; }, [this] { player.tap(Buttons::A); });
        player.then([] { return inGame() && playState.shotReady && playState.shots == 1; }, [this] {
            records.reservedValue = 4242;  // changed in memory only: the pause must store it
            player.tap(Buttons::Start);
        });
        player.then(inPause, [this] {
            saved = folder.readSaveFile();
            pauseScreen = copyOfScreen();
        });
    }
    // From the Options (opened from the pause menu) down to "Volume: " and one step left.
    void stepVolumeDown() {
        player.then([] { return currentMenu == OptionsMenu && menuLoopDepth() == 2 && menuShowing(); },
                    [this] { player.press(Buttons::Down); });
        player.then([] { return selectedItem == VolumeEntry; }, [this] {
            player.release(Buttons::Down);
            stepped = optionEntry(VolumeEntry).value - 1;
            player.tap(Buttons::Left);
        });
    }
    // Picks pause entry `entry`, holding down until it is selected.
    void choosePauseEntry(int entry) {
        player.then(inPause, [this, entry] {
            if (selectedItem != entry) player.press(Buttons::Down);
        });
        player.then([entry] { return inPause() && selectedItem == entry; }, [this] {
            player.release(Buttons::Down);
            player.tap(Buttons::A);
        });
    }
    headless::Result run(int stopAfter = 3000) {
        player.attach(script, [this](int, bool idle) {
            if (idle) ++idleSteps;
            if (!idle && !menuShowing()) lastFrameBeforeMenu = copyOfScreen();
            if (inPause()) pausedTimes.insert(playState.timeLeft);
            if (!idle && inGame() && eachGameFrame) eachGameFrame();
        });
        script.stopAfter(stopAfter);
        return runGame(script);
    }

    std::string saved;
    headless::SurfacePtr pauseScreen;
    int idleSteps = 0;
    int stepped = -1;  // the volume one step left of the entry's
    std::set<int> pausedTimes;
    std::function<void()> eachGameFrame;
    headless::SurfacePtr lastFrameBeforeMenu;  // the last frame drawn while no menu takes input
};

TEST_F(Pause, StartStoresTheGameAndStopsTheClockAndTheMenuWraps) {
    startPausedGame();
    std::vector<int> seen;
    player.then(inPause, [this] { player.press(Buttons::Down); });
    for (int i = 0; i < 9; ++i) player.then(inPause, [&] { seen.push_back(selectedItem); });
    player.then(inPause, [this] {
        player.release(Buttons::Down);
        headless::sendQuit();  // back to the game, without the curtain or the clock
    });
    int timeAfterQuit = -100;
    int framesAfter = 0;
    player.then(inGame, [&] { timeAfterQuit = playState.timeLeft; });
    player.then([&] { return inGame() && ++framesAfter > 60; }, [&] {
        EXPECT_EQ(playState.timeLeft, timeAfterQuit) << "a quit event does not restart the clock";
        headless::sendQuit();
    });
    run();
    EXPECT_TRUE(player.done());
    EXPECT_NE(saved.find("\n4242\n"), std::string::npos) << "START stores the game";
    ASSERT_TRUE(pauseScreen);
    EXPECT_TRUE(showsLargeText(pauseScreen.get(), "|| Paused ||", -1, 23)) << "the headline, centred";
    EXPECT_TRUE(showsLargeText(pauseScreen.get(), "Return to Game", -1, 76));
    EXPECT_EQ(pausedTimes.size(), 1u) << "the clock stands still while paused";
    ASSERT_FALSE(seen.empty());
    std::vector<int> distinct;
    for (int s : seen)
        if (distinct.empty() || distinct.back() != s) distinct.push_back(s);
    ASSERT_GE(distinct.size(), 4u);
    EXPECT_EQ(std::vector<int>(distinct.begin(), distinct.begin() + 4), (std::vector<int>{1, 2, 3, 0}))
        << "four entries, wrapping to the first";
}

TEST_F(Pause, ReturnToGameRestartsTheClockAndTheStarsFlyAsInTheGameBefore) {
    StarsSeen before, after;
    eachGameFrame = [&] { countStarsInGameView(pausedTimes.empty() ? before : after); };
    startPausedGame();
    choosePauseEntry(0);
    int timeAtReturn = 0;
    int menuBehindTheGame = -1;
    player.then(inGame, [&] {
        timeAtReturn = playState.timeLeft;
        menuBehindTheGame = currentMenu;
    });
    int frames = 0;
    player.then([&] { return inGame() && ++frames > 70; }, [&] {
        EXPECT_LT(playState.timeLeft, timeAtReturn) << "the clock runs again";
        EXPECT_EQ(playState.shots, 1) << "the same game goes on";
        headless::sendQuit();
    });
    run();
    EXPECT_TRUE(player.done());
    EXPECT_EQ(menuBehindTheGame, MainMenu) << "the menus behind a resumed game are the MainMenu's again";
    ASSERT_GT(before.expected, 20);
    EXPECT_GE(before.shown * 10, before.expected * 9) << before.shown << " of " << before.expected;
    ASSERT_GT(after.expected, 20);
    EXPECT_GE(after.shown * 10, after.expected * 9) << after.shown << " of " << after.expected;
}

// The share of a strip through the board's middle, x 150..169 and y 60..179, where two
// frames show the same pixels. While a wipe's halves are apart (their inner edges at x 140
// and 180 at the closest), that strip shows what lies behind them.
double middleAlike(SDL_Surface* a, SDL_Surface* b) {
    int same = 0, all = 0;
    for (int y = 60; y < 180; ++y)
        for (int x = 150; x < 170; ++x, ++all) same += headless::pixelAt(a, x, y) == headless::pixelAt(b, x, y);
    return double(same) / all;
}

// START closes the curtain over the game before the pause menu opens, and "Return to Game"
// opens it on the game again, not on the closed curtain or the menu.
TEST_F(Pause, TheWipesCloseOverTheGameAndOpenOnTheGame) {
    enum class Phase { Playing, Pausing, Paused, Returning, Back } phase = Phase::Playing;
    headless::SurfacePtr game;
    std::vector<headless::SurfacePtr> pausing, returning;
    player.choose(MainMenu, 0).choose(SinglePlayerMenu, 1).choose(TimerMenu, 0);
    player.then([] { return inGame() && playState.shotReady; }, [&] { player.tap(Buttons::A); });
    player.then([] { return inGame() && playState.shotReady && playState.shots == 1; }, [&] {
        game = copyOfScreen();
        phase = Phase::Pausing;
        player.tap(Buttons::Start);
    });
    player.then(inPause, [&] {
        phase = Phase::Returning;
        player.tap(Buttons::A);  // "Return to Game"
    });
    player.then(inGame, [&] {
        phase = Phase::Back;
        headless::sendQuit();
    });
    player.attach(script, [&](int, bool idle) {
        if (idle) return;
        if (phase == Phase::Pausing && !inPause()) pausing.push_back(copyOfScreen());
        if (phase == Phase::Returning && !inGame()) returning.push_back(copyOfScreen());
    });
    script.stopAfter(3000);
    runGame(script);
    ASSERT_TRUE(player.done());
    ASSERT_TRUE(game);
    auto framesShowingTheGame = [&](const std::vector<headless::SurfacePtr>& frames) {
        int n = 0;
        for (const auto& f : frames) n += middleAlike(f.get(), game.get()) > 0.95;
        return n;
    };
    // Closing from the sides, the halves leave the middle open for eight frames.
    EXPECT_GE(framesShowingTheGame(pausing), 6) << "START closes the curtain over the game";
    // Opening, they show what they reveal from their second frame on.
    EXPECT_GE(framesShowingTheGame(returning), 6) << "the curtain opens on the game";
}

TEST_F(Pause, ResetGameStartsTheBoardAgainButNotTheClock) {
    startPausedGame();
    int timeAtPause = 0;
    player.then(inPause, [&] { timeAtPause = playState.timeLeft; });
    choosePauseEntry(1);
    player.then(inGame, [&] {
        EXPECT_EQ(playState.shots, 0);
        EXPECT_EQ(playState.scores[playState.currentPlayer], 0);
        EXPECT_EQ(playState.quopsExploded, 0);
        EXPECT_EQ(playState.timeLeft, timeAtPause) << "the clock carries on where it stopped";
        EXPECT_EQ(playState.mode, FixedTimer);
        headless::sendQuit();
    });
    run();
    EXPECT_TRUE(player.done());
}

TEST_F(Pause, TheOptionsVolumeIsHeardAtOnceAndTheOptionsComeBackToThePauseMenu) {
    startPausedGame();
    choosePauseEntry(2);
    stepVolumeDown();
    int music = -1, sound = -1;
    player.then([this] { return optionEntry(VolumeEntry).value == stepped; }, [&] {
        music = Mix_VolumeMusic(-1);
        sound = Mix_Volume(-1, -1);
        player.tap(Buttons::Start);
    });
    player.then(inPause, [this] { player.tap(Buttons::Start); });  // START on the pause menu: back to the game
    player.then(inGame, [] { headless::sendQuit(); });
    run();
    EXPECT_TRUE(player.done());
    EXPECT_EQ(music, stepped) << "the music";
    EXPECT_EQ(sound, stepped) << "the shot sound's channels";
}

// Options opened from the pause menu and left by a quit event (straight back into the game)
// are over with that pause: after the game, the Options of the main menu lead back there.
TEST_F(Pause, OptionsLeftByAQuitEventDoNotLeadToAPauseMenuAfterTheGame) {
    startPausedGame();
    choosePauseEntry(2);
    player.then([] { return currentMenu == OptionsMenu && menuLoopDepth() == 2 && menuShowing(); },
                [] { headless::sendQuit(); });
    player.then(inGame, [] { headless::sendQuit(); });
    player.then([this] { return player.idle() && !gameInPlay(); }, [this] { player.tap(Buttons::B); });
    player.choose(MainMenu, 3);
    player.then([] { return onMenu(OptionsMenu); }, [this] { player.tap(Buttons::Start); });
    headless::SurfacePtr back;
    player.then([] { return menuLoopDepth() == 1 && menuShowing() && currentMenu != OptionsMenu; }, [&] {
        back = copyOfScreen();
        headless::sendQuit();
    });
    run();
    ASSERT_TRUE(back);
    EXPECT_TRUE(showsLargeText(back.get(), "Single Player", 100, 76)) << "the main menu";
    EXPECT_FALSE(showsLargeText(back.get(), "|| Paused ||", -1, 23));
}

TEST_F(Pause, QuitToMenuAbandonsTheGameWithoutResults) {
    startPausedGame();
    choosePauseEntry(3);
    int idleBefore = -1;
    headless::SurfacePtr opening;
    player.then([] { return onMenu(MainMenu); }, [&] {
        idleBefore = idleSteps;
        opening = std::move(lastFrameBeforeMenu);
        EXPECT_EQ(menuLoopDepth(), 1);
        EXPECT_EQ(playState.mode, FixedTimer) << "the mode of an abandoned game stays";
    });
    // The menus work as before: into free play and out again.
    player.choose(MainMenu, 0).choose(SinglePlayerMenu, 3);
    player.then(inGame, [] { headless::sendQuit(); });
    run();
    EXPECT_TRUE(player.done());
    EXPECT_EQ(idleBefore, 0) << "no results were shown";
    ASSERT_TRUE(opening);
    EXPECT_TRUE(showsLargeText(opening.get(), "Single Player", 100, 76)) << "the curtain opens on the MainMenu";
}

}  // namespace
