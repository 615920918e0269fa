// Buttons: the keyboard and a PC gamepad become the console's joystick-0 button events.
#include "platform/console_log.h"
#include "platform/platform_state.h"

#include <cstddef>
#include <cstdlib>

namespace platform {

InputState inputState;

namespace {
ScreenRecord shown;
}  // namespace

void noteScreen(Screen screen) { shown.screen = screen; }
void noteMenuDepth(int depth) { shown.menuDepth = depth; }
ScreenRecord screenRecord() { return shown; }
void forgetScreen() { shown = ScreenRecord{}; }

namespace {

struct KeyBinding {
    SDLKey key;
    int button;
};

// The keyboard as the console's buttons (also listed in the README).
constexpr KeyBinding keyBindings[] = {
    {SDLK_UP, Buttons::Up},          {SDLK_KP8, Buttons::Up},
    {SDLK_DOWN, Buttons::Down},      {SDLK_KP2, Buttons::Down},
    {SDLK_LEFT, Buttons::Left},      {SDLK_KP4, Buttons::Left},
    {SDLK_RIGHT, Buttons::Right},    {SDLK_KP6, Buttons::Right},
    {SDLK_KP7, Buttons::UpLeft},     {SDLK_KP9, Buttons::UpRight},
    {SDLK_KP1, Buttons::DownLeft},   {SDLK_KP3, Buttons::DownRight},
    {SDLK_a, Buttons::A},            {SDLK_RETURN, Buttons::A},
    {SDLK_KP_ENTER, Buttons::A},     {SDLK_b, Buttons::B},
    {SDLK_x, Buttons::X},            {SDLK_y, Buttons::Y},
    {SDLK_l, Buttons::L},            {SDLK_PAGEUP, Buttons::L},
    {SDLK_r, Buttons::R},            {SDLK_PAGEDOWN, Buttons::R},
    {SDLK_ESCAPE, Buttons::Start},   {SDLK_TAB, Buttons::Select},
    {SDLK_BACKSPACE, Buttons::Select},
    {SDLK_PLUS, Buttons::VolUp},     {SDLK_EQUALS, Buttons::VolUp},
    {SDLK_KP_PLUS, Buttons::VolUp},  {SDLK_MINUS, Buttons::VolDown},
    {SDLK_KP_MINUS, Buttons::VolDown}, {SDLK_SPACE, Buttons::Click},
};

int buttonForKey(SDLKey key) {
    for (const KeyBinding& b : keyBindings)
        if (b.key == key) return b.button;
    return -1;
}

// A gamepad's buttons by role, in the order Linux reports a common (XInput-style) pad:
// south, east, west, north, left and right shoulder, back, start, guide, left-stick click.
constexpr int padButtonRoles[] = {
    Buttons::A, Buttons::B, Buttons::X, Buttons::Y, Buttons::L, Buttons::R,
    Buttons::Select, Buttons::Start, -1, Buttons::Click,
};

constexpr int AxisDeadZone = 12000;

// The handheld's SDL queue holds 127 events and drops what comes on top of them. Shots
// take whole frames without reading input, so a storm of presses would otherwise leave
// a backlog of shots that outlasts the storm by minutes.
constexpr std::size_t ConsoleQueueCapacity = 127;

// The console's stick delivers one of eight buttons: a diagonal is its own button.
int directionButton(int dx, int dy) {
    static constexpr int byDirection[3][3] = {
        // dx = -1          0              +1
        {Buttons::UpLeft, Buttons::Up, Buttons::UpRight},        // dy = -1
        {Buttons::Left, -1, Buttons::Right},                     // dy = 0
        {Buttons::DownLeft, Buttons::Down, Buttons::DownRight},  // dy = +1
    };
    return byDirection[dy + 1][dx + 1];
}

// A key tapped on a keyboard is up again within a frame or two, and a held key would move
// the game on every second frame at once: the console's stick is pushed further and longer
// than that. So a direction from the keyboard or the pad is delivered as the stick would
// push it: the press lasts at least TapMs and two of the game's frames (it moves exactly
// once, even when the tap came while the game was busy with a wipe and not reading), and a
// direction still held after RepeatAfterMs is pressed again and held, so it repeats as on
// the console until it is let go.
constexpr Uint32 TapMs = 50;
constexpr Uint32 RepeatAfterMs = 300;

bool isDirectionButton(int button) { return button >= Buttons::Up && button <= Buttons::UpRight; }

void startPush(int button) {
    DirectionPush& p = inputState.pushes[button];
    p.held = true;
    if (p.state != Push::Idle) return;  // pushed again before the last tap was over
    queueButton(button, true);
    p.state = Push::Tapping;
    p.since = inputState.clockMs;
    p.drains = inputState.drains;
}

void endPush(int button) {
    DirectionPush& p = inputState.pushes[button];
    p.held = false;
    if (p.state == Push::Repeating) queueButton(button, false);
    if (p.state != Push::Tapping) p.state = Push::Idle;  // a tap ends when it is due
}

}  // namespace

void holdButton(int button, bool down) {
    int& holders = inputState.holders[button];
    if (down) {
        if (holders++ > 0) return;
        if (isDirectionButton(button)) startPush(button);
        else queueButton(button, true);
    } else if (holders > 0) {
        if (--holders > 0) return;
        if (isDirectionButton(button)) endPush(button);
        else queueButton(button, false);
    }
}

namespace {

void updateStick() {
    int dx = inputState.hatX, dy = inputState.hatY;
    if (dx == 0 && dy == 0) {
        dx = inputState.axisX;
        dy = inputState.axisY;
    }
    int button = directionButton(dx, dy);
    if (button == inputState.stickButton) return;
    if (inputState.stickButton >= 0) holdButton(inputState.stickButton, false);
    inputState.stickButton = button;
    if (button >= 0) holdButton(button, true);
}

int axisDirection(Sint16 value) {
    if (value < -AxisDeadZone) return -1;
    if (value > AxisDeadZone) return 1;
    return 0;
}

void handleKey(const SDL_KeyboardEvent& key, bool down) {
    SDLKey sym = key.keysym.sym;
    if (down && (sym == SDLK_F11 || (sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT)))) {
        toggleFullscreen();
        return;
    }
    if (sym < 0 || sym >= SDLK_LAST) return;
    int button = buttonForKey(sym);
    if (button < 0) return;
    if (inputState.keyHeld[sym] == down) return;  // e.g. Alt+Enter released as plain Enter
    inputState.keyHeld[sym] = down;
    holdButton(button, down);
}

}  // namespace

void queueConsoleEvent(const SDL_Event& event) {
    const bool isButton = event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP;
    const int button = isButton && event.jbutton.button < Buttons::Count ? event.jbutton.button : -1;
    // A close request always goes in, and so does the release of a press the game will see:
    // dropping it would leave a direction held for good. Neither makes the queue grow by
    // more than a handful past its size.
    const bool endsQueuedPress = event.type == SDL_JOYBUTTONUP && button >= 0 && inputState.pressQueued[button];
    if (isButton && !endsQueuedPress && inputState.pending.size() >= ConsoleQueueCapacity) return;
    if (button >= 0) inputState.pressQueued[button] = event.type == SDL_JOYBUTTONDOWN;
    inputState.pending.push_back(event);
}

void queueButton(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.type = e.type;
    e.jbutton.which = 0;
    e.jbutton.button = Uint8(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    queueConsoleEvent(e);
}

void updateDirectionPushes() {
    const Uint32 now = inputState.clockMs;
    for (int b = 0; b < int(inputState.pushes.size()); ++b) {
        DirectionPush& p = inputState.pushes[b];
        // The game empties the queue once a frame: two more emptyings after the press mean
        // it has handled the press and lived a whole frame with it.
        if (p.state == Push::Tapping && now - p.since >= TapMs && inputState.drains - p.drains >= 2) {
            queueButton(b, false);
            p.state = p.held ? Push::Pausing : Push::Idle;
        }
        if (p.state == Push::Pausing && now - p.since >= RepeatAfterMs) {
            queueButton(b, true);
            p.state = Push::Repeating;
        }
    }
}

void releaseAllButtons() {
    for (int b = 0; b < Buttons::Count; ++b) {
        const bool direction = isDirectionButton(b);
        const bool down = direction ? inputState.pushes[b].state == Push::Tapping ||
                                          inputState.pushes[b].state == Push::Repeating
                                    : inputState.holders[b] > 0;
        if (down) queueButton(b, false);
        if (direction) inputState.pushes[b] = DirectionPush{};
        inputState.holders[b] = 0;
    }
    inputState.keyHeld.fill(false);
    inputState.padHeld.fill(false);
    inputState.stickButton = -1;
    inputState.hatX = inputState.hatY = inputState.axisX = inputState.axisY = 0;
}

void resetInput() {
    inputState.pending.clear();
    inputState.pressQueued.fill(false);
    inputState.holders.fill(0);
    inputState.keyHeld.fill(false);
    inputState.padHeld.fill(false);
    inputState.stickButton = -1;
    inputState.hatX = inputState.hatY = inputState.axisX = inputState.axisY = 0;
    inputState.closeRequests = 0;
    inputState.pushes.fill(DirectionPush{});
}

void translateDesktopEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: handleKey(event.key, true); break;
        case SDL_KEYUP: handleKey(event.key, false); break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            int raw = event.jbutton.button;
            if (event.jbutton.which != 0 || raw >= int(sizeof padButtonRoles / sizeof(int))) break;
            int button = padButtonRoles[raw];
            bool down = event.type == SDL_JOYBUTTONDOWN;
            if (button < 0 || inputState.padHeld[raw] == down) break;
            inputState.padHeld[raw] = down;
            holdButton(button, down);
            break;
        }
        case SDL_JOYHATMOTION:
            if (event.jhat.which != 0 || event.jhat.hat != 0) break;
            inputState.hatX = (event.jhat.value & SDL_HAT_LEFT) ? -1 : (event.jhat.value & SDL_HAT_RIGHT) ? 1 : 0;
            inputState.hatY = (event.jhat.value & SDL_HAT_UP) ? -1 : (event.jhat.value & SDL_HAT_DOWN) ? 1 : 0;
            updateStick();
            break;
        case SDL_JOYAXISMOTION:
            if (event.jaxis.which != 0) break;
            if (event.jaxis.axis == 0) inputState.axisX = axisDirection(event.jaxis.value);
            else if (event.jaxis.axis == 1) inputState.axisY = axisDirection(event.jaxis.value);
            else break;
            updateStick();
            break;
        case SDL_ACTIVEEVENT:
            // Keys released while another window has the focus would never reach us.
            if (!event.active.gain && (event.active.state & SDL_APPINPUTFOCUS)) releaseAllButtons();
            if (event.active.gain && (event.active.state & SDL_APPACTIVE)) redrawWindow();
            break;
        case SDL_VIDEOEXPOSE: redrawWindow(); break;
        case SDL_QUIT: requestClose(); break;
        default: break;
    }
}

void requestClose() {
    // The first close request is the console's quit event; not every screen ends on it, so
    // a second one leaves the program for good.
    if (++inputState.closeRequests >= 2 && inputState.leave) {
        logLeave();
        inputState.leave();
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    queueConsoleEvent(quit);
}

void openJoystick() {
    resetInput();
    if (SDL_NumJoysticks() > 0 && SDL_JoystickOpen(0)) SDL_JoystickEventState(SDL_ENABLE);
}

int pollEvent(SDL_Event* event) {
    takeWindowEvents();
    updateDirectionPushes();
    if (playingBack()) {
        const int found = playbackPoll(event);
        if (!found) ++inputState.drains;
        return found;
    }
    if (inputState.pending.empty()) {
        ++inputState.drains;
        logEmptyPoll();
        return 0;
    }
    if (event) {
        *event = inputState.pending.front();
        inputState.pending.pop_front();
        logDelivered(*event);
    }
    return 1;
}

void setLeaveHandler(void (*leave)()) { inputState.leave = leave; }

void quit() {
    if (inputState.leave) inputState.leave();
    exitToLauncher();
}

}  // namespace platform
