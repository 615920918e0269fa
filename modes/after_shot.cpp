#include "modes/after_shot.h"

#include "board/board.h"
#include "save/save_file.h"

void grantTime() {
    const int n = playState.lastShot.quops;
    const int granted = n - n / 5;
    playState.timeLeft += granted;  // atomic: the one-second tick may run meanwhile
    playState.survivalTime += granted;
    const int score = playState.scores[playState.currentPlayer];
    // A tutorial shot after a relative-timer game grants time but is no record.
    if (playState.recordKeeping == RecordKeeping::Kept && score > records.relTimerHighScore) {
        records.relTimerHighScore = score;
        playState.newHighScore = score;
        writeSaveFile();
    }
}

void nextPlayer() {
    playState.currentPlayer += 1;
    if (playState.currentPlayer > playState.playerCount) playState.currentPlayer = 1;
    playState.turnsLeft -= 1;
}

void keepSurvivalRecord() {
    if (playState.survivalTime > records.longestRelTimer) {
        records.longestRelTimer = playState.survivalTime;
        writeSaveFile();
    }
}
