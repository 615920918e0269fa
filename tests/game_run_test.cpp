// The whole program with its data: what a player hears during a game started from the menus.
#include "test_support.h"

#include "board/board.h"
#include "menus/menu_model.h"
#include "platform/buttons.h"

#include <gtest/gtest.h>

namespace {

class FreePlayGame : public ProgramTest {
protected:
    void startFreePlay() { planStart(player, FreePlay); }
};

TEST_F(FreePlayGame, MusicPlaysFromTheStartAndTheShoulderButtonsSkipToRandomTracks) {
    startFreePlay();
    std::vector<int> skipSteps;
    for (int button : {Buttons::R, Buttons::L, Buttons::R})
        player.then(inGame, [&, button] {
            skipSteps.push_back(player.step() + 1);
            player.tap(button);
        });
    player.then(inGame, [] { headless::sendQuit(); });
    player.attach(script);
    script.stopAfter(600);
    const headless::Result r = runGame(script);
    EXPECT_TRUE(player.done());
    ASSERT_EQ(r.tracks.size(), 4u);
    EXPECT_LT(r.tracks[0].first, firstMenuStep()) << "music plays before the menu shows";
    for (size_t i = 0; i < skipSteps.size(); ++i) EXPECT_EQ(r.tracks[i + 1].first, skipSteps[i]);
    for (const auto& track : r.tracks) {
        EXPECT_GE(track.second, 0);
        EXPECT_LT(track.second, 5) << "the sixth track is never chosen";
    }
}

TEST_F(FreePlayGame, AHitIsHeardAndAMissIsNot) {
    // From Top 1 every quop lands in column 0 of the standard layout; whether it explodes
    // depends on its kind: thirty shots bring both hits and misses.
    startFreePlay();
    std::vector<int> groups;  // of every finished shot
    int lastShots = 0;
    for (int i = 0; i < 30; ++i)
        player.then([] { return inGame() && playState.shotReady; }, [&] { player.tap(Buttons::A); });
    // Only the game's own shots: before it starts the counters are whatever the last run left.
    player.attach(script, [&](int, bool) {
        if (inGame() && playState.shots != lastShots && playState.shotReady) {
            lastShots = playState.shots;
            groups.push_back(playState.lastShot.groupCount);
        }
    });
    script.stopAfter(6000);
    const headless::Result r = runGame(script);
    EXPECT_EQ(playState.shots, 30);
    int hits = 0;
    for (int g : groups) hits += g > 0;
    EXPECT_GT(hits, 0);
    EXPECT_LT(hits, 30);
    EXPECT_EQ(int(r.shotSounds.size()), hits);
}

}  // namespace
