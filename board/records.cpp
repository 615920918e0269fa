#include "board/records.h"

#include "board/board.h"
#include "save/save_file.h"

#include <algorithm>

void raiseRecords() {
    PlayState& p = playState;
    if (p.practice) return;
    const ShotSummary& shot = p.lastShot;
    if (shot.groupCount > 0) {
        records.bestShotScore = std::max(records.bestShotScore, shot.score);
        records.mostSetsInShot = std::max(records.mostSetsInShot, shot.groupCount);
        records.mostQuopsInShot = std::max(records.mostQuopsInShot, shot.quops);
    }
    const int score = p.scores[p.currentPlayer];
    auto beat = [&](int& record) {
        if (score <= record) return;
        record = score;
        p.newHighScore = score;
    };
    beat(records.overallHighScore);
    if (p.mode == NoMiss) beat(records.noMissHighScore);
    if (p.mode == FixedTimer) beat(records.fixedTimerHighScore);
}
