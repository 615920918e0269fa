// The five modes started from the menus, as a player meets them: each mode's set-up, its end,
// its results headline and what it leaves behind; the clock, the grants and the turns.
#include "test_support.h"

#include "bare_machine.h"
#include "board/board.h"
#include "board/hud.h"
#include "board/shot.h"
#include "gfx/assets.h"
#include "gfx/starfield.h"
#include "menus/menu_model.h"
#include "modes/after_shot.h"
#include "modes/game_modes.h"
#include "modes/play_loop.h"
#include "platform/buttons.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <set>

namespace {

bool waitingOnResults(const Player& player) { return player.idle() && !gameInPlay(); }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t from = 0, to; (to = text.find('\n', from)) != std::string::npos; from = to + 1)
        lines.push_back(text.substr(from, to - from));
    return lines;
}

class GameModes : public ProgramTest {
protected:
    // After the plan: continue from the results, then leave from the MainMenu.
    headless::Result finish(int stopAfter = 4000) {
        player.then([this] { return waitingOnResults(player); }, [this] {
            results = copyOfScreen();
            player.tap(Buttons::B);
        });
        player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
        player.attach(script, onStep);
        script.stopAfter(stopAfter);
        return runGame(script);
    }

    std::function<void(int, bool)> onStep;
    headless::SurfacePtr results;
};

// What each mode sets up, as the rules write it.
struct SetUpCase {
    GameMode mode;
    int timeLeft;  // -1: the mode leaves the clock alone
    int stars;
    const char* objective;
    const char* panelLabel;   // the side panel's top figure, as the opening curtain shows it
    const char* panelFigure;  // nullptr: not yet known then
    const char* headlineAfterQuit;
    GameMode modeAfter;
    bool newTrack;
    int longestSurvivalAfter;  // from a record of 0
};

TEST_F(GameModes, EachModeSetsUpItsGameAndAQuitEventShowsItsResults) {
    // The overall record is 11, the no-miss record 21.
    std::string save = "11\n4\n1\n80\n80\n0\n0\n21\n0\n0\n0\n0\n0\n";
    for (int i = 0; i < 25; ++i) save += "0\n";
    // clang-format off
    const SetUpCase cases[] = {
        {FreePlay, -1, 100, "Have Fun!", "High Score:", "11", "Statistics:", FreePlay, false, 0},
        {FixedTimer, 60, 100, "Get as many points as you can in 1 Minute", "Time Left:", "60", "You ran out of time", FixedTimer, false, 0},
        {RelativeTimer, 20, 350, "Survive for as long as possible!", "Time Left:", "20", "Statistics:", FreePlay, false, 20},
        {NoMiss, -1, 100, "Dont shoot without a Quop exploding!", "High Score:", "21", "Statistics:", FreePlay, true, 0},
        {MultiPlayer, -1, 400, "Compete with other players", "Player:", nullptr, "Results:", FreePlay, false, 0},
    };
    // clang-format on
    for (const SetUpCase& c : cases) {
        SCOPED_TRACE(c.objective);
        TearDown();
        player = Player{};
        script = headless::Script{};
        folder.writeSaveFile(save);
        playState.timeLeft = -7;  // what a mode without a clock leaves alone
        planStart(player, c.mode);
        struct {
            GameMode mode;
            int timeLeft, currentPlayer, playerCount;
            const char* objectiveText;
        } seen{};
        int starsAtStart = -1;
        // The last frame before the game's own: the curtain opening on the fresh board.
        headless::SurfacePtr opening, lastFrame;
        onStep = [&](int, bool idle) {
            if (!idle && !gameInPlay()) lastFrame = copyOfScreen();
        };
        player.then(inGame, [&] {
            opening = std::move(lastFrame);
            seen.mode = playState.mode;
            seen.timeLeft = playState.timeLeft.load();
            seen.objectiveText = playState.objectiveText;
            seen.currentPlayer = playState.currentPlayer;
            seen.playerCount = playState.playerCount;
            starsAtStart = starfield.count;
            headless::sendQuit();
        });
        const headless::Result r = finish();
        EXPECT_TRUE(player.done());
        EXPECT_EQ(seen.mode, c.mode);
        if (c.timeLeft >= 0) EXPECT_EQ(seen.timeLeft, c.timeLeft);
        else EXPECT_EQ(seen.timeLeft, -7);
        EXPECT_EQ(starsAtStart, c.stars);
        EXPECT_STREQ(seen.objectiveText, c.objective);
        ASSERT_TRUE(opening);
        EXPECT_TRUE(showsSmallText(opening.get(), c.panelLabel, 246, 8)) << c.panelLabel;
        if (c.panelFigure) {
            EXPECT_TRUE(showsSmallText(opening.get(), c.panelFigure, 246, 24)) << c.panelFigure;
        }
        if (c.mode == MultiPlayer) {
            EXPECT_EQ(seen.playerCount, 2) << "the Players entry's built-in value";
            EXPECT_GE(seen.currentPlayer, 1);
            EXPECT_LE(seen.currentPlayer, 2);
        } else if (c.mode == FreePlay) {
            EXPECT_EQ(seen.currentPlayer, 1);
        }
        ASSERT_TRUE(results);
        EXPECT_TRUE(showsBodyText(results.get(), c.headlineAfterQuit, -1, 62));
        EXPECT_EQ(playState.mode, c.modeAfter);
        EXPECT_EQ(playState.playerCount, 1);
        EXPECT_EQ(r.tracks.size(), c.newTrack ? 2u : 1u) << "the first track starts with the program";
        EXPECT_EQ(records.longestRelTimer, c.longestSurvivalAfter);
    }
}

// A shot from Top 1 into column 0 that explodes two sets of three: 6 quops, 12 points.
void layTwoSets() {
    layKinds({"1.........", "1.........", "2.........", "2.........", "..........",
              "..........", "..........", "..........", "..........", "3........."});
    board[1][3].kind = 2;
    countBoard();
    playState.currentQuop.kind = 1;
}

// What each mode does after a shot and at its end, as the rules write it: the state one short
// of the end must keep the game going, the end itself must end it.
struct EndCase {
    GameMode mode;
    int granted;      // seconds a shot of 6 quops adds
    bool passesTurn;  // the shot passes the turn and uses one up
    void (*shortOfEnd)();
    void (*atEnd)();  // nullptr: the mode has no end of its own; a quit event ends it
    const char* headline;
};

TEST_F(GameModes, EachModeRunsItsAfterShotStepAndEndsExactlyAtItsEnd) {
    // clang-format off
    const EndCase cases[] = {
        {FreePlay, 0, false, [] { playState.timeLeft = -1; playState.consecutiveMisses = 1; playState.turnsLeft = 0; },
         nullptr, "Statistics:"},
        {FixedTimer, 0, false, [] { playState.timeLeft = 0; }, [] { playState.timeLeft = -1; }, "You ran out of time"},
        {RelativeTimer, 5, false, [] { playState.timeLeft = 0; }, [] { playState.timeLeft = -1; }, "You ran out of time"},
        {NoMiss, 0, false, [] { playState.consecutiveMisses = 0; }, [] { playState.consecutiveMisses = 1; }, "You missed"},
        {MultiPlayer, 0, true, [] { playState.turnsLeft = 1; }, [] { playState.turnsLeft = 0; }, "Results:"},
    };
    // clang-format on
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.headline);
        TearDown();
        player = Player{};
        script = headless::Script{};
        onStep = {};
        planStart(player, c.mode);
        struct {
            int survival, player, turns;
        } before{}, after{};
        player.then([] { return inGame() && playState.shotReady; }, [&] {
            before = {playState.survivalTime, playState.currentPlayer, playState.turnsLeft};
            layTwoSets();
            player.tap(Buttons::A);
        });
        // The short state is set right after a tick, so that no tick falls in the frames after.
        int lastTime = playState.timeLeft;
        player.then([&] {
            const bool ticked = playState.timeLeft != lastTime;
            lastTime = playState.timeLeft;
            const bool timed = c.mode == FixedTimer || c.mode == RelativeTimer;
            return inGame() && playState.shotReady && playState.shots == 1 && (ticked || !timed);
        }, [&] {
            after = {playState.survivalTime, playState.currentPlayer, playState.turnsLeft};
            c.shortOfEnd();
        });
        int frames = 0;
        bool playingShortOfEnd = false;
        player.then([&] { return ++frames > 5; }, [&] {
            playingShortOfEnd = inGame();
            if (c.atEnd) c.atEnd();
            else headless::sendQuit();
        });
        finish(6000);
        EXPECT_TRUE(player.done());
        EXPECT_EQ(playState.lastShot.quops, 6);
        EXPECT_EQ(after.survival - before.survival, c.granted);
        EXPECT_EQ(after.player != before.player, c.passesTurn);
        EXPECT_EQ(before.turns - after.turns, c.passesTurn ? 1 : 0);
        EXPECT_TRUE(playingShortOfEnd);
        ASSERT_TRUE(results);
        EXPECT_TRUE(showsBodyText(results.get(), c.headline, -1, 62));
    }
}

TEST_F(GameModes, AFixedTimerGameShowsSixtyOneSecondsAndEndsOnTheNextTick) {
    planStart(player, FixedTimer);
    std::set<int> shown;
    onStep = [&](int, bool idle) {
        if (!idle && inGame()) shown.insert(playState.timeLeft);
    };
    // Nothing more to do: the clock runs out by itself.
    finish(3000);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(*shown.rbegin(), 60);
    EXPECT_EQ(*shown.begin(), 0) << "0 shows for a second before the game ends";
    EXPECT_EQ(shown.size(), 61u);
    EXPECT_LT(playState.timeLeft, 0);
    ASSERT_TRUE(results);
    EXPECT_TRUE(showsBodyText(results.get(), "You ran out of time", -1, 62));
    EXPECT_TRUE(showsBodyText(results.get(), "Time Taken:", 22, 120));
    EXPECT_TRUE(showsBodyNumber(results.get(), 61, 238, 120)) << "61 ticks of the clock";
}

TEST_F(GameModes, ARelativeTimerGameStoresItsSurvivalTimeAsTheRecordWhenItEnds) {
    // A stored record of 7 seconds: any game outlives it.
    std::vector<std::string> lines = linesOf(folder.readSaveFile());
    ASSERT_EQ(lines.size(), 38u);
    const int longestLine = 6;  // the seventh field: the longest relative-timer game
    lines[longestLine] = "7";
    std::string save;
    for (const std::string& line : lines) save += line + "\n";
    folder.writeSaveFile(save);
    planStart(player, RelativeTimer);
    // No shot, no grant: the game lasts its first 20 seconds and runs out.
    finish(3000);
    ASSERT_TRUE(results);
    EXPECT_TRUE(showsBodyText(results.get(), "You ran out of time", -1, 62));
    lines = linesOf(folder.readSaveFile());
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[longestLine], "20");
}

TEST_F(GameModes, TheFirstMultiPlayerPlayerIsDrawnAtRandom) {
    player.then([] { return onMenu(MainMenu); }, [] { menus[MultiPlayerMenu][0].value = 6; });
    std::vector<int> firsts;  // as the box announces them
    const int games = 5;
    for (int game = 0; game < games; ++game) {
        player.choose(MainMenu, 1).choose(MultiPlayerMenu, 2);
        player.then([this] { return player.idle(); }, [&] {
            headless::SurfacePtr box = copyOfScreen();
            int shown = 0;
            for (int p = 1; p <= 6; ++p) {
                const std::string text = "Player " + std::to_string(p) + " goes first";
                if (showsBodyText(box.get(), text.c_str(), -1, 105)) shown = p;
            }
            firsts.push_back(shown);
            player.tap(Buttons::A);
        });
        player.then(inGame, [] { headless::sendQuit(); });
        if (game + 1 < games) {
            player.then([this] { return waitingOnResults(player); }, [this] { player.tap(Buttons::B); });
        }
    }
    finish(6000);
    ASSERT_EQ(firsts.size(), size_t(games));
    for (int first : firsts) EXPECT_GE(first, 1) << "no \"Player %i goes first\" box";
    EXPECT_GT(std::set<int>(firsts.begin(), firsts.end()).size(), 1u) << "always the same first player";
}

// The multi-player panel: a row for every player, numbered from 1, with that player's score;
// below the last player nothing.
TEST_F(GameModes, TheMultiPlayerPanelHasARowForEveryPlayer) {
    for (int players : {2, 6}) {
        SCOPED_TRACE(players);
        TearDown();
        player = Player{};
        script = headless::Script{};
        player.then([] { return onMenu(MainMenu); }, [players] { menus[MultiPlayerMenu][0].value = players; });
        planStart(player, MultiPlayer);
        player.then(inGame, [] {
            for (int p = 1; p <= 6; ++p) playState.scores[p] = 10 * p + 3;
        });
        headless::SurfacePtr panel;
        player.then(inGame, [&] {
            panel = copyOfScreen();
            headless::sendQuit();
        });
        finish();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(showsSmallText(panel.get(), "Scores:", 248, 105));
        for (int p = 1; p <= 6; ++p) {
            const int y = 122 + 19 * (p - 1);
            // A single digit is too small a text to be found by its shape: its white pixels
            // left of the score's box say whether the row is numbered.
            int white = 0;
            for (int dy = 0; dy < 18; ++dy)
                for (int x = 250; x < 280; ++x) white += headless::pixelAt(panel.get(), x, y + dy) == headless::Rgb{255, 255, 255};
            EXPECT_EQ(white > 0, p <= players) << "the number of player " << p;
            const std::string score = std::to_string(10 * p + 3);
            EXPECT_EQ(showsSmallText(panel.get(), score.c_str(), 286, y + 4), p <= players) << "the score of player " << p;
        }
    }
}

TEST_F(GameModes, ANoMissGameEndsOnTheFirstShotThatExplodesNothing) {
    planStart(player, NoMiss);
    int shotsAtEnd = -1, missesAtEnd = -1;
    // Firing from Top 1 into the full layout until a shot misses: each shot waits for the
    // last, and none is left once the results show.
    int fired = 0;
    onStep = [&](int, bool idle) {
        if (idle && !gameInPlay() && shotsAtEnd < 0) {
            shotsAtEnd = playState.shots;
            missesAtEnd = playState.consecutiveMisses;
        }
        // After a miss the game ends at the end of this frame: a press now would fall on
        // the results.
        if (inGame() && playState.shotReady && playState.shots == fired && playState.consecutiveMisses == 0 &&
            fired < 40) {
            fired += 1;
            headless::sendPress(Buttons::A);
            headless::sendRelease(Buttons::A);
        }
    };
    finish(20000);
    EXPECT_EQ(missesAtEnd, 1);
    EXPECT_GE(shotsAtEnd, 1);
    ASSERT_TRUE(results);
    EXPECT_TRUE(showsBodyText(results.get(), "You missed", -1, 62));
}

TEST_F(GameModes, AMultiPlayerGameEndsAfterTheTurnLimitAndShowsEveryScore) {
    player.then([] { return onMenu(MainMenu); }, [] { menus[MultiPlayerMenu][1].value = 2; });
    planStart(player, MultiPlayer);
    std::vector<int> shooters;
    for (int shot = 1; shot <= 2; ++shot) {
        player.then([shot] { return inGame() && playState.shotReady && playState.shots == shot - 1; },
                    [&] {
                        shooters.push_back(playState.currentPlayer);
                        player.tap(Buttons::A);
                    });
    }
    finish(3000);
    ASSERT_EQ(shooters.size(), 2u);
    EXPECT_NE(shooters[0], shooters[1]) << "the turn passes after every shot";
    ASSERT_TRUE(results);
    EXPECT_TRUE(showsBodyText(results.get(), "Results:", -1, 62));
    char line[64];
    std::snprintf(line, sizeof line, "1P: %i 2P: %i", playState.scores[1], playState.scores[2]);
    EXPECT_TRUE(showsBodyText(results.get(), line, 22, 140)) << line;
    EXPECT_EQ(playState.playerCount, 1);
    EXPECT_EQ(playState.currentPlayer, 1);
}

// The timer's box flashes red on every other second of the last eight: 8, 6, 4, 2 and 0.
// The game records hold a game's final score, whichever way it ends: a score that peaked
// at 12 and fell through three misses to 9 (penalties 0, 1 and 2) keeps 9, and the results
// announce 9. In a multi-player game every player's final score counts, not only the one
// whose turn is next.
struct FinalScoreCase {
    const char* how;
    GameMode mode;
    enum { QuitEvent, QuitToMenu, ClockRunsOut, TurnsUsedUp } end;
    int overall, noMiss, fixedTimer;  // the records after, from 5 each
    const char* announced;            // nullptr: no results to announce it
};

TEST_F(GameModes, TheGameRecordsTakeTheFinalScoreHoweverTheGameEnds) {
    // clang-format off
    const FinalScoreCase cases[] = {
        {"free play, a quit event",      FreePlay,    FinalScoreCase::QuitEvent,    9, 5, 5, "New highscore: 9"},
        {"free play, Quit to Menu",      FreePlay,    FinalScoreCase::QuitToMenu,   9, 5, 5, nullptr},
        {"fixed timer, its clock",       FixedTimer,  FinalScoreCase::ClockRunsOut, 9, 5, 9, "New highscore: 9"},
        {"fixed timer, Quit to Menu",    FixedTimer,  FinalScoreCase::QuitToMenu,   9, 5, 9, nullptr},
        {"multi-player, its turns",      MultiPlayer, FinalScoreCase::TurnsUsedUp,  9, 5, 5, "New highscore: 9"},
    };
    // clang-format on
    // The overall, no-miss and fixed-timer records are 5.
    std::string save = "5\n4\n1\n80\n80\n0\n0\n5\n0\n0\n0\n5\n0\n";
    for (int i = 0; i < 25; ++i) save += "0\n";
    for (const FinalScoreCase& c : cases) {
        SCOPED_TRACE(c.how);
        TearDown();
        player = Player{};
        script = headless::Script{};
        results.reset();
        onStep = {};
        folder.writeSaveFile(save);
        player.then([] { return onMenu(MainMenu); }, [] { menus[MultiPlayerMenu][1].value = 30; });
        planStart(player, c.mode);
        int shooter = 0, peak = 0, overallAtPeak = 0;
        player.then([] { return inGame() && playState.shotReady && playState.shots == 0; }, [&] {
            shooter = playState.currentPlayer;
            layTwoSets();
            player.tap(Buttons::A);
        });
        // Three misses by the same player: a lone quop of another kind at the column's end.
        for (int miss = 1; miss <= 3; ++miss) {
            player.then([miss] { return inGame() && playState.shotReady && playState.shots == miss; }, [&, miss] {
                if (miss == 1) {
                    peak = playState.scores[shooter];
                    overallAtPeak = records.overallHighScore;
                }
                playState.currentPlayer = shooter;
                layKinds({"..........", "..........", "..........", "..........", "..........",
                          "..........", "..........", "..........", "..........", "3........."});
                playState.currentQuop.kind = 1;
                player.tap(Buttons::A);
            });
        }
        player.then([] { return inGame() && playState.shotReady && playState.shots == 4; }, [&] {
            switch (c.end) {
                case FinalScoreCase::QuitEvent: headless::sendQuit(); break;
                case FinalScoreCase::QuitToMenu: player.tap(Buttons::Start); break;
                case FinalScoreCase::ClockRunsOut: playState.timeLeft = -1; break;
                case FinalScoreCase::TurnsUsedUp:
                    // The other player's 8 is below the shooter's 9; the turn passes to them.
                    playState.scores[3 - shooter] = 8;
                    playState.turnsLeft = 0;
                    break;
            }
        });
        if (c.end == FinalScoreCase::QuitToMenu) {
            player.then(inPause, [this] { player.press(Buttons::Down); });
            player.then([] { return inPause() && selectedItem == 3; }, [this] {
                player.release(Buttons::Down);
                player.tap(Buttons::A);  // "Quit to Menu"
            });
            player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
            player.attach(script, onStep);
            script.stopAfter(6000);
            runGame(script);
        } else {
            finish(6000);
        }
        EXPECT_TRUE(player.done());
        EXPECT_EQ(peak, 12);
        EXPECT_EQ(overallAtPeak, 5) << "no game record is raised while the game goes on";
        EXPECT_EQ(records.overallHighScore, c.overall);
        EXPECT_EQ(records.noMissHighScore, c.noMiss);
        EXPECT_EQ(records.fixedTimerHighScore, c.fixedTimer);
        if (c.announced) {
            ASSERT_TRUE(results);
            EXPECT_TRUE(showsBodyText(results.get(), c.announced, -1, 165)) << c.announced;
            EXPECT_FALSE(showsBodyText(results.get(), "New highscore: 12", -1, 165));
        } else {
            EXPECT_FALSE(results) << "Quit to Menu shows no results";
        }
    }
}

TEST(TimerPanel, TheBoxIsRedOnEveryOtherSecondOfTheLastEight) {
    std::vector<int> red;
    runOnBareMachine(headless::Script{}, [&] {
        for (int seconds = 0; seconds <= 12; ++seconds) {
            playState.timeLeft = seconds;
            drawTimerHud();
            const headless::Rgb edge = headless::pixelAt(screen, 245, 27);  // the box's left side
            EXPECT_GT(edge.r, 100) << seconds;
            if (edge.g < edge.r / 2) red.push_back(seconds);
        }
    });
    EXPECT_EQ(red, (std::vector<int>{0, 2, 4, 6, 8}));
}

TEST(Turns, PassInOrderFromTheFirstPlayerAndCountAllShots) {
    // Three players, twenty turns, player 2 first.
    const HandOverRestored restored;
    playState.playerCount = 3;
    playState.currentPlayer = 2;
    playState.turnsLeft = 20;
    std::array<int, 4> shots{};
    std::vector<int> order;
    while (playState.turnsLeft > 0) {
        order.push_back(playState.currentPlayer);
        shots[playState.currentPlayer] += 1;
        nextPlayer();
    }
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 5), (std::vector<int>{2, 3, 1, 2, 3}));
    EXPECT_EQ(shots[1], 6);
    EXPECT_EQ(shots[2], 7);
    EXPECT_EQ(shots[3], 7);
}

TEST(Grants, FourFifthsOfTheQuopsRoundedUpAndTheRecordStoredAtOnce) {
    GameFolder folder;
    const HandOverRestored restored;
    struct Case {
        int quops, granted;
    };
    installMode(RelativeTimer);
    playState.currentPlayer = 1;
    playState.scores.fill(0);
    records.relTimerHighScore = 1000;
    for (const Case c : {Case{3, 3}, Case{4, 4}, Case{5, 4}, Case{6, 5}, Case{10, 8}, Case{0, 0}}) {
        playState.timeLeft = 20;
        playState.survivalTime = 20;
        playState.lastShot.quops = c.quops;
        grantTime();
        EXPECT_EQ(playState.timeLeft, 20 + c.granted) << c.quops << " quops";
        EXPECT_EQ(playState.survivalTime, 20 + c.granted) << c.quops << " quops";
    }
    const std::string before = folder.readSaveFile();
    playState.newHighScore = 0;
    playState.scores[1] = 1001;
    grantTime();
    EXPECT_EQ(records.relTimerHighScore, 1001);
    EXPECT_EQ(playState.newHighScore, 1001);
    EXPECT_NE(folder.readSaveFile(), before) << "a beaten relative-timer record is stored at once";
    EXPECT_NE(folder.readSaveFile().find("\n1001\n"), std::string::npos);
}

TEST(SurvivalRecord, KeptOnlyWhenLonger) {
    GameFolder folder;
    for (int longest : {19, 20, 30}) {
        records.longestRelTimer = longest;
        playState.survivalTime = 20;
        keepSurvivalRecord();
        EXPECT_EQ(records.longestRelTimer, longest < 20 ? 20 : longest);
    }
}

}  // namespace
