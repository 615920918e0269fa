// A storm of presses during long shots: the game keeps no more of it than the handheld's
// SDL queue would, honours the close request at its end and is left holding no button.
#include "test_support.h"

#include "board/board.h"
#include "gfx/screen_input.h"
#include "menus/menu_model.h"
#include "modes/play_loop.h"
#include "platform/buttons.h"
#include "platform/platform_state.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(InputBacklog, AStormOfPressesLeavesNoMoreThanTheConsoleQueueHolds) {
    forgetAssets();
    GameFolder folder;
    headless::Script script;
    Player player;
    planStart(player, FreePlay);
    // Right held before the storm and released in the middle of it, when the queue is full.
    int stormStart = -1;
    constexpr int StormLength = 800;
    player.then(inGame, [&] {
        stormStart = player.step() + 2;
        player.press(Buttons::Right);
    });
    std::size_t longestQueue = 0;
    int shotsAtQuit = -1, shotsAtResults = -1;
    player.attach(script, [&](int step, bool idle) {
        longestQueue = std::max(longestQueue, platform::inputState.pending.size());
        if (stormStart < 0 || step < stormStart) return;
        const int t = step - stormStart;
        if (t < StormLength && t % 2 == 0) {
            headless::sendPress(Buttons::A);
            headless::sendRelease(Buttons::A);
        }
        if (t == StormLength / 2) headless::sendRelease(Buttons::Right);
        if (t == StormLength) {
            headless::sendQuit();
            shotsAtQuit = playState.shots;
        }
        if (idle && !gameInPlay() && shotsAtResults < 0) {
            shotsAtResults = playState.shots;
            player.tap(Buttons::B);
        }
        if (shotsAtResults >= 0 && onMenu(MainMenu)) headless::sendQuit();
    });
    // Each queued press is a whole shot; the unbounded queue would still be firing here.
    script.stopAfter(20000);
    const headless::Result r = runGame(script);
    forgetAssets();

    EXPECT_EQ(r.ending, headless::Ending::LeftProgram);
    ASSERT_GE(shotsAtResults, 0) << "the close request at the end of the storm was lost";
    EXPECT_LE(longestQueue, 127u + 2u) << "127 events, the release of Right and the close request";
    ASSERT_GE(shotsAtQuit, 0);
    EXPECT_GT(shotsAtQuit, 20) << "the storm's presses are played while it lasts";
    // 127 queued events hold at most 64 presses.
    EXPECT_LE(shotsAtResults - shotsAtQuit, 64);
    EXPECT_FALSE(heldDirections.right) << "Right's release was dropped: the shooter runs on";
}

}  // namespace
