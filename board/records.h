#pragma once
// The high-score records raised by play. After every resolved shot, before the mode's
// after-shot operation: the single-shot records from the shot, when it exploded something;
// the overall high score from the shooter's score in every mode; the no-miss and the
// fixed-timer records in games of those modes (challenge levels included). A game score
// that beats the overall record or its mode's becomes the game's new high score, which the
// results announce. Nothing is written here: the next write of the save file stores them.
// The tutorial's shots are practice and raise none (PlayState::practice).
// (The relative timer keeps its own two records: modes/after_shot.h.)
void raiseRecords();
