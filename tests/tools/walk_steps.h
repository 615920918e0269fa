// What the screenshot taker and the browser tests' walk share: the save of a player who has
// played a while, and a pause of a number of steps between a walk's moves.
#pragma once

#include "save/save_file.h"

#include <string>

// A player's records and progress, so that the screens show something.
inline std::string seasonedSave() {
    std::string save = "412\n4\n1\n90\n90\n75\n96\n233\n5\n21\n187\n164\n0\n";
    for (int level = 1; level <= 25; ++level) {
        const int state = level <= 7 || level == 9 || level == 11 ? Completed
                          : level == 8 || level == 10 || level == 12 || level == 13 || level == 14 || level == 16 ? Open
                                                                                                                : Locked;
        save += std::to_string(state) + "\n";
    }
    return save;
}

// True once `frames` steps have passed since the last time it was true.
inline bool after(int frames) {
    static int waited = 0;
    if (++waited < frames) return false;
    waited = 0;
    return true;
}
