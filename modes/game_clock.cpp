#include "modes/game_clock.h"

#include "board/board.h"
#include "platform/platform.h"

void secondTick() { playState.timeLeft -= 1; }

void startSecondTimer() { platform::startSecondTicker(secondTick); }

void stopSecondTimer() { platform::stopSecondTicker(); }
