#pragma once
// The results of a finished game: the headline, the statistics, the score (or every
// player's), the rank letter, a new high score, the challenge levels a completed level
// opens; the view of the final board behind SELECT; and, once every challenge level is
// completed, the congratulation and the credits.

// What the results are headed with: a headline, and for a completed challenge level its
// number. Never stored: a replay records the game, not its results.
enum class Headline {
    Statistics,      // "Statistics:"
    MultiPlayer,     // "Results:", with every player's score
    OutOfTime,       // "You ran out of time"
    Missed,          // "You missed"
    Failed,          // "You failed" (a challenge level)
    LevelCompleted,  // "You completed level N"
};
struct ResultCode {
    Headline headline = Headline::Statistics;
    int level = 0;  // LevelCompleted: the level, 1..25
    // The completed level, 1..25, or 0 for any other headline.
    constexpr int completedLevel() const { return headline == Headline::LevelCompleted ? level : 0; }
    constexpr bool operator==(const ResultCode& o) const { return headline == o.headline && level == o.level; }
    constexpr bool operator!=(const ResultCode& o) const { return !(*this == o); }
};
constexpr ResultCode ResultStatistics{Headline::Statistics};
constexpr ResultCode ResultMultiPlayer{Headline::MultiPlayer};
constexpr ResultCode ResultOutOfTime{Headline::OutOfTime};
constexpr ResultCode ResultMissed{Headline::Missed};
constexpr ResultCode ResultFailed{Headline::Failed};
constexpr ResultCode levelCompleted(int level) { return {Headline::LevelCompleted, level}; }

// Marks a completed challenge level and opens its locked neighbours, then draws the results
// over the closed curtain, stores the game, waits for a button (SELECT first shows the
// final board), and returns with the curtain closed again; writes the save file twice.
void showResults(ResultCode code);

// The rank of a game's score: "A" above 200 whatever happened, "F" for a failed challenge
// or a negative score, "B" above 100, otherwise "C".
const char* rankLetter(ResultCode code, int score);

// Completing `level` for the first time: opens its locked grid neighbours, above, right,
// below and left in that order, writes their numbers into `opened` and returns how many;
// then marks the level completed. A level completed before opens nothing and returns 0.
int completeLevel(int level, int (&opened)[4]);

// Every challenge level completed: the congratulation box, then the credits until SELECT.
bool allLevelsCompleted();
void showCredits();
