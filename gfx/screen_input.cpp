#include "gfx/screen_input.h"

#include "audio/audio.h"
#include "platform/platform.h"
#include "save/save_file.h"

int repeatPhase = 0;
int volumeDelta = 0;

namespace {

// One volume value moved by the step, in a wider type: the save file may hold any int.
int steppedVolume(int value, int delta, int limit) {
    const long long v = static_cast<long long>(value) + delta;
    if (v <= 0) return 0;
    if (v > limit) return limit;
    return static_cast<int>(v);
}

}  // namespace

bool repeatDue() {
    if (repeatPhase == 0) {
        repeatPhase = 1;
        return false;
    }
    repeatPhase = 0;
    return true;
}

bool isDirection(int button) { return button >= Buttons::Up && button <= Buttons::UpRight; }

void pressDirection(HeldDirections& held, int button) {
    switch (button) {
        case Buttons::Up: held.up = true; break;
        case Buttons::Left: held.left = true; break;
        case Buttons::Down: held.down = true; break;
        case Buttons::Right: held.right = true; break;
        default: break;  // a diagonal pressed sets nothing
    }
}

void releaseDirection(HeldDirections& held, int button) {
    switch (button) {
        case Buttons::Up: held.up = false; break;
        case Buttons::UpLeft: held.up = held.left = false; break;
        case Buttons::Left: held.left = false; break;
        case Buttons::DownLeft: held.down = held.left = false; break;
        case Buttons::Down: held.down = false; break;
        case Buttons::DownRight: held.down = held.right = false; break;
        case Buttons::Right: held.right = false; break;
        case Buttons::UpRight: held.up = held.right = false; break;
        default: break;
    }
}

void moveVolume(int delta, int limit) {
    settings.volume = steppedVolume(settings.volume, delta, limit);
    settings.spareVolume = steppedVolume(settings.spareVolume, delta, limit);
    applyVolume();
}

void stepVolume(int limit) {
    if (volumeDelta != 0) moveVolume(volumeDelta, limit);
}

void handleScreenEvent(const SDL_Event& event, const ScreenKeys& keys) {
    if (event.type == SDL_QUIT) {
        if (keys.quit) keys.quit();
        return;
    }
    if (event.type != SDL_JOYBUTTONDOWN && event.type != SDL_JOYBUTTONUP) return;
    const int button = event.jbutton.button;
    if (button >= Buttons::Count) return;
    const bool volumeKey = button == Buttons::VolUp || button == Buttons::VolDown;

    if (event.type == SDL_JOYBUTTONUP) {
        // A volume key let go ends the step on every screen, also on one that ignores the
        // keys: a key pressed on one screen may come up on the next, and the screen after
        // must not go on moving the volume for a key no longer held.
        if (volumeKey) volumeDelta = 0;
        else if (keys.held && isDirection(button)) releaseDirection(*keys.held, button);
        return;
    }
    if (volumeKey && keys.volumeStep) {
        volumeDelta = button == Buttons::VolUp ? keys.volumeStep : -keys.volumeStep;
    } else if (keys.held && keys.pressSetsHeld && isDirection(button)) {
        pressDirection(*keys.held, button);
    } else if (ButtonAction action = keys.presses[button]) {
        action();
    } else if (keys.otherPress) {
        keys.otherPress(button);
    }
}

bool drainScreenEvents(const ScreenKeys& keys) {
    SDL_Event event;
    while (platform::pollEvent(&event)) {
        handleScreenEvent(event, keys);
        if (keys.done && keys.done()) return true;
    }
    return false;
}
