// A storm of presses during long shots: the game keeps no more of it than the handheld's
// SDL queue would, honours the close request at its end and is left holding no button.
#include "test_support.h"

#include "board/board.h"
#include "platform/buttons.h"
#include "platform/platform_state.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(InputBacklog, AStormOfPressesLeavesNoMoreThanTheConsoleQueueHolds) {
    forgetAssets();
    GameFolder folder;
    headless::Script script;
    // Right held before the storm and released in the middle of it, when the queue is full.
    const int stormStart = firstPlayStep() + 4, stormEnd = stormStart + 800;
    script.press(firstPlayStep() + 2, Buttons::Right);
    script.release(stormStart + 400, Buttons::Right);
    for (int step = stormStart; step < stormEnd; step += 2) script.tap(step, Buttons::A);
    script.quit(stormEnd);
    // Each queued press is a whole shot; the unbounded queue would still be firing here.
    script.stopAfter(stormEnd + 2500);

    std::size_t longestQueue = 0;
    int shotsAtQuit = -1;
    script.onFrame = [&](int step) {
        longestQueue = std::max(longestQueue, platform::inputState.pending.size());
        if (step == stormEnd) shotsAtQuit = playState.shots;
    };
    const headless::Result r = runGame(script);
    forgetAssets();

    EXPECT_EQ(r.ending, headless::Ending::LeftProgram) << "the close request at the end of the storm was lost";
    EXPECT_LE(longestQueue, 127u + 2u) << "127 events, the release of Right and the close request";
    ASSERT_GE(shotsAtQuit, 0);
    EXPECT_GT(shotsAtQuit, 20) << "the storm's presses are played while it lasts";
    // 127 queued events hold at most 64 presses.
    EXPECT_LE(playState.shots - shotsAtQuit, 64);
    EXPECT_FALSE(playState.heldDirections.right) << "Right's release was dropped: the shooter runs on";
}

}  // namespace
