// The results: the rank, the challenge progress a completed level brings, the records raised
// by play and announced, and the screen itself with its waits.
#include "test_support.h"

#include "bare_machine.h"
#include "board/board.h"
#include "board/shot.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/screen_input.h"
#include "menus/menu_model.h"
#include "modes/game_modes.h"
#include "modes/results.h"
#include "platform/buttons.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

namespace {

TEST(Rank, ByScoreWithFailureAboveTwoHundredStillAnA) {
    struct Case {
        ResultCode code;
        int score;
        const char* want;
    };
    const Case cases[] = {
        {ResultStatistics, 201, "A"}, {ResultStatistics, 200, "B"}, {ResultStatistics, 101, "B"},
        {ResultStatistics, 100, "C"}, {ResultStatistics, 0, "C"},   {ResultStatistics, -1, "F"},
        {ResultFailed, 150, "F"},     {ResultFailed, 250, "A"},     {levelCompleted(7), 0, "C"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(rankLetter(c.code, c.score), c.want) << "headline " << int(c.code.headline) << ", score " << c.score;
}

TEST(ChallengeProgress, ACompletedLevelOpensItsLockedNeighboursAboveRightBelowLeft) {
    struct Case {
        int level;
        std::vector<int> opened;
    };
    const Case cases[] = {
        {13, {8, 14, 18, 12}},
        {5, {10, 4}},   // level 6 is on the next row, not a neighbour
        {21, {16, 22}},
        {1, {2, 6}},
        {25, {20, 24}},
    };
    for (const Case& c : cases) {
        records.challengeState = {};
        int opened[4];
        const int count = completeLevel(c.level, opened);
        EXPECT_EQ(std::vector<int>(opened, opened + count), c.opened) << "level " << c.level;
        EXPECT_EQ(levelState(c.level), Completed);
        // A second completion opens nothing and changes nothing.
        const auto states = records.challengeState;
        EXPECT_EQ(completeLevel(c.level, opened), 0);
        EXPECT_EQ(records.challengeState, states);
    }
    // Neighbours already open or completed stay as they are.
    records.challengeState = {};
    levelState(8) = Completed;
    levelState(14) = Open;
    int opened[4];
    EXPECT_EQ(completeLevel(13, opened), 2);
    EXPECT_EQ(levelState(8), Completed);
    EXPECT_EQ(opened[0], 18);
    EXPECT_EQ(opened[1], 12);
    // No level outside 1..25 is completed, and nothing changes.
    records.challengeState = {};
    records.reservedValue = 7;
    for (int level : {0, -1, 26}) {
        EXPECT_EQ(completeLevel(level, opened), 0) << level;
        EXPECT_EQ(records.challengeState, decltype(records.challengeState){}) << level;
        EXPECT_EQ(records.reservedValue, 7) << level;
    }
}

// A shot from Top 1 into column 0 that explodes two sets of three (score 12): the push
// moves rows 0..3 down into the gap at row 4.
void layTwoSetsInColumnZero() {
    layBoard({
        "1.........",
        "1.........",
        "2.........",
        "2.........",
        "..........",
        "..........",
        "..........",
        "..........",
        "..........",
        "3.........",
    });
    board[1][3].kind = 2;  // the second set: column 0 rows 2, 3 and column 1 row 3
    countBoard();
    playState.currentQuop.kind = 1;  // lands on top of the 1s: the first set
    playState.nextQuop.kind = 3;
}

// Which of the eight records one shot raises in each mode: a shot of 12 points, two sets and
// six quops, from records of 0 (the overall one 5). The game records wait for the game's
// end (GameModes.TheGameRecordsTakeTheFinalScoreHoweverTheGameEnds); the relative timer's
// own score record is raised by its grant, and announced.
struct RecordsCase {
    GameMode mode;
    int overall, bestShot, longestSurvival, noMiss, mostSets, mostQuops, relTimer, fixedTimer, announced;
};

TEST(Records, EachShotRaisesTheShotRecordsAndNoGameRecord) {
    // clang-format off
    const RecordsCase cases[] = {
        //  mode            overall shot surv noMiss sets quops rel fixed announced
        {FreePlay,          5,      12,  0,   0,     2,   6,    0,  0,    0},
        {Challenge,         5,      12,  0,   0,     2,   6,    0,  0,    0},
        {MultiPlayer,       5,      12,  0,   0,     2,   6,    0,  0,    0},
        {RelativeTimer,     5,      12,  0,   0,     2,   6,    12, 0,    12},
        {FixedTimer,        5,      12,  0,   0,     2,   6,    0,  0,    0},
        {NoMiss,            5,      12,  0,   0,     2,   6,    0,  0,    0},
    };
    // clang-format on
    GameFolder folder;  // the relative timer stores its record at once
    const HandOverRestored restored;
    for (const RecordsCase& c : cases) {
        SCOPED_TRACE(c.mode);
        records = Records{};
        records.overallHighScore = 5;
        runOnBareMachine(headless::Script{}, [&] {
            layTwoSetsInColumnZero();
            installMode(c.mode);
            playState.playerCount = c.mode == MultiPlayer ? 2 : 1;
            playState.turnsLeft = 10;
            playState.timeLeft = 20;
            playState.survivalTime = 20;
            fireShot();
        });
        ASSERT_EQ(playState.lastShot.groupCount, 2);
        EXPECT_EQ(playState.scores[1], 12);
        EXPECT_EQ(records.overallHighScore, c.overall);
        EXPECT_EQ(records.bestShotScore, c.bestShot);
        EXPECT_EQ(records.longestRelTimer, c.longestSurvival) << "kept at the end of the game, not after a shot";
        EXPECT_EQ(records.noMissHighScore, c.noMiss);
        EXPECT_EQ(records.mostSetsInShot, c.mostSets);
        EXPECT_EQ(records.mostQuopsInShot, c.mostQuops);
        EXPECT_EQ(records.relTimerHighScore, c.relTimer);
        EXPECT_EQ(records.fixedTimerHighScore, c.fixedTimer);
        EXPECT_EQ(playState.newHighScore, c.announced);
    }
    // A shot record that is not beaten stays.
    records = Records{};
    records.bestShotScore = 40;
    runOnBareMachine(headless::Script{}, [] {
        layTwoSetsInColumnZero();
        fireShot();
    });
    EXPECT_EQ(records.bestShotScore, 40);
    EXPECT_EQ(records.mostSetsInShot, 2);
}

TEST(Records, TheShooterScoresBeforeTheTurnPasses) {
    const HandOverRestored restored;
    records = Records{};
    runOnBareMachine(headless::Script{}, [] {
        layTwoSetsInColumnZero();
        installMode(MultiPlayer);
        playState.playerCount = 2;
        playState.currentPlayer = 2;
        playState.turnsLeft = 10;
        fireShot();
    });
    EXPECT_EQ(playState.currentPlayer, 1) << "the turn passed";
    EXPECT_EQ(playState.scores[2], 12);
    EXPECT_EQ(playState.scores[1], 0);
}

class ResultsScreen : public ::testing::Test {
protected:
    void SetUp() override { forgetAssets(); }
    void TearDown() override { forgetAssets(); }
    GameFolder folder;
    HandOverRestored restored;  // the screens are shown for games of several players
};

// The whole screen after a completed challenge level: the new high score and the levels it
// opens, each a line lower; the state and the save file follow.
TEST_F(ResultsScreen, ACompletedLevelListsWhatItOpensUnderTheNewHighScore) {
    struct Case {
        int newHighScore;
        int firstLineY;
    };
    for (const Case c : {Case{0, 165}, Case{250, 183}}) {
        SCOPED_TRACE(c.newHighScore);
        TearDown();
        headless::SurfacePtr shown;
        std::string saved;
        headless::Script script;
        Player player;
        player.then([] { return onMenu(MainMenu); }, [&] {
            records.challengeState = {};
            levelState(1) = Open;
            playState.newHighScore = c.newHighScore;
            playState.scores.fill(0);
            playState.currentPlayer = 1;
            showResults(levelCompleted(1));
        });
        player.attach(script, [&](int, bool idle) {
            if (idle && !shown) {
                shown = copyOfScreen();
                saved = folder.readSaveFile();
                headless::sendPress(Buttons::VolUp);  // does not end the wait
                headless::sendRelease(Buttons::VolUp);
                headless::sendPress(Buttons::B);
            }
        });
        script.stopAfter(200);
        runGame(script);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(showsBodyText(shown.get(), "You completed level 1", -1, 62));
        EXPECT_EQ(showsBodyText(shown.get(), "New highscore: 250", -1, 165), c.newHighScore > 0);
        EXPECT_TRUE(showsBodyText(shown.get(), "unlocked level: 2", -1, c.firstLineY));
        EXPECT_TRUE(showsBodyText(shown.get(), "unlocked level: 6", -1, c.firstLineY + 18));
        EXPECT_TRUE(showsBodyText(shown.get(), "Press <  to continue, SELECT to view game", 15, 220));
        EXPECT_EQ(levelState(1), Completed);
        EXPECT_EQ(levelState(2), Open);
        EXPECT_EQ(levelState(6), Open);
        // Lines 14, 15 and 19 of the file: levels 1, 2 and 6.
        EXPECT_NE(saved.find("\n2\n1\n0\n0\n0\n1\n"), std::string::npos) << "stored before the wait";
    }
}

// Each result code's headline and fourth line, under the three lines every game shows.
TEST_F(ResultsScreen, EachCodeShowsItsHeadlineAndItsLines) {
    struct Case {
        ResultCode code;
        int players;
        const char* headline;
        const char* fourthLine;  // at (22, 140); the score follows it right-aligned unless it holds them all
    };
    const Case cases[] = {
        {ResultStatistics, 1, "Statistics:", "score:"},
        {levelCompleted(1), 1, "You completed level 1", "score:"},
        {levelCompleted(25), 1, "You completed level 25", "score:"},
        {ResultMultiPlayer, 2, "Results:", "1P: 31 2P: 42"},
        {ResultMultiPlayer, 6, "Results:", "1P: 31 2P: 42 3P: 53 4P: 64 5P: 75 6P: 86"},
        {ResultOutOfTime, 1, "You ran out of time", "score:"},
        {ResultMissed, 1, "You missed", "score:"},
        {ResultFailed, 1, "You failed", "score:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headline);
        TearDown();
        headless::Script script;
        Player player;
        player.then([] { return onMenu(MainMenu); }, [&] {
            records.challengeState = {};
            playState.newHighScore = 0;
            playState.quopsExploded = 37;
            playState.shots = 12;
            playState.startSeconds = 1017;
            playState.endSeconds = 1062;
            playState.playerCount = c.players;
            playState.currentPlayer = 1;
            for (int p = 1; p <= 6; ++p) playState.scores[p] = 20 + 11 * p;
            showResults(c.code);
        });
        // Read while the game's fonts are open: its texts are measured with them.
        bool seen = false;
        player.attach(script, [&](int, bool idle) {
            if (!idle || seen) return;
            seen = true;
            headless::SurfacePtr shown = copyOfScreen();
            auto right = [](const char* figure) {
                headless::SurfacePtr r(renderBodyText(figure, 255, 255, 255));
                return 238 - (r ? r->w : 0);
            };
            EXPECT_TRUE(showsBodyText(shown.get(), c.headline, -1, 62));
            EXPECT_TRUE(showsBodyText(shown.get(), "Quopz Destroyed:", 22, 80));
            EXPECT_TRUE(showsBodyText(shown.get(), "37", right("37"), 80));
            EXPECT_TRUE(showsBodyText(shown.get(), "Shots:", 22, 100));
            EXPECT_TRUE(showsBodyText(shown.get(), "12", right("12"), 100));
            EXPECT_TRUE(showsBodyText(shown.get(), "Time Taken:", 22, 120));
            EXPECT_TRUE(showsBodyText(shown.get(), "45", right("45"), 120));
            EXPECT_TRUE(showsBodyText(shown.get(), c.fourthLine, 22, 140));
            EXPECT_EQ(showsBodyText(shown.get(), "31", right("31"), 140), c.code != ResultMultiPlayer);
            headless::sendPress(Buttons::B);
        });
        script.stopAfter(200);
        runGame(script);
        EXPECT_TRUE(seen);
    }
}

// With the whole ladder done, only a completed level's results lead on to the credits (after
// the congratulation); every other game's results return at once.
TEST_F(ResultsScreen, OnlyACompletedLevelLeadsToTheCreditsWhenTheLadderIsDone) {
    const struct {
        ResultCode code;
        bool credits;
    } cases[] = {
        {ResultStatistics, false}, {ResultFailed, false}, {ResultMultiPlayer, false},
        {ResultOutOfTime, false},  {ResultMissed, false}, {levelCompleted(25), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code.headline) * 100 + c.code.level);
        TearDown();
        headless::Script script;
        Player player;
        player.then([] { return onMenu(MainMenu); }, [&] {
            for (int level = 1; level <= LevelCount; ++level) levelState(level) = Completed;
            playState.newHighScore = 0;
            playState.playerCount = 1;
            playState.currentPlayer = 1;
            showResults(c.code);
        });
        bool credits = false;
        int waits = 0;
        // B leaves the results, A the congratulation, SELECT the credits.
        const int answers[] = {Buttons::B, Buttons::A, Buttons::Select};
        player.attach(script, [&](int, bool idle) {
            if (!idle) {
                credits = credits || showsBodyText(screen, "- Credits -", -1, 0);
            } else if (waits < 3) {
                headless::sendPress(answers[waits]);
                headless::sendRelease(answers[waits++]);
            }
        });
        script.stopAfter(400);
        runGame(script);
        EXPECT_EQ(credits, c.credits);
    }
}

// The score line and the rank are the current player's: in a multi-player game the one whose
// turn would come next, in a single-player game whichever slot the mode plays in.
TEST_F(ResultsScreen, TheScoreAndTheRankAreTheCurrentPlayers) {
    struct Case {
        const char* name;
        ResultCode code;
        int playerCount, currentPlayer;
        std::array<int, 4> scores;
        const char* rank;
        headless::Rgb rankColour;
    };
    const headless::Rgb white{255, 255, 255}, red{255, 50, 50};
    const Case cases[] = {
        {"three players, the second next", ResultMultiPlayer, 3, 2, {0, 40, 250, -5}, "A", white},
        {"two players, the second next and below zero", ResultMultiPlayer, 2, 2, {0, 150, -2, 0}, "F", red},
        {"one player in slot 0, before any free play", ResultStatistics, 1, 0, {150, 7, 0, 0}, "B", white},
        {"one player in slot 1 and below zero", ResultMissed, 1, 1, {300, -3, 0, 0}, "F", red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        headless::SurfacePtr shown;
        headless::Script script;
        Player player;
        player.then([] { return onMenu(MainMenu); }, [&] {
            playState.newHighScore = 0;
            playState.playerCount = c.playerCount;
            playState.currentPlayer = c.currentPlayer;
            playState.scores.fill(0);
            std::copy(c.scores.begin(), c.scores.end(), playState.scores.begin());
            showResults(c.code);
            playState.playerCount = playState.currentPlayer = 1;
        });
        player.attach(script, [&](int, bool idle) {
            if (idle && !shown) {
                shown = copyOfScreen();
                headless::sendPress(Buttons::B);
            }
        });
        script.stopAfter(200);
        runGame(script);
        ASSERT_TRUE(shown);
        if (c.code == ResultMultiPlayer) {
            std::string line;
            for (int p = 1; p <= c.playerCount; ++p)
                line += (p > 1 ? " " : "") + std::to_string(p) + "P: " + std::to_string(c.scores[p]);
            EXPECT_TRUE(showsBodyText(shown.get(), line.c_str(), 22, 140)) << line;
        } else {
            EXPECT_TRUE(showsBodyText(shown.get(), "score:", 22, 140));
            EXPECT_TRUE(showsBodyNumber(shown.get(), c.scores[c.currentPlayer], 238, 140));
        }
        EXPECT_TRUE(showsTitleText(shown.get(), c.rank, 250, 80, c.rankColour));
    }
}

// The results wait for a button of the console: not a volume key, a quit event or a number
// beyond the console's buttons.
TEST_F(ResultsScreen, VolumeKeysMoveTheVolumeByTwoAndNeitherTheyNorAQuitEventEndTheWait) {
    headless::Script script;
    Player player;
    int waits = 0;
    settings.volume = settings.spareVolume = 195;
    player.then([] { return onMenu(MainMenu); }, [] {
        settings.volume = settings.spareVolume = 195;
        volumeDelta = 0;
        showResults(ResultStatistics);
    });
    player.then([&] { return player.idle(); }, [&] {
        player.tap(Buttons::VolUp, 6);
        headless::sendQuit();
        player.tap(Buttons::Count);
        player.tap(Buttons::Count + 1);
    });
    player.then([&] { return player.idle() && ++waits > 8; }, [&] { player.tap(Buttons::A); });
    player.attach(script);
    script.stopAfter(300);
    runGame(script);
    EXPECT_TRUE(player.done()) << "the volume keys, the quit event or a number beyond the buttons ended the wait";
    EXPECT_EQ(settings.volume, 200);
    EXPECT_EQ(settings.spareVolume, 200);
}

}  // namespace
