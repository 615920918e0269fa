// The rule of a shot, played through fireShot and resolveGroups with real frames.
#include "bare_machine.h"
#include "test_support.h"

#include "board/shot.h"
#include "modes/game_modes.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::string>;

struct FlightLog {
    std::vector<Cell> flying;  // currentQuop after each frame of the shot
};

// Fires once from the given place with the given quop and returns the frames' view of it.
FlightLog fire(ShooterSide side, int index, int kind, headless::Result* result = nullptr) {
    FlightLog log;
    headless::Script script;
    script.onFrame = [&](int) { log.flying.push_back(playState.currentQuop); };
    headless::Result r = runOnBareMachine(script, [&] {
        playState.shooterSide = side;
        playState.shooterIndex = index;
        playState.currentQuop.kind = kind;
        playState.nextQuop.kind = 6;
        fireShot();
    });
    if (result) *result = std::move(r);
    return log;
}

// Where the frames show a shot-off quop along its line: it leaves from 20 pixels past the
// far quop's place going down or right, 16 before it going up or left, moves by the quop
// speed (4) each frame before the frame is drawn, and is gone once it reaches the edge, 240
// or 0.
std::vector<int> shotOffFlight(int leavesFrom, int away) {
    std::vector<int> along;
    for (int at = leavesFrom + 4 * away;; at += 4 * away) {
        along.push_back(at);
        if (away > 0 ? at >= 240 : at <= 0) return along;
    }
}

// The coordinate along the line of each frame's shot-off quop, of kind `kind`.
std::vector<int> shotOffSeen(const FlightLog& log, int kind, bool column) {
    std::vector<int> along;
    for (const Cell& c : log.flying)
        if (c.kind == kind) along.push_back(column ? c.y : c.x);
    return along;
}

const Rows fullLayout = {
    "1635142145", "5151413516", "4236131451", "2421613213", "3652652152",
    "5134216212", "6256525524", "6135251251", "5364365123", "4213513651",
};

TEST(Shot, FullLayoutFromTopOneShootsTheBottomQuopOff) {
    layBoard(fullLayout);
    const FlightLog log = fire(Top, 1, 2);

    Rows expected = fullLayout;
    expected[0][0] = '2';
    for (int y = 1; y < 10; ++y) expected[y][0] = fullLayout[y - 1][0];
    EXPECT_EQ(boardRows(), expected);
    EXPECT_EQ(playState.lastShot.groupCount, 0);

    // The quop that left was the kind-4 quop of row 9 (y 184), flying down off the screen.
    ASSERT_FALSE(log.flying.empty());
    const Cell& last = log.flying.back();
    EXPECT_EQ(last.kind, 4);
    EXPECT_EQ(shotOffSeen(log, 4, true), shotOffFlight(204, 1));
    EXPECT_EQ(last.x, 40);
    EXPECT_EQ(playState.currentQuop.kind, 6) << "the next quop moves into the shooter";
    EXPECT_TRUE(playState.shotReady);
    EXPECT_EQ(playState.shots, 1);
}

struct LineCase {
    const char* name;
    ShooterSide side;
    int index;
    Rows before;
    Rows after;
    int shotOffKind;  // 0 when nothing leaves the board
    int leavesFrom;   // where the shot-off quop starts, along its row
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ShotLine : public testing::TestWithParam<LineCase> {};

TEST_P(ShotLine, PushesUpToTheGapOrShootsTheFarQuopOff) {
    const LineCase& c = GetParam();
    layBoard(c.before);
    const FlightLog log = fire(c.side, c.index, 3);
    EXPECT_EQ(boardRows(), c.after);
    ASSERT_FALSE(log.flying.empty());
    if (c.shotOffKind) {
        EXPECT_EQ(log.flying.back().kind, c.shotOffKind);
        EXPECT_EQ(shotOffSeen(log, c.shotOffKind, false), shotOffFlight(c.leavesFrom, c.side == Left ? 1 : -1));
    } else {
        EXPECT_EQ(log.flying.back().kind, 3) << "the fired quop never left";
    }
    // Every quop ends at rest in its own cell; those beyond the gap never moved.
    for (int x = 0; x < BoardSize; ++x) {
        for (int y = 0; y < BoardSize; ++y) {
            const Cell& cell = board[x][y];
            if (cell.kind == 0) continue;
            const int restX = restPosition(x), restY = restPosition(y);
            EXPECT_EQ(std::vector<int>({cell.x, cell.y, cell.targetX, cell.targetY}),
                      std::vector<int>({restX, restY, restX, restY}))
                << "the quop of column " << x << ", row " << y;
        }
    }
}

const Rows emptyRows(10, "..........");

Rows with(Rows rows, int y, const std::string& row) {
    rows[y] = row;
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShotLine,
    testing::Values(
        // A gap in the middle: quops up to the gap move, the gap fills, the rest stays.
        LineCase{"GapInTheMiddle", Left, 5, with(emptyRows, 4, "1245.6142."),
                 with(emptyRows, 4, "312456142."), 0, 0},
        // Empty cells only beyond the far quop are no gap: the far quop (column 6, x 136)
        // is shot off.
        LineCase{"FreeCellsBeyondTheFarQuop", Left, 2, with(emptyRows, 1, "1245261..."),
                 with(emptyRows, 1, "3124526..."), 1, 156},
        // The same seen from the other side: the far quop is in column 3, x 88.
        LineCase{"FromTheRight", Right, 2, with(emptyRows, 1, "...1245261"),
                 with(emptyRows, 1, "...2452613"), 1, 72},
        // A single quop (column 4, x 104) with nothing beyond it: it leaves, the fired quop
        // takes its cell.
        LineCase{"SingleQuop", Left, 10, with(emptyRows, 9, "....5....."),
                 with(emptyRows, 9, "....3....."), 5, 124}),
    [](const testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

// The pushed quops slide into their new cells a few pixels a frame, as the fired quop flies,
// rather than jumping there when the shot is resolved.
TEST(Shot, PushedQuopsSlideIntoTheirCellsAtTheQuopSpeed) {
    layBoard(with(emptyRows, 4, "1245.6142."));  // the 5 in column 3 (x 88) goes to column 4
    std::vector<int> seen;
    headless::Script script;
    script.onFrame = [&](int) {
        for (int x = 0; x < 10; ++x)
            if (board[x][4].kind == 5 && (seen.empty() || seen.back() != board[x][4].x)) seen.push_back(board[x][4].x);
    };
    runOnBareMachine(script, [] {
        playState.shooterSide = Left;
        playState.shooterIndex = 5;
        playState.currentQuop.kind = 3;
        playState.nextQuop.kind = 6;
        fireShot();
    });
    EXPECT_EQ(seen, (std::vector<int>{88, 92, 96, 100, 104}));
}

TEST(Shot, ColumnFromTheBottomPushesUpwards) {
    // Column 7 holds 1245261 in rows 3..9. Fired from below, the quops move up one row and
    // the top one (kind 1) leaves upwards; rows 0..2 beyond it are no gap.
    Rows before = emptyRows, after = emptyRows;
    for (int y = 3; y < 10; ++y) before[y][7] = "1245261"[y - 3];
    for (int y = 3; y < 9; ++y) after[y][7] = "245261"[y - 3];
    after[9][7] = '3';
    layBoard(before);
    const FlightLog log = fire(Bottom, 8, 3);
    EXPECT_EQ(boardRows(), after);
    EXPECT_EQ(log.flying.back().kind, 1);
    // The far quop was in row 3, y 88.
    EXPECT_EQ(shotOffSeen(log, 1, true), shotOffFlight(72, -1));
}

TEST(Shot, EmptyLineIsAMissWithoutHook) {
    const HandOverRestored restored;
    layBoard(emptyRows);
    installMode(MultiPlayer);
    playState.playerCount = 3;
    playState.currentPlayer = 2;
    playState.turnsLeft = 10;
    playState.consecutiveMisses = 2;
    playState.lastShot = ShotSummary{1, {3}, 3, 9};
    const FlightLog log = fire(Top, 4, 2);

    EXPECT_EQ(playState.scores[2], -2);
    EXPECT_EQ(playState.consecutiveMisses, 3);
    EXPECT_EQ(playState.currentPlayer, 2) << "the same player shoots again";
    EXPECT_EQ(playState.turnsLeft, 10);
    EXPECT_EQ(playState.lastShot.score, 9);
    EXPECT_EQ(playState.lastShot.groupCount, 1);
    EXPECT_GE(log.flying.back().y, 240);
    EXPECT_EQ(log.flying.back().kind, 2);
}

struct ScoreCase {
    const char* name;
    Rows board;
    std::vector<int> sizes;
    int score;
    Rows after;
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }

class ShotScore : public testing::TestWithParam<ScoreCase> {};

// Groups are searched along column 0, as after a shot into it.
TEST_P(ShotScore, ExplodesEveryGroupThroughTheLine) {
    const ScoreCase& c = GetParam();
    layBoard(c.board);
    runOnBareMachine(headless::Script{}, [] { resolveGroups(LineKind::Column, 0); });
    const ShotSummary& s = playState.lastShot;
    std::vector<int> sizes(s.groupSizes.begin(), s.groupSizes.begin() + s.groupCount);
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(s.groupSizes[s.groupCount], 0) << "sizes end with a 0";
    EXPECT_EQ(s.score, c.score);
    EXPECT_EQ(playState.scores[1], c.score);
    EXPECT_EQ(boardRows(), c.after);

    int sum = 0;
    for (int n : playState.quopsExplodedByKind) sum += n;
    EXPECT_EQ(playState.quopsExploded, sum);
    EXPECT_EQ(s.quops, sum);
    std::array<int, 7> counts{};
    for (const std::string& row : boardRows())
        for (char ch : row) counts[ch == '.' ? 0 : ch - '0'] += 1;
    EXPECT_EQ(playState.boardCounts, counts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShotScore,
    testing::Values(
        ScoreCase{"TwoSetsOfThree",
                  {"1.........", "1.........", "1.........", "2.........", "2.........",
                   "2.........", "3.........", "4.........", "5.........", "6........."},
                  {3, 3}, 12,
                  {"..........", "..........", "..........", "..........", "..........",
                   "..........", "3.........", "4.........", "5.........", "6........."}},
        ScoreCase{"ThreeSetsOfThreeThreeAndFour",
                  {"1.........", "1.........", "1.........", "2.........", "2.........",
                   "2.........", "3.........", "3.........", "3.........", "3........."},
                  {3, 3, 4}, 33, Rows(10, "..........")},
        ScoreCase{"FourSetsOfThree",
                  {"11........", "1.........", "22........", "2.........", "33........",
                   "3.........", "44........", "4.........", "5.........", "5........."},
                  {3, 3, 3, 3}, 48,
                  {"..........", "..........", "..........", "..........", "..........",
                   "..........", "..........", "..........", "5.........", "5........."}},
        ScoreCase{"SquareIsOneSetOfFour",
                  {"11........", "11........", "2.........", "3.........", "4.........",
                   "5.........", "6.........", "1.........", "2.........", "3........."},
                  {4}, 5,
                  {"..........", "..........", "2.........", "3.........", "4.........",
                   "5.........", "6.........", "1.........", "2.........", "3........."}},
        // Only ten of a larger group are listed: the search start and the first nine found.
        ScoreCase{"GroupOfTwelveCountsAsTen",
                  {"11........", "11........", "1.........", "1.........", "1.........",
                   "1.........", "1.........", "1.........", "1.........", "1........."},
                  {10}, 17,
                  {".1........", ".1........", "..........", "..........", "..........",
                   "..........", "..........", "..........", "..........", ".........."}}),
    [](const testing::TestParamInfo<ScoreCase>& i) { return std::string(i.param.name); });

TEST(Shot, MissPenaltiesGrowUntilAHit) {
    const Rows noGroups = {"12........", "21........", "12........", "21........", "12........",
                           "21........", "12........", "21........", "12........", "21........"};
    layBoard(noGroups);
    std::vector<int> scores;
    runOnBareMachine(headless::Script{}, [&] {
        for (int i = 0; i < 3; ++i) {
            resolveGroups(LineKind::Column, 0);
            scores.push_back(playState.scores[1]);
        }
        board[1][0].kind = 1;  // a set of three through (0, 0): a hit
        board[2][0].kind = 1;
        resolveGroups(LineKind::Column, 0);
        scores.push_back(playState.scores[1]);
        resolveGroups(LineKind::Column, 0);
        scores.push_back(playState.scores[1]);
    });
    EXPECT_EQ(scores, (std::vector<int>{0, -1, -3, 2, 2})) << "the hit, a set of four, scores 5";
    EXPECT_EQ(playState.consecutiveMisses, 1);
    EXPECT_EQ(playState.lastShot.score, 5) << "a miss keeps the last hit's score";
    EXPECT_EQ(playState.lastShot.groupCount, 0);
}

TEST(Shot, ExplosionIsShownAndHeardBeforeTheShotOffQuopLeaves) {
    // Row 0 is full; the fired 5 joins the two at its left end and the 1 at the far end
    // is shot off.
    layBoard({"5524613241", "3.........", "4.........", "..........", "..........",
              "..........", "..........", "..........", "..........", ".........."});
    int explosionStep = -1, leftStep = -1;
    headless::Script script;
    script.onFrame = [&](int step) {
        if (explosionStep < 0 && board[0][0].kind == 0 && board[0][0].explosionFrame > 0) explosionStep = step;
        if (leftStep < 0 && playState.currentQuop.kind == 1 && playState.currentQuop.x >= 240) leftStep = step;
    };
    headless::Result result = runOnBareMachine(script, [] {
        playState.shooterSide = Left;
        playState.shooterIndex = 1;
        playState.currentQuop.kind = 5;
        fireShot();
    });
    EXPECT_EQ(boardRows()[0], "...2461324");
    ASSERT_GE(explosionStep, 0);
    ASSERT_GE(leftStep, 0);
    EXPECT_LT(explosionStep, leftStep);
    ASSERT_EQ(result.shotSounds.size(), 1u);
    EXPECT_EQ(result.shotSounds[0], explosionStep + 1) << "the sound starts right after the first explosion frame";
    EXPECT_LT(result.shotSounds[0], leftStep);
}

// A player who thinks a shot through on a copy of the board must see what the shot does:
// the copy as fireShot leaves the board, and the same groups and score.
TEST(Shot, ThinkingAShotThroughLeavesACopyAsFiringLeavesTheBoard) {
    struct Case {
        const char* name;
        Rows board;
        ShooterSide side;
        int index, kind;
    };
    const Case cases[] = {
        {"a full column from the top: the far quop is shot off", fullLayout, Top, 1, 2},
        {"a full row from the left: a set, and the far quop shot off",
         {"5524613241", "3.........", "4.........", "..........", "..........", "..........", "..........",
          "..........", "..........", ".........."},
         Left, 1, 5},
        {"a gap in the middle of a row, from the right", with(with(emptyRows, 4, "1245.6142."), 5, "....3....."),
         Right, 5, 3},
        {"a column up to its gap: the fired quop makes a set of four",
         {"1.........", "1.........", "..........", "1.........", "2.........", "2.........", "3.........",
          "4.........", "5.........", "6........."},
         Top, 1, 1},
        {"a group of twelve, of which ten go",
         {"11........", "11........", "1.........", "1.........", "1.........", "1.........", "1.........",
          "1.........", "1.........", "2........."},
         Top, 1, 1},
        {"an empty line: the quop crosses the board", emptyRows, Left, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layBoard(c.board);
        Board copy = board;
        const ShotSummary thought = thinkShot(copy, c.side, c.index, c.kind);
        playState.lastShot = ShotSummary{};
        fire(c.side, c.index, c.kind);
        const ShotSummary& fired = playState.lastShot;
        for (int x = 0; x < BoardSize; ++x)
            for (int y = 0; y < BoardSize; ++y) EXPECT_EQ(copy[x][y].kind, board[x][y].kind) << x << ", " << y;
        EXPECT_EQ(thought.groupCount, fired.groupCount);
        EXPECT_EQ(thought.groupSizes, fired.groupSizes);
        EXPECT_EQ(thought.quops, fired.quops);
        EXPECT_EQ(thought.score, fired.groupCount > 0 ? fired.score : 0);
    }
}

}  // namespace
