/*
 * Lifts the records held in memory to what play has reached, and never lowers one.
 */
#include "board/records.h"

#include "board/board.h"
#include "save/save_file.h"

#include <algorithm>

void raiseShotRecords() {
    if (playState.recordKeeping == RecordKeeping::Practice) return;
    const ShotSummary& shot = playState.lastShot;
    // A miss leaves an earlier shot's points in lastShot.score, so it must not reach the
    // comparisons.
    if (shot.groupCount == 0) return;
    records.bestShotScore = std::max(records.bestShotScore, shot.score);
    records.mostSetsInShot = std::max(records.mostSetsInShot, shot.groupCount);
    records.mostQuopsInShot = std::max(records.mostQuopsInShot, shot.quops);
}

void raiseGameRecord(int& record, int score) {
    if (score <= record) return;
    record = score;
    playState.newHighScore = score;
}
