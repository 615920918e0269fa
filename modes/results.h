#pragma once
// The results of a finished game: the headline, the statistics, the score (or every
// player's), the rank letter, a new high score, the challenge levels a completed level
// opens; the view of the final board behind SELECT; and, once every challenge level is
// completed, the congratulation and the credits.

// What the results are headed with. A completed challenge level passes its number, 1..25.
using ResultCode = int;
constexpr ResultCode ResultStatistics = 0;    // "Statistics:"
constexpr ResultCode ResultMultiPlayer = 26;  // "Results:", with every player's score
constexpr ResultCode ResultOutOfTime = 32;    // "You ran out of time"
constexpr ResultCode ResultMissed = 33;       // "You missed"
constexpr ResultCode ResultFailed = -1;       // "You failed" (a challenge level)

// Draws the results over the closed curtain, stores the game, waits for a button (SELECT
// first shows the final board), and returns with the curtain closed again. Marks a
// completed challenge level and opens its locked neighbours; writes the save file twice.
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
