#pragma once
// The high-score records raised by play.
//
// The single-shot records (best shot, most sets, most quops) are raised after every
// resolved shot, before the mode's after-shot operation, from the shot when it exploded
// something. The game records (the overall high score, and the no-miss and fixed-timer
// records in games of those modes, challenge levels included) hold final scores: the game
// runner raises them once the game is over, however it ended (modes/game.cpp), so a score
// that falls after its peak keeps no record it did not finish with. Nothing is written
// here: the next write of the save file stores them. Shots of practice (the tutorial's)
// raise none (PlayState::recordKeeping).
// (The relative timer keeps its own two records: modes/after_shot.h.)
void raiseShotRecords();

// Raises `record` to a game's final `score` if it beats it, and makes that score the
// game's new high score, which the results announce.
void raiseGameRecord(int& record, int score);
