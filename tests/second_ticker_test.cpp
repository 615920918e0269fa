// The one-second game clock on SDL's real timer thread, against time granted on the main
// thread as a relative-timer game grants it. Waits are for events (a tick), never for a
// duration; the failure timeout only stops a test that would otherwise hang.
// scripts/test.sh runs this suite under ThreadSanitizer: tests of the real timer thread
// belong in it.
#include "board/board.h"
#include "board/game_clock.h"
#include "modes/after_shot.h"
#include "platform/console_log.h"
#include "platform/platform.h"
#include "platform/platform_state.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>

namespace {

// Counted relaxed, so that watching the count does not order the main thread after the
// timer thread: ThreadSanitizer then sees every access the two make to shared state
// without the game's own synchronisation.
std::atomic<int> ticks{0};
int ticksSoFar() { return ticks.load(std::memory_order_relaxed); }

// The game's own tick, counted.
void countedTick() {
    secondTick();
    ticks.fetch_add(1, std::memory_order_relaxed);
}

// A shot that exploded some quops, granted as the game grants it.
int grantedShots = 0, grantedSeconds = 0;
void grant() {
    const int quops = 3 + grantedShots++ % 8;
    playState.lastShot.quops = quops;
    grantTime();
    grantedSeconds += quops - quops / 5;
}

constexpr Uint32 FailureTimeoutMs = 60000;

TEST(SecondTicker, RestartedManyTimesLosesNoTickAndNoGrant) {
    ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0) << SDL_GetError();
    // Counted from zero on every run of the test (--gtest_repeat runs it again in this process).
    ticks = 0;
    grantedShots = grantedSeconds = 0;
    playState.timeLeft = 20;
    playState.survivalTime = 20;
    playState.currentPlayer = 1;
    playState.scores.fill(0);  // no record beaten, so no save file is written

    // Restarts closer together than a period: the period begins again every time.
    for (int i = 0; i < 2000; ++i) {
        platform::startSecondTicker(countedTick);
        grant();
        if (i % 3 == 0) platform::stopSecondTicker();
    }
    // Then restarts that each wait for ticks, granting all the while so that grants and
    // ticks meet.
    for (int round = 0; round < 2; ++round) {
        platform::startSecondTicker(countedTick);
        const int wanted = ticksSoFar() + 2;
        const Uint32 deadline = SDL_GetTicks() + FailureTimeoutMs;
        while (ticksSoFar() < wanted && SDL_GetTicks() < deadline) {
            grant();
            SDL_Delay(1);
        }
        ASSERT_GE(ticksSoFar(), wanted) << "round " << round << ": the restarted ticker stopped ticking";
    }
    platform::stopSecondTicker();
    // Shutting the timer down joins SDL's timer thread: nothing ticks after this.
    SDL_QuitSubSystem(SDL_INIT_TIMER);

    EXPECT_GE(ticks, 4);
    EXPECT_EQ(playState.timeLeft, 20 + grantedSeconds - ticks) << grantedShots << " grants, " << ticks << " ticks";
    EXPECT_EQ(playState.survivalTime, 20 + grantedSeconds);
    SDL_Quit();
}

// A recording's readings of the time left while the real timer thread ticks: every value
// the game reads is what the ticks logged up to that reading make it, never a tick more or
// less, so a playback that delivers the logged ticks at the same readings reads the same.
TEST(SecondTicker, EveryReadingSeesExactlyTheTicksItLogs) {
    ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0) << SDL_GetError();
    ticks = 0;
    grantedShots = grantedSeconds = 0;
    playState.timeLeft = 20;
    playState.survivalTime = 20;
    playState.currentPlayer = 1;
    playState.scores.fill(0);
    platform::startRecording();
    platform::startSecondTicker(countedTick);
    int readings = 0, wrong = 0, ticksLogged = 0;
    std::size_t looked = 0;
    const Uint32 deadline = SDL_GetTicks() + FailureTimeoutMs;
    while (ticksLogged < 3 && SDL_GetTicks() < deadline) {
        if (readings % 64 == 0) grant();
        const int seen = timeLeftSeen();
        const auto& inputs = platform::loggedSoFar().inputs;
        for (; looked < inputs.size(); ++looked) ticksLogged += inputs[looked].item == platform::LogItem::Tick;
        if (seen != 20 + grantedSeconds - ticksLogged) ++wrong;
        ++readings;
    }
    platform::stopSecondTicker();
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    platform::takeRecording();
    EXPECT_GE(ticksLogged, 3) << "the ticker stopped ticking";
    EXPECT_EQ(wrong, 0) << "of " << readings << " readings";
    SDL_Quit();
}

}  // namespace
