// The challenge ladder through the real program: the grid's cursor, each of the 25 levels
// won and lost, and what a won level opens.
#include "test_support.h"

#include "app/assets.h"
#include "board/board.h"
#include "gfx/draw.h"
#include "board/hud.h"
#include "board/shot.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/challenge.h"
#include "modes/play_loop.h"
#include "platform/buttons.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A save file whose challenge progress is `states` (level 1 first), all else at its start.
std::string saveWithLevels(const std::array<int, 25>& states) {
    std::string text = "0\n4\n1\n80\n80\n";
    for (int i = 5; i < 13; ++i) text += "0\n";
    for (int s : states) text += std::to_string(s) + "\n";
    return text;
}

std::array<int, 25> onlyOpen(int level) {
    std::array<int, 25> states{};
    states[level - 1] = Open;
    return states;
}

// Lays kinds on the board in play without touching the game's state: rows of ten, '.' empty.
void layKinds(const std::vector<std::string>& rows) {
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const char c = rows.at(y).at(x);
            board[x][y].kind = c == '.' ? 0 : c - '0';
            board[x][y].explosionDone = true;
        }
    countBoard();
}

// From Top 1 a quop of kind 1 pushes column 0 down into the gap at row 8: four sets of
// three and one of four explode, (3 + 3 + 3 + 3 + 5) x 5 = 85 points.
void layFiveSets() {
    layKinds({"11........", "2.........", "22........", "3.........", "33........",
              "4.........", "44........", "55........", ".5........", "65........"});
    playState.currentQuop.kind = 1;
}

// A quop of kind 1 from Top 1 makes one set of `size` in column 0.
void laySetOf(int size) {
    std::vector<std::string> rows(10, "..........");
    for (int y = 0; y < size - 1; ++y) rows[y] = "1.........";
    rows[9] = "2.........";
    layKinds(rows);
    playState.currentQuop.kind = 1;
}

// Where a Yes/No box puts its message: the box is as wide as the wider of the message and
// its key line, plus 6, centred.
int promptMessageX(const char* message) {
    auto width = [](const char* text) {
        headless::SurfacePtr r(renderBodyText(text, 255, 255, 255));
        return r ? r->w : 0;
    };
    const int w = std::max(width(message), width("; < :Yes   > * :No")) + 6;
    return (320 - w) / 2 + 3;
}

enum class End { Won, Lost };

// What meets a level's goal, or its limit, from inside the game.
void reach(const ChallengeLevel& level, End end, Player& player) {
    PlayState& p = playState;
    if (end == End::Lost) {
        switch (level.limit) {
            case LevelLimit::Time: p.timeLeft = -1; break;
            case LevelLimit::Shots: p.shots = level.shotLimit; break;
            case LevelLimit::Miss: p.consecutiveMisses = 1; break;
            case LevelLimit::None: headless::sendQuit(); break;  // a quit event loses it
        }
        return;
    }
    switch (level.goal) {
        case LevelGoal::Quops: p.quopsExploded = level.target; break;
        case LevelGoal::EachKind: p.quopsExplodedByKind.fill(level.target); break;
        case LevelGoal::Score: p.scores[p.currentPlayer] = level.target; break;
        case LevelGoal::Survival: p.survivalTime = level.target; break;
        case LevelGoal::ShotScore: p.lastShot.score = level.target; break;
        case LevelGoal::SetSize:
            laySetOf(level.target);
            player.tap(Buttons::A);
            break;
        case LevelGoal::GroupCount:
            layFiveSets();
            player.tap(Buttons::A);
            break;
    }
}

struct LevelSeen {
    headless::SurfacePtr prompt, results;
    std::string objective;
    GameMode mode = FreePlay;
    int timeLeft = 0;
    bool goalCheckInstalled = false, goalCheckGoneAfter = false;
    int cursorAfter = 0;
};

// Plays level `n` to `end` from a save file where only it is open.
LevelSeen playLevel(Player& player, headless::Script& script, GameFolder& folder, int n, End end) {
    LevelSeen seen;
    folder.writeSaveFile(saveWithLevels(onlyOpen(n)));
    const ChallengeLevel& level = challengeTable[n - 1];
    planGrid(player);
    planCursorTo(player, n);
    player.then([&player] { return player.idle(); }, [&] {
        seen.prompt = copyOfScreen();
        player.tap(Buttons::B);  // yes
    });
    player.then(inGame, [&] {
        seen.objective = playState.objectiveText;
        seen.mode = playState.mode;
        seen.timeLeft = playState.timeLeft;
        seen.goalCheckInstalled = afterShotHookTable[Challenge] != nullptr;
    });
    player.then([] { return inGame() && playState.shotReady; }, [&, end] { reach(level, end, player); });
    player.then([&player] { return player.idle() && !gameInPlay(); }, [&] {
        seen.results = copyOfScreen();
        player.tap(Buttons::B);
    });
    player.then([&player] { return onGrid(player); }, [&] {
        seen.cursorAfter = gridCursorLevel();
        seen.goalCheckGoneAfter = afterShotHookTable[Challenge] == nullptr;
        headless::sendQuit();  // leaves the program from the grid
    });
    player.attach(script);
    script.stopAfter(6000);
    const headless::Result r = runGame(script);
    EXPECT_TRUE(player.done()) << "level " << n;
    EXPECT_EQ(r.ending, headless::Ending::LeftProgram) << "a quit event on the grid leaves";
    return seen;
}

class Ladder : public ProgramTest {};

TEST_F(Ladder, EveryLevelAsksItsObjectivePlaysInItsModeAndIsWonOrLost) {
    for (int n = 1; n <= LevelCount; ++n) {
        for (End end : {End::Won, End::Lost}) {
            SCOPED_TRACE("level " + std::to_string(n) + (end == End::Won ? ", won" : ", lost"));
            forgetAssets();
            player = Player{};
            script = headless::Script{};
            const ChallengeLevel& level = challengeTable[n - 1];
            const LevelSeen seen = playLevel(player, script, folder, n, end);
            ASSERT_TRUE(seen.prompt && seen.results);
            EXPECT_TRUE(showsBodyText(seen.prompt.get(), level.objective, promptMessageX(level.objective), 105))
                << "the prompt";
            EXPECT_EQ(seen.objective, level.objective);
            EXPECT_EQ(seen.mode, level.mode);
            if (level.mode == FixedTimer || level.mode == RelativeTimer) {
                EXPECT_EQ(seen.timeLeft, level.mode == FixedTimer ? 60 : 20);
            }
            const bool checked = level.goal == LevelGoal::SetSize || level.goal == LevelGoal::GroupCount;
            EXPECT_EQ(seen.goalCheckInstalled, checked);
            EXPECT_TRUE(seen.goalCheckGoneAfter);
            char headline[32];
            std::snprintf(headline, sizeof headline, "You completed level %i", n);
            EXPECT_TRUE(showsBodyText(seen.results.get(), end == End::Won ? headline : "You failed", -1, 62));
            EXPECT_EQ(levelState(n), end == End::Won ? Completed : Open);
            EXPECT_EQ(seen.cursorAfter, 1) << "the grid starts afresh on level 1";
        }
    }
    // Level 4's objective keeps its padding.
    EXPECT_EQ(std::string(challengeTable[3].objective), std::string(16, ' ') + "Explode 90 Quopz" + std::string(16, ' '));
}

TEST_F(Ladder, TheCursorMovesAndWrapsWithUpAndLeftWinning) {
    struct Move {
        std::vector<int> held;
        int want;  // from where the previous move left it, level 1 first
    };
    const Move moves[] = {
        {{Buttons::Left}, 5},   {{Buttons::Up}, 25},   {{Buttons::Right}, 21},
        {{Buttons::Down}, 1},   {{Buttons::Right}, 2}, {{Buttons::Down}, 7},
        {{Buttons::Left, Buttons::Right}, 6}, {{Buttons::Up, Buttons::Down}, 1},
        {{Buttons::Up, Buttons::Left}, 25},
    };
    folder.writeSaveFile(saveWithLevels(onlyOpen(1)));
    planGrid(player);
    std::vector<int> seen;
    int from = 1;
    for (const Move& m : moves) {
        player.then([&] { return onGrid(player); }, [&] {
            from = gridCursorLevel();
            for (int b : m.held) player.press(b);
        });
        player.then([&] { return gridCursorLevel() != from; }, [&] {
            for (int b : m.held) player.release(b);
            seen.push_back(gridCursorLevel());
        });
        player.then([] { return true; }, [] {});
    }
    player.then([&] { return onGrid(player); }, [] { headless::sendQuit(); });
    player.attach(script);
    script.stopAfter(3000);
    runGame(script);
    ASSERT_EQ(seen.size(), std::size(moves));
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], moves[i].want) << "move " << i;
}

TEST_F(Ladder, LockedLevelsDoNothingAndADeclinedLevelKeepsTheCursor) {
    std::array<int, 25> states{};
    states[0] = Completed;
    states[6] = Open;
    folder.writeSaveFile(saveWithLevels(states));
    int promptsShown = 0;
    planGrid(player);
    planCursorTo(player, 2);  // locked: A does nothing
    int framesAfter = 0;
    player.then([&] { return onGrid(player) && ++framesAfter > 10; }, [] {});
    planCursorTo(player, 7);  // open: asked, and declined with X
    player.then([&] { return player.idle(); }, [&] {
        ++promptsShown;
        player.tap(Buttons::X);
    });
    int cursorAfterDecline = 0;
    player.then([&] { return onGrid(player); }, [&] { cursorAfterDecline = gridCursorLevel(); });
    player.then([] { return true; }, [&] { player.tap(Buttons::Y); });  // back to the menus
    player.then([] { return onMenu(SinglePlayerMenu); }, [] { headless::sendQuit(); });
    player.attach(script);
    script.stopAfter(3000);
    runGame(script);
    EXPECT_TRUE(player.done());
    EXPECT_EQ(promptsShown, 1) << "a locked level asks nothing";
    EXPECT_EQ(cursorAfterDecline, 7);
    EXPECT_EQ(afterShotHookTable[Challenge], nullptr);
}

TEST_F(Ladder, LevelNineFailsOnItsThirtiethShotUnlessThatShotWinsIt) {
    for (bool winningShot : {false, true}) {
        forgetAssets();
        player = Player{};
        script = headless::Script{};
        folder.writeSaveFile(saveWithLevels(onlyOpen(9)));
        planGrid(player);
        planCursorTo(player, 9);
        player.then([&] { return player.idle(); }, [&] { player.tap(Buttons::A); });
        player.then([] { return inGame() && playState.shotReady; }, [&] {
            playState.shots = 29;
            playState.scores[playState.currentPlayer] = winningShot ? 25 : 24;
            layFiveSets();  // the thirtieth shot scores 85: 110 or 109 in all
            player.tap(Buttons::A);
        });
        headless::SurfacePtr results;
        player.then([&] { return player.idle() && !gameInPlay(); }, [&] {
            results = copyOfScreen();
            player.tap(Buttons::B);
        });
        player.then([&] { return onGrid(player); }, [] { headless::sendQuit(); });
        player.attach(script);
        script.stopAfter(3000);
        runGame(script);
        ASSERT_TRUE(results);
        EXPECT_EQ(playState.shots, 30);
        EXPECT_EQ(playState.lastShot.groupCount, 5);
        EXPECT_TRUE(showsBodyText(results.get(), winningShot ? "You completed level 9" : "You failed", -1, 62));
    }
}

TEST_F(Ladder, TheOneShotLevelsCountOnlyThisGamesShots) {
    folder.writeSaveFile(saveWithLevels(onlyOpen(10)));
    planGrid(player);
    player.then([&] { return onGrid(player); }, [] { playState.lastShot.score = 99; });  // an earlier game's
    planCursorTo(player, 10);
    player.then([&] { return player.idle(); }, [&] { player.tap(Buttons::A); });
    int frames = 0;
    player.then([&] { return inGame() && ++frames > 20; }, [] { headless::sendQuit(); });
    headless::SurfacePtr results;
    player.then([&] { return player.idle() && !gameInPlay(); }, [&] {
        results = copyOfScreen();
        player.tap(Buttons::B);
    });
    player.then([&] { return onGrid(player); }, [] { headless::sendQuit(); });
    player.attach(script);
    script.stopAfter(3000);
    runGame(script);
    ASSERT_TRUE(results);
    EXPECT_TRUE(showsBodyText(results.get(), "You failed", -1, 62)) << "won by a shot of another game";
}

TEST_F(Ladder, LevelSevenIsWonInTheFrameOfTheLastGrantAndAnnouncesTheLongestSurvival) {
    folder.writeSaveFile(saveWithLevels(onlyOpen(7)));
    planGrid(player);
    planCursorTo(player, 7);
    player.then([&] { return player.idle(); }, [&] { player.tap(Buttons::A); });
    int survivalAtEnd = 0, newHighScore = 0;
    // Grants as shots make them: 16 s, then 24 s more.
    for (int quops : {20, 30})
        player.then(inGame, [quops] {
            playState.lastShot.quops = quops;
            afterShotHookTable[RelativeTimer]();
        });
    player.then([&] { return player.idle() && !gameInPlay(); }, [&] {
        survivalAtEnd = playState.survivalTime;
        newHighScore = playState.newHighScore;
        player.tap(Buttons::B);
    });
    player.then([&] { return onGrid(player); }, [] { headless::sendQuit(); });
    player.attach(script);
    script.stopAfter(3000);
    runGame(script);
    EXPECT_EQ(survivalAtEnd, 60);
    EXPECT_EQ(levelState(7), Completed);
    EXPECT_EQ(records.longestRelTimer, 60);
    EXPECT_EQ(newHighScore, 60) << "level 7 announces its survival as the new high score";
}

TEST_F(Ladder, CompletingTheLastLevelCongratulatesAndShowsTheCredits) {
    std::array<int, 25> states;
    states.fill(Completed);
    states[12] = Open;  // level 13 is the last one missing
    folder.writeSaveFile(saveWithLevels(states));
    planGrid(player);
    planCursorTo(player, 13);
    player.then([&] { return player.idle(); }, [&] { player.tap(Buttons::A); });
    player.then([] { return inGame() && playState.shotReady; }, [] { playState.quopsExploded = 110; });
    player.then([&] { return player.idle() && !gameInPlay(); }, [&] { player.tap(Buttons::B); });  // results
    headless::SurfacePtr congratulation, credits;
    player.then([&] { return player.idle(); }, [&] {
        congratulation = copyOfScreen();
        player.tap(Buttons::A);
    });
    int creditFrames = 0;
    player.then([&] { return !player.idle() && ++creditFrames > 20; }, [&] {
        credits = copyOfScreen();
        player.tap(Buttons::B);  // only SELECT leaves the credits
    });
    player.then([&] { return ++creditFrames > 40; }, [&] { player.tap(Buttons::Select); });
    player.then([&] { return onGrid(player); }, [] { headless::sendQuit(); });
    player.attach(script);
    script.stopAfter(4000);
    runGame(script);
    EXPECT_TRUE(player.done());
    ASSERT_TRUE(congratulation && credits);
    EXPECT_TRUE(showsBodyText(congratulation.get(), "Congratulations, youve completed Quopz!", -1, 105));
    EXPECT_TRUE(showsBodyText(credits.get(), "- Credits -", -1, 0));
    for (int n = 1; n <= LevelCount; ++n) EXPECT_EQ(levelState(n), Completed);
}

TEST_F(Ladder, TheFirstTwoLevelsBringANewTrack) {
    std::array<int, 25> states{};
    states[0] = states[1] = states[2] = Open;
    folder.writeSaveFile(saveWithLevels(states));
    std::vector<size_t> tracksAtGame;
    planGrid(player);
    for (int n : {1, 2, 3}) {
        planCursorTo(player, n);
        player.then([&] { return player.idle(); }, [&] { player.tap(Buttons::A); });
        player.then(inGame, [] { headless::sendQuit(); });
        player.then([&] { return player.idle() && !gameInPlay(); }, [&] { player.tap(Buttons::B); });
    }
    player.then([&] { return onGrid(player); }, [] { headless::sendQuit(); });
    player.attach(script);
    script.stopAfter(4000);
    const headless::Result r = runGame(script);
    EXPECT_TRUE(player.done());
    EXPECT_EQ(r.tracks.size(), 3u) << "the intro's, then one each for levels 1 and 2";
}

}  // namespace
