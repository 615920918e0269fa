// The challenge ladder through the real program: the grid's cursor, each of the 25 levels
// won and lost, and what a won level opens.
#include "test_support.h"

#include "board/board.h"
#include "board/hud.h"
#include "board/shot.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/challenge.h"
#include "modes/play_loop.h"
#include "platform/buttons.h"
#include "platform/platform.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A save file whose challenge progress is `states` (level 1 first). The score records are
// out of reach, so that only a level's own record can be announced; the longest survival
// is 0, so that every timed survival beats it.
std::string saveWithLevels(const std::array<int, 25>& states) {
    std::string text = "9999\n4\n1\n80\n80\n9999\n0\n9999\n9999\n9999\n9999\n9999\n0\n";
    for (int s : states) text += std::to_string(s) + "\n";
    return text;
}

std::array<int, 25> onlyOpen(int level) {
    std::array<int, 25> states{};
    states[level - 1] = Open;
    return states;
}

// From Top 1 a quop of kind 1 pushes column 0 down into the gap at row 8. With all five
// sets: four sets of three and one of four explode, (3 + 3 + 3 + 3 + 5) x 5 = 85 points.
// With fewer, the last sets lose their partners in column 1 and leave pairs behind.
void laySets(int count) {
    std::vector<std::string> rows = {"11........", "2.........", "22........", "3.........", "33........",
                                     "4.........", "44........", "55........", ".5........", "65........"};
    if (count < 5) rows[7] = "5.........", rows[8] = "..........", rows[9] = "6.........";
    if (count < 4) rows[6] = "4.........";
    if (count < 3) rows[4] = "3.........";
    layKinds(rows);
    playState.currentQuop.kind = 1;
}
void layFiveSets() { laySets(5); }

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

// The ladder as the rules write it. A level is won the moment its goal holds and lost at its
// limit; completing it opens its locked neighbours above, right, below and left.
enum class Goal {
    Quops,      // quops exploded in the game, at least the target
    EachKind,   // of every kind, at least the target
    Score,      // the score, at least the target
    Survival,   // seconds granted in all, at least the target
    ShotScore,  // one shot of this game worth at least the target
    SetSize,    // one set of at least the target exploded by a shot
    Sets,       // a shot exploding at least the target's sets
};
enum class Limit {
    None,   // only a quit event (or the pause menu) ends it unwon
    Time,   // lost when the clock, starting at `limit` seconds, drops below 0
    Shots,  // lost at `limit` shots
    Miss,   // lost at the first miss
};

struct LevelRule {
    const char* objective;
    GameMode mode;
    Goal goal;
    int target;
    Limit limitKind;
    int limit;
    std::vector<int> opens;
    bool newTrack;           // a new tune when the level starts
    bool announcesSurvival;  // a new longest survival is the results' new high score
};

// clang-format off
const LevelRule levelRules[LevelCount] = {
    /*  1 */ {"Explode 75 Quopz", Challenge, Goal::Quops, 75, Limit::None, 0, {2, 6}, true, false},
    /*  2 */ {"Explode 5 Quopz of each type", Challenge, Goal::EachKind, 5, Limit::None, 0, {3, 7, 1}, true, false},
    /*  3 */ {"Score 100 Points!", Challenge, Goal::Score, 100, Limit::None, 0, {4, 8, 2}, false, false},
    /*  4 */ {"                Explode 90 Quopz                ", Challenge, Goal::Quops, 90, Limit::None, 0, {5, 9, 3}, false, false},
    /*  5 */ {"Explode 10 Quopz of each type", Challenge, Goal::EachKind, 10, Limit::None, 0, {10, 4}, false, false},
    /*  6 */ {"Explode 100 Quopz", Challenge, Goal::Quops, 100, Limit::None, 0, {1, 7, 11}, false, false},
    /*  7 */ {"Survive for 1 minute", RelativeTimer, Goal::Survival, 60, Limit::Time, 20, {2, 8, 12, 6}, false, true},
    /*  8 */ {"Score 75 points in 1 Minute", FixedTimer, Goal::Score, 75, Limit::Time, 60, {3, 9, 13, 7}, false, false},
    /*  9 */ {"Get 110 Points in 30 shots", Challenge, Goal::Score, 110, Limit::Shots, 30, {4, 10, 14, 8}, false, false},
    /* 10 */ {"Score 27 points on one shot", Challenge, Goal::ShotScore, 27, Limit::None, 0, {5, 15, 9}, false, false},
    /* 11 */ {"Explode 6 quopz in one set", Challenge, Goal::SetSize, 6, Limit::None, 0, {6, 12, 16}, false, false},
    /* 12 */ {"Explode 3 sets in one shot", Challenge, Goal::Sets, 3, Limit::None, 0, {7, 13, 17, 11}, false, false},
    /* 13 */ {"Explode 110 Quopz", Challenge, Goal::Quops, 110, Limit::None, 0, {8, 14, 18, 12}, false, false},
    /* 14 */ {"Score 100 points in 1 Minute", FixedTimer, Goal::Score, 100, Limit::Time, 60, {9, 15, 19, 13}, false, false},
    /* 15 */ {"Score 48 points on one shot", Challenge, Goal::ShotScore, 48, Limit::None, 0, {10, 20, 14}, false, false},
    /* 16 */ {"Explode 4 sets in one shot", Challenge, Goal::Sets, 4, Limit::None, 0, {11, 17, 21}, false, false},
    /* 17 */ {"Survive for 1.5 minutes", RelativeTimer, Goal::Survival, 90, Limit::Time, 20, {12, 18, 22, 16}, false, false},
    /* 18 */ {"Score 100 points in relative timer", RelativeTimer, Goal::Score, 100, Limit::Time, 20, {13, 19, 23, 17}, false, true},
    /* 19 */ {"score 100 Points without missing", NoMiss, Goal::Score, 100, Limit::Miss, 0, {14, 20, 24, 18}, false, false},
    /* 20 */ {"Explode 7 quopz in one set", Challenge, Goal::SetSize, 7, Limit::None, 0, {15, 25, 19}, false, false},
    /* 21 */ {"Score 125 Points without missing", NoMiss, Goal::Score, 125, Limit::Miss, 0, {16, 22}, false, false},
    /* 22 */ {"Score 200 Points", Challenge, Goal::Score, 200, Limit::None, 0, {17, 23, 21}, false, false},
    /* 23 */ {"Explode 130 Quopz", Challenge, Goal::Quops, 130, Limit::None, 0, {18, 24, 22}, false, false},
    /* 24 */ {"Score 225 Points!", Challenge, Goal::Score, 225, Limit::None, 0, {19, 25, 23}, false, false},
    /* 25 */ {"Explode 8 quopz in one set", Challenge, Goal::SetSize, 8, Limit::None, 0, {20, 24}, false, false},
};
// clang-format on

enum class End { Won, Lost };

// Brings the level in play to one side of its goal (`met` false: one short of it) or of its
// limit, from inside the game, as play would.
void approach(const LevelRule& level, End end, bool met, Player& player) {
    PlayState& p = playState;
    const int by = met ? 0 : 1;
    if (end == End::Lost) {
        switch (level.limitKind) {
            case Limit::Time: p.timeLeft = met ? -1 : 0; break;
            case Limit::Shots: p.shots = level.limit - by; break;
            case Limit::Miss: p.consecutiveMisses = met ? 1 : 0; break;
            case Limit::None:
                if (met) headless::sendQuit();  // a quit event loses it
                break;
        }
        return;
    }
    switch (level.goal) {
        case Goal::Quops: p.quopsExploded = level.target - by; break;
        case Goal::EachKind:
            p.quopsExplodedByKind.fill(level.target);
            p.quopsExplodedByKind[5] -= by;  // one kind short is not enough
            break;
        case Goal::Score: p.scores[p.currentPlayer] = level.target - by; break;
        case Goal::Survival: p.survivalTime = level.target - by; break;
        case Goal::ShotScore: p.lastShot.score = level.target - by; break;
        case Goal::SetSize:
            laySetOf(level.target - by);
            player.tap(Buttons::A);
            break;
        case Goal::Sets:
            laySets(level.target - by);
            player.tap(Buttons::A);
            break;
    }
}

struct LevelSeen {
    headless::SurfacePtr prompt, results;
    std::string objective;
    GameMode mode = FreePlay;
    int timeLeft = 0;
    bool playingShortOfIt = false;  // still in play a few frames after coming one short
    int newHighScore = -1;
    int timeOnResults = 0, timeLater = 0;  // the clock as the results come up and 1.5 s on
    bool goalCheckGoneAfter = false;
    int cursorAfter = 0;
    size_t tracks = 0;
};

// Plays level `n` to `end` from a save file where only it is open: first one short of the
// goal or the limit, then exactly at it.
LevelSeen playLevel(Player& player, headless::Script& script, GameFolder& folder, int n, End end) {
    LevelSeen seen;
    folder.writeSaveFile(saveWithLevels(onlyOpen(n)));
    const LevelRule& level = levelRules[n - 1];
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
    });
    // The clock is set short of its end right after a tick, so that no tick falls in the
    // frames that follow.
    int lastTime = 0;
    player.then([&] {
        const bool ticked = playState.timeLeft != lastTime;
        lastTime = playState.timeLeft;
        return inGame() && playState.shotReady && (level.limitKind != Limit::Time || end == End::Won || ticked);
    }, [&, end] { approach(level, end, false, player); });
    int frames = 0;
    player.then([&] { return playState.shotReady && ++frames > 4; }, [&] { seen.playingShortOfIt = inGame(); });
    player.then([] { return inGame() && playState.shotReady; }, [&, end] { approach(level, end, true, player); });
    player.then([&player] { return player.idle() && !gameInPlay(); }, [&] {
        seen.results = copyOfScreen();
        seen.newHighScore = playState.newHighScore;
        seen.timeOnResults = playState.timeLeft;
    });
    int waits = 0;
    player.then([&] { return player.idle() && ++waits > 45; }, [&] {
        seen.timeLater = playState.timeLeft;
        player.tap(Buttons::B);
    });
    player.then([&player] { return onGrid(player); }, [&] {
        seen.cursorAfter = gridCursorLevel();
        seen.goalCheckGoneAfter = playState.shotGoal.met == nullptr;
        headless::sendQuit();  // leaves the program from the grid
    });
    player.attach(script);
    script.stopAfter(6000);
    const headless::Result r = runGame(script);
    seen.tracks = r.tracks.size();
    EXPECT_TRUE(player.done()) << "level " << n;
    EXPECT_EQ(r.ending, headless::Ending::LeftProgram) << "a quit event on the grid leaves";
    return seen;
}

class Ladder : public ProgramTest {
protected:
    void playEveryLevel(End end) {
        for (int n = 1; n <= LevelCount; ++n) {
            SCOPED_TRACE("level " + std::to_string(n) + (end == End::Won ? ", won" : ", lost"));
            forgetAssets();
            player = Player{};
            script = headless::Script{};
            const LevelRule& level = levelRules[n - 1];
            const LevelSeen seen = playLevel(player, script, folder, n, end);
            ASSERT_TRUE(seen.prompt && seen.results);
            EXPECT_TRUE(showsBodyText(seen.prompt.get(), level.objective, promptMessageX(level.objective), 105))
                << "the prompt";
            EXPECT_EQ(seen.objective, level.objective);
            EXPECT_EQ(seen.mode, level.mode);
            if (level.limitKind == Limit::Time) {
                EXPECT_EQ(seen.timeLeft, level.limit);
            }
            EXPECT_EQ(seen.tracks, level.newTrack ? 2u : 1u) << "the intro's track, and the level's own";
            EXPECT_TRUE(seen.playingShortOfIt) << "ended one short of its " << (end == End::Won ? "goal" : "limit");
            EXPECT_TRUE(seen.goalCheckGoneAfter);
            EXPECT_EQ(seen.cursorAfter, 1) << "the grid starts afresh on level 1";
            EXPECT_EQ(seen.timeLater, seen.timeOnResults) << "the clock stops with the level";

            char line[48];
            std::snprintf(line, sizeof line, "You completed level %i", n);
            EXPECT_TRUE(showsBodyText(seen.results.get(), end == End::Won ? line : "You failed", -1, 62));
            // Only levels 7 and 18 announce their survival, won or not.
            int linesBelow = 0;
            if (level.announcesSurvival) {
                std::snprintf(line, sizeof line, "New highscore: %i", records.longestRelTimer);
                EXPECT_TRUE(showsBodyText(seen.results.get(), line, -1, 165)) << line;
                EXPECT_EQ(seen.newHighScore, records.longestRelTimer);
                linesBelow = 1;
            } else {
                EXPECT_EQ(seen.newHighScore, 0);
            }
            std::vector<int> opened;
            for (int k = 1; k <= LevelCount; ++k)
                if (k != n && levelState(k) == Open) opened.push_back(k);
            std::vector<int> want = end == End::Won ? level.opens : std::vector<int>{};
            std::vector<int> wantSorted = want;
            std::sort(wantSorted.begin(), wantSorted.end());
            EXPECT_EQ(opened, wantSorted);
            // The lines run on below the box; those from y 219 on meet the key line at 220.
            for (int k : want) {
                const int y = 165 + 18 * linesBelow++;
                std::snprintf(line, sizeof line, "unlocked level: %i", k);
                if (y < 219) {
                    EXPECT_TRUE(showsBodyText(seen.results.get(), line, -1, y)) << line;
                }
            }
            EXPECT_EQ(levelState(n), end == End::Won ? Completed : Open);
        }
    }
};

TEST_F(Ladder, EveryLevelAsksItsObjectiveInItsModeAndIsWonExactlyAtItsGoal) { playEveryLevel(End::Won); }

TEST_F(Ladder, EveryLevelIsLostExactlyAtItsLimit) { playEveryLevel(End::Lost); }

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

// Pixels other than the background black right of the grid's last column (x 270).
int litRightOfTheGrid() {
    int lit = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 275; x < 320; ++x) lit += static_cast<Uint16*>(screen->pixels)[y * screen->pitch / 2 + x] != palette[0].dark;
    return lit;
}

TEST_F(Ladder, LockedLevelsDoNothingAndADeclinedLevelKeepsTheCursor) {
    std::array<int, 25> states{};
    states[0] = Completed;
    states[10] = Open;
    folder.writeSaveFile(saveWithLevels(states));
    int promptsShown = 0;
    planGrid(player);
    planCursorTo(player, 2);  // locked: A does nothing
    int framesAfter = 0;
    player.then([&] { return onGrid(player) && ++framesAfter > 10; }, [] {});
    planCursorTo(player, 11);  // open, with a goal check: asked, and declined with X
    player.then([&] { return player.idle(); }, [&] {
        ++promptsShown;
        player.tap(Buttons::X);
    });
    int cursorAfterDecline = 0;
    player.then([&] { return onGrid(player); }, [&] { cursorAfterDecline = gridCursorLevel(); });
    // The level's set-up put the stars in the game's view, left of the side panel; the grid
    // has them fly across the whole screen again.
    int gridFrames = 0, litRight = 0;
    bool leaving = false;
    std::vector<platform::Screen> notedWhileLeaving;  // the screens the platform is told of, in turn
    player.then([&] {
        litRight += litRightOfTheGrid();
        return ++gridFrames > 10;
    }, [&] {
        player.tap(Buttons::Y);  // back to the menus
        leaving = true;
    });
    headless::SurfacePtr lastFrame, beforeMenu;  // the last frame before the menu takes input
    player.then([] { return onMenu(SinglePlayerMenu); }, [&] {
        beforeMenu = std::move(lastFrame);
        headless::sendQuit();
    });
    player.attach(script, [&](int, bool idle) {
        if (!idle && !menuShowing()) lastFrame = copyOfScreen();
        const platform::Screen noted = platform::screenRecord().screen;
        if (leaving && (notedWhileLeaving.empty() || notedWhileLeaving.back() != noted))
            notedWhileLeaving.push_back(noted);
    });
    script.stopAfter(3000);
    runGame(script);
    EXPECT_TRUE(player.done());
    EXPECT_EQ(promptsShown, 1) << "a locked level asks nothing";
    EXPECT_EQ(cursorAfterDecline, 11);
    EXPECT_EQ(playState.shotGoal.met, nullptr) << "the declined level's goal check stays behind";
    EXPECT_GT(litRight, 0) << "no stars right of the grid";
    ASSERT_TRUE(beforeMenu);
    EXPECT_TRUE(showsLargeText(beforeMenu.get(), "Challenge Mode", -1, 76)) << "the curtain opens on the SinglePlayerMenu";
    // Once the curtain has closed over it, the grid is no longer what is on show.
    const std::vector<platform::Screen> wantNoted = {platform::Screen::LevelGrid, platform::Screen::Changing,
                                                     platform::Screen::Menu};
    EXPECT_EQ(notedWhileLeaving, wantNoted);
}

// Y, then A, pressed on the grid within one frame: the level asks its question, and whatever
// the answer the Y that came before the choice is gone with the level's set-up; declined,
// the grid goes on (played to its end, the grid starts afresh anyway).
TEST_F(Ladder, AButtonPressedBeforeTheChoiceOfALevelIsGoneWithItsQuestion) {
    planGrid(player);
    int gridFrames = 0;
    player.then([&] { return onGrid(player) && ++gridFrames > 10; }, [] {
        for (int button : {Buttons::Y, Buttons::A}) headless::sendPress(button);
        for (int button : {Buttons::Y, Buttons::A}) headless::sendRelease(button);
    });
    player.then([&] { return player.idle(); }, [&] { player.tap(Buttons::X); });  // "no" to level 1
    int framesAfter = 0;
    player.then([&] { return onGrid(player) && ++framesAfter > 30; }, [] { headless::sendQuit(); });
    player.attach(script);
    script.stopAfter(3000);
    runGame(script);
    EXPECT_TRUE(player.done()) << "the grid was left after the question";
}

TEST_F(Ladder, TheVolumeKeysMoveTheVolumeByTwoWithinNoughtAndTwoHundredOnTheGrid) {
    struct Hold {
        int button, from;
        std::vector<int> seen;  // the volumes seen while the key is held
    };
    const Hold holds[] = {
        {Buttons::VolUp, 190, {190, 192, 194, 196, 198, 200}},
        {Buttons::VolDown, 5, {5, 3, 1, 0}},
    };
    folder.writeSaveFile(saveWithLevels(onlyOpen(1)));
    planGrid(player);
    std::vector<std::vector<int>> seen(std::size(holds));
    int holding = -1, frames = 0;
    // Past the curtain's opening: the grid reads its buttons.
    player.then([&] { return onGrid(player) && ++frames > 15; }, [] {});
    for (int i = 0; i < int(std::size(holds)); ++i) {
        player.then([] { return true; }, [&, i] {
            settings.volume = settings.spareVolume = holds[i].from;
            seen[i].push_back(settings.volume);
            player.press(holds[i].button);
            holding = i;
            frames = 0;
        });
        player.then([&] { return ++frames > 12; }, [&, i] {
            player.release(holds[i].button);
            holding = -1;
            EXPECT_EQ(settings.spareVolume, holds[i].seen.back());
        });
    }
    player.then([&] { return onGrid(player); }, [] { headless::sendQuit(); });
    player.attach(script, [&](int, bool) {
        if (holding < 0) return;
        std::vector<int>& s = seen[holding];
        if (s.empty() || s.back() != settings.volume) s.push_back(settings.volume);
    });
    script.stopAfter(3000);
    runGame(script);
    EXPECT_TRUE(player.done());
    for (size_t i = 0; i < std::size(holds); ++i) EXPECT_EQ(seen[i], holds[i].seen) << "hold " << i;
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
            playState.afterShot();  // the relative timer's, installed with the level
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

}  // namespace
