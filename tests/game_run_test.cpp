// The whole program with its data: what a player hears during the first game.
#include "test_support.h"

#include "board/board.h"
#include "platform/buttons.h"

#include <gtest/gtest.h>

namespace {

class FirstGame : public ::testing::Test {
protected:
    void SetUp() override { forgetAssets(); }
    void TearDown() override { forgetAssets(); }
    GameFolder folder;
};

TEST_F(FirstGame, MusicStartsAndTheShoulderButtonsSkipToRandomTracks) {
    headless::Script script;
    const int first = firstPlayStep();
    script.tap(first + 4, Buttons::R);
    script.tap(first + 8, Buttons::L);
    script.tap(first + 9, Buttons::R);
    script.quit(first + 20);
    const headless::Result r = runGame(script);
    EXPECT_EQ(r.ending, headless::Ending::LeftProgram);
    ASSERT_EQ(r.tracks.size(), 4u);
    EXPECT_LT(r.tracks[0].first, first) << "music plays before the board is shown";
    EXPECT_EQ(r.tracks[1].first, first + 4);
    EXPECT_EQ(r.tracks[2].first, first + 8);
    EXPECT_EQ(r.tracks[3].first, first + 9);
    for (const auto& track : r.tracks) {
        EXPECT_GE(track.second, 0);
        EXPECT_LT(track.second, 5) << "the sixth track is never chosen";
    }
}

TEST_F(FirstGame, AHitIsHeardAndAMissIsNot) {
    // From Top 1 every quop lands in column 0 of the standard layout; whether it explodes
    // depends on its kind, so fire until one shot has hit and one has missed.
    headless::Script script;
    std::vector<std::pair<int, int>> shots;  // (step, groups) of every finished shot
    int lastShots = 0;
    script.onFrame = [&](int step) {
        if (playState.shots != lastShots && playState.shotReady) {
            lastShots = playState.shots;
            shots.emplace_back(step, playState.lastShot.groupCount);
        }
    };
    for (int i = 0; i < 8; ++i) script.tap(firstPlayStep() + 2 + 40 * i, Buttons::A);
    script.stopAfter(firstPlayStep() + 2 + 40 * 8);
    const headless::Result r = runGame(script);
    int hits = 0;
    for (const auto& shot : shots) hits += shot.second > 0;
    EXPECT_GT(hits, 0);
    EXPECT_LT(hits, 8);
    EXPECT_EQ(int(r.shotSounds.size()), hits);
    EXPECT_EQ(playState.shots, 8);
}

}  // namespace
