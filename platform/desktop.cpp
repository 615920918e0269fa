// The desktop's machine: SDL's events of a window, keyboard and gamepad become the
// console's (input.cpp translates them), and a verifying run is a small mode of it.
#include "platform/desktop.h"
#include "platform/platform_state.h"

namespace platform {

bool unpaced = false;
bool leaveEndsRun = false;

void takeWindowEvents() {
    inputState.clockMs = nowMs();
    SDL_Event raw;
    while (SDL_PollEvent(&raw)) translateDesktopEvent(raw);
    // A playback leaves where its player left.
    takeLoggedLeave();
}

void frameWaitEnded() {}
void idleWaitEnded() {}

void noteAudio(AudioCue, int) {}

void runToItsEnd(void (*program)()) {
    leaveEndsRun = true;
    try {
        program();
    } catch (const RunOver&) {
    }
    leaveEndsRun = false;
}

void runUnpaced(void (*program)()) {
    unpaced = true;
    keepVirtualTime(true);
    runToItsEnd(program);
}

}  // namespace platform
