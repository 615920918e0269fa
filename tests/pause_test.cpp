// START during play: the pause menu and each of its ways back, and what it stores.
#include "test_support.h"

#include "board/board.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/play_loop.h"
#include "platform/buttons.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

namespace {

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
        player.then(inPause, [this] { saved = folder.readSaveFile(); });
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
            if (inPause()) pausedTimes.insert(playState.timeLeft);
        });
        script.stopAfter(stopAfter);
        return runGame(script);
    }

    std::string saved;
    int idleSteps = 0;
    std::set<int> pausedTimes;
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
    EXPECT_EQ(pausedTimes.size(), 1u) << "the clock stands still while paused";
    ASSERT_FALSE(seen.empty());
    std::vector<int> distinct;
    for (int s : seen)
        if (distinct.empty() || distinct.back() != s) distinct.push_back(s);
    ASSERT_GE(distinct.size(), 4u);
    EXPECT_EQ(std::vector<int>(distinct.begin(), distinct.begin() + 4), (std::vector<int>{1, 2, 3, 0}))
        << "four entries, wrapping to the first";
}

TEST_F(Pause, ReturnToGameRestartsTheClock) {
    startPausedGame();
    choosePauseEntry(0);
    int timeAtReturn = 0;
    player.then(inGame, [&] { timeAtReturn = playState.timeLeft; });
    int frames = 0;
    player.then([&] { return inGame() && ++frames > 70; }, [&] {
        EXPECT_LT(playState.timeLeft, timeAtReturn) << "the clock runs again";
        EXPECT_EQ(playState.shots, 1) << "the same game goes on";
        headless::sendQuit();
    });
    run();
    EXPECT_TRUE(player.done());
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

TEST_F(Pause, OptionsComeBackToThePauseMenu) {
    startPausedGame();
    choosePauseEntry(2);
    player.then([] { return currentMenu == OptionsMenu && menuLoopDepth() == 2; }, [this] { player.tap(Buttons::Start); });
    player.then(inPause, [this] { player.tap(Buttons::Start); });  // START on the pause menu: back to the game
    player.then(inGame, [] { headless::sendQuit(); });
    run();
    EXPECT_TRUE(player.done());
}

TEST_F(Pause, QuitToMenuAbandonsTheGameWithoutResults) {
    startPausedGame();
    choosePauseEntry(3);
    int idleBefore = -1;
    player.then([] { return onMenu(MainMenu); }, [&] {
        idleBefore = idleSteps;
        EXPECT_EQ(menuLoopDepth(), 1);
        EXPECT_EQ(playState.mode, FixedTimer) << "the mode of an abandoned game stays";
    });
    // The menus work as before: into free play and out again.
    player.choose(MainMenu, 0).choose(SinglePlayerMenu, 3);
    player.then(inGame, [] { headless::sendQuit(); });
    run();
    EXPECT_TRUE(player.done());
    EXPECT_EQ(idleBefore, 0) << "no results were shown";
}

}  // namespace
