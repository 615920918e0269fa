// However many games are played, the screens hand back to the menus by returning: a long
// session started from the menus keeps the menus at the same depth of the stack.
#include "test_support.h"

#include "board/board.h"
#include "board/shot.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/game_modes.h"
#include "modes/challenge.h"
#include "modes/tutorial.h"
#include "modes/play_loop.h"
#include "platform/buttons.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

enum class Way { QuitEvent, QuitToMenu, ToItsEnd };

struct Game {
    GameMode mode;
    Way way;
    bool viewBoard;  // SELECT on the results, then SELECT again
};

// One round of the ways a game can be left, in every mode; the long natural ends (the
// timers) come round less often than the rest.
std::vector<Game> round(int n) {
    std::vector<Game> games;
    for (GameMode mode : {FreePlay, NoMiss, MultiPlayer, RelativeTimer, FixedTimer}) {
        games.push_back({mode, Way::QuitEvent, n % 3 == 0});
        games.push_back({mode, Way::QuitToMenu, false});
    }
    games.push_back({NoMiss, Way::ToItsEnd, n % 2 == 0});
    games.push_back({MultiPlayer, Way::ToItsEnd, false});
    if (n % 10 == 0) games.push_back({RelativeTimer, Way::ToItsEnd, false});
    if (n % 25 == 0) games.push_back({FixedTimer, Way::ToItsEnd, true});
    return games;
}

// A player who plays game after game from the menus, and watches the stack.
class Marathon {
public:
    explicit Marathon(int games) : target(games) {}

    void run() {
        player.attach(script, [this](int, bool idle) { watch(idle); });
        script.stopAfter(1 << 30);
        runGame(script);
    }

    int target;
    int played = 0;
    std::vector<std::uintptr_t> deepestPerGame;  // the lowest stack address seen on the menus
    int mostMenuLoops = 0;
    std::set<std::uintptr_t> menuDepths;

private:
    void planNext() {
        if (played == target) {
            player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
            return;
        }
        if (queue.empty()) queue = round(rounds++);
        current = queue.front();
        queue.erase(queue.begin());
        planStart(player, current.mode);
        if (current.mode == MultiPlayer) menus[MultiPlayerMenu][1].value = 2;
        switch (current.way) {
            case Way::QuitEvent:
                player.then(inGame, [] { headless::sendQuit(); });
                break;
            case Way::QuitToMenu:
                player.then(inGame, [this] { player.tap(Buttons::Start); });
                player.then(inPause, [this] { player.press(Buttons::Up); });  // wraps to the last
                player.then([] { return inPause() && selectedItem == 3; }, [this] {
                    player.release(Buttons::Up);
                    player.tap(Buttons::A);
                });
                break;
            case Way::ToItsEnd:
                player.then(inGame, [this] { firing = current.mode != FixedTimer && current.mode != RelativeTimer; });
                break;
        }
        player.then([] { return onMenu(MainMenu); }, [this] {
            firing = false;
            resultsDue = false;
            viewFrames = 0;
            played += 1;
            lastGameStep = player.step();
            deepestPerGame.push_back(deepest);
            deepest = UINTPTR_MAX;
        });
    }

    void watch(bool idle) {
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        mostMenuLoops = std::max(mostMenuLoops, menuLoopDepth());
        if (onMenu(MainMenu)) {
            deepest = std::min(deepest, here);
            if (!idle) menuDepths.insert(here);
        }
        if (player.done()) planNext();
        // A game takes a few thousand steps at most: a player stuck this long gives up.
        if (player.step() - lastGameStep > 20000) script.stopAfter(player.step() + 1);
        if (inGame()) resultsDue = true;
        if (idle && resultsDue && !gameInPlay()) {
            // The results: go on, or look at the final board first.
            resultsDue = false;
            if (current.viewBoard) {
                viewFrames = 1;
                player.tap(Buttons::Select);
            } else {
                player.tap(Buttons::B);
            }
        } else if (viewFrames > 0 && !idle && ++viewFrames == 12) {
            viewFrames = 0;
            player.tap(Buttons::Select);
        }
        // Fire until the mode's own end, never into the frame after the last shot.
        const PlayState& p = playState;
        if (firing && inGame() && !idle && p.shotReady && p.shots == fired &&
            (current.mode != NoMiss || p.consecutiveMisses == 0) && (current.mode != MultiPlayer || p.turnsLeft > 0)) {
            fired += 1;
            player.tap(Buttons::A, 1);
        }
        if (!gameInPlay()) fired = 0;
    }

    Player player;
    headless::Script script;
    std::vector<Game> queue;
    Game current{FreePlay, Way::QuitEvent, false};
    int rounds = 0;
    bool firing = false, resultsDue = false;
    int viewFrames = 0, fired = 0, lastGameStep = 0;
    std::uintptr_t deepest = UINTPTR_MAX;
};

TEST(CallDepth, AThousandGamesFromTheMenusLeaveTheMenusAtTheSameDepth) {
    forgetAssets();
    GameFolder folder;
    Marathon marathon(1000);
    marathon.run();
    forgetAssets();
    ASSERT_EQ(marathon.played, 1000);
    EXPECT_EQ(marathon.mostMenuLoops, 2) << "only the pause menu runs a second menu loop";
    // The menu loop's frames are all drawn at one depth.
    EXPECT_EQ(marathon.menuDepths.size(), 1u);
    const auto& d = marathon.deepestPerGame;
    const std::uintptr_t early = *std::min_element(d.begin(), d.begin() + 100);
    const std::uintptr_t late = *std::min_element(d.end() - 100, d.end());
    EXPECT_EQ(early, late) << "the stack grows with the games played";
}


// The other screens a menu entry starts: challenge levels, left every way a level can be
// left, and tutorial runs, through every message and by START.
enum class LevelWay { Won, LostByItsLimit, LostByQuitting, Declined, QuitToMenu };

class LadderAndTutorialMarathon {
public:
    LadderAndTutorialMarathon(int levels, int tutorials) : levelsWanted(levels), tutorialsWanted(tutorials) {}

    void run() {
        player.attach(script, [this](int, bool idle) { watch(idle); });
        script.stopAfter(1 << 30);
        runGame(script);
    }

    int levelsWanted, tutorialsWanted;
    int levels = 0, tutorials = 0;
    std::set<std::uintptr_t> menuDepths;  // where the menu loop's own frames are drawn
    std::vector<std::uintptr_t> deepestPerSession;
    int mostMenuLoops = 0;

private:
    void planLevel(LevelWay way) {
        // Level 1 is open (and after the first win completed), level 8 open with a clock.
        const int level = way == LevelWay::LostByItsLimit ? 8 : 1;
        planGrid(player);
        planCursorTo(player, level);
        player.then([this] { return player.idle(); }, [this, way] {
            player.tap(way == LevelWay::Declined ? Buttons::X : Buttons::A);
        });
        switch (way) {
            case LevelWay::Won: player.then(inGame, [] { playState.quopsExploded = 75; }); break;
            case LevelWay::LostByItsLimit: player.then(inGame, [] { playState.timeLeft = -1; }); break;
            case LevelWay::LostByQuitting: player.then(inGame, [] { headless::sendQuit(); }); break;
            case LevelWay::Declined: break;
            case LevelWay::QuitToMenu:
                player.then(inGame, [this] { player.tap(Buttons::Start); });
                player.then(inPause, [this] { player.press(Buttons::Up); });
                player.then([] { return inPause() && selectedItem == 3; }, [this] {
                    player.release(Buttons::Up);
                    player.tap(Buttons::A);
                });
                break;
        }
        if (way == LevelWay::Won || way == LevelWay::LostByItsLimit || way == LevelWay::LostByQuitting)
            player.then([this] { return player.idle() && !gameInPlay(); }, [this] { player.tap(Buttons::B); });
        if (way != LevelWay::QuitToMenu) {
            // Back from the grid, and from the single-player menu.
            player.then([this] { return onGrid(player); }, [this] { player.tap(Buttons::Y); });
            player.then([] { return onMenu(SinglePlayerMenu); }, [this] { player.tap(Buttons::Y); });
        }
        player.then([] { return onMenu(MainMenu); }, [this] { finished(levels); });
    }

    void planTutorial(bool everyMessage) {
        player.choose(MainMenu, 0).choose(SinglePlayerMenu, 4);
        player.then([] { return tutorialMessageNumber() > 0; }, [this, everyMessage] { paging = everyMessage; });
        if (!everyMessage)
            for (int topic = 0; topic < 4; ++topic)
                player.then([this, topic] { return reading() && tutorialTopic == topic; },
                            [this] { player.tap(Buttons::Start); });
        player.then([] { return onMenu(MainMenu); }, [this] {
            paging = false;
            finished(tutorials);
        });
    }

    bool reading() const {
        return !player.idle() && !menuShowing() && !gameInPlay() && tutorialMessageNumber() > 0;
    }

    void finished(int& count) {
        count += 1;
        deepestPerSession.push_back(deepest);
        deepest = UINTPTR_MAX;
        lastSessionStep = player.step();
    }

    void planNext() {
        if (levels >= levelsWanted && tutorials >= tutorialsWanted) {
            player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
            return;
        }
        const int n = sessions++;
        if (levels < levelsWanted && (n % 2 == 0 || tutorials >= tutorialsWanted)) {
            static constexpr LevelWay ways[] = {LevelWay::Won, LevelWay::LostByItsLimit, LevelWay::LostByQuitting,
                                                LevelWay::Declined, LevelWay::QuitToMenu};
            planLevel(ways[(n / 2) % 5]);
        } else {
            planTutorial(n % 20 == 1);  // one run in ten reads every message
        }
    }

    void watch(bool idle) {
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        mostMenuLoops = std::max(mostMenuLoops, menuLoopDepth());
        if (!idle && menuShowing() && menuLoopDepth() == 1) menuDepths.insert(here);
        deepest = std::min(deepest, here);
        if (player.done()) planNext();
        if (player.step() - lastSessionStep > 20000) script.stopAfter(player.step() + 1);
        // Paging through every message: one A each, once it has been up a while.
        if (paging && reading()) {
            const std::pair<int, int> here{tutorialTopic, tutorialMessageNumber()};
            if (here != message) message = here, framesOnMessage = 0;
            if (++framesOnMessage == 20) player.tap(Buttons::A);
        }
    }

    Player player;
    headless::Script script;
    int sessions = 0, lastSessionStep = 0, framesOnMessage = 0;
    bool paging = false;
    std::pair<int, int> message{-1, -1};
    std::uintptr_t deepest = UINTPTR_MAX;
};

TEST(CallDepth, AThousandLevelsAndAThousandTutorialsLeaveTheMenusAtTheSameDepth) {
    forgetAssets();
    GameFolder folder;
    std::string save = "0\n4\n1\n80\n80\n";
    for (int i = 5; i < 13; ++i) save += "0\n";
    for (int level = 1; level <= 25; ++level) save += level == 1 || level == 8 ? "1\n" : "0\n";
    folder.writeSaveFile(save);
    LadderAndTutorialMarathon marathon(1000, 1000);
    marathon.run();
    forgetAssets();
    EXPECT_EQ(marathon.levels, 1000);
    EXPECT_EQ(marathon.tutorials, 1000);
    EXPECT_EQ(marathon.mostMenuLoops, 2) << "only the pause menu runs a second menu loop";
    EXPECT_EQ(marathon.menuDepths.size(), 1u) << "the menu loop's frames are all drawn at one depth";
    const auto& d = marathon.deepestPerSession;
    ASSERT_GE(d.size(), 400u);
    const std::uintptr_t early = *std::min_element(d.begin(), d.begin() + 200);
    const std::uintptr_t late = *std::min_element(d.end() - 200, d.end());
    EXPECT_EQ(early, late) << "the stack grows with the sessions played";
    EXPECT_EQ(tutorialTopic, 0);
    EXPECT_EQ(playState.shotGoal.met, nullptr);
}

}  // namespace
