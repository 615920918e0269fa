// The desktop's keyboard and gamepad as the console's buttons.
#include "platform/buttons.h"
#include "platform/platform_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using platform::inputState;
using platform::translateDesktopEvent;

struct Seen {
    bool down;
    int button;
    bool operator==(const Seen& o) const { return down == o.down && button == o.button; }
};
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << (s.down ? "down " : "up ") << s.button;
}

// Lets `ms` pass for the stick's pushes (a direction's tap ends, its repeat begins), with
// the game reading its events every frame meanwhile (unless `reading` is false).
void after(Uint32 ms, bool reading = true) {
    inputState.clockMs += ms;
    if (reading) inputState.drains += 2;
    platform::updateDirectionPushes();
}

std::vector<Seen> drain() {
    std::vector<Seen> seen;
    for (const SDL_Event& e : inputState.pending) {
        if (e.type == SDL_JOYBUTTONDOWN || e.type == SDL_JOYBUTTONUP)
            seen.push_back({e.type == SDL_JOYBUTTONDOWN, e.jbutton.button});
        else if (e.type == SDL_QUIT)
            seen.push_back({true, -1});
    }
    inputState.pending.clear();
    return seen;
}

SDL_Event key(SDLKey sym, bool down, SDLMod mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event padButton(int raw, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.which = 0;
    e.jbutton.button = Uint8(raw);
    return e;
}

SDL_Event hat(Uint8 value) {
    SDL_Event e{};
    e.type = SDL_JOYHATMOTION;
    e.jhat.value = value;
    return e;
}

SDL_Event axis(int which, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.axis = Uint8(which);
    e.jaxis.value = value;
    return e;
}

class DesktopInput : public ::testing::Test {
protected:
    void SetUp() override { platform::resetInput(); }
    void TearDown() override { platform::resetInput(); }
};

TEST_F(DesktopInput, KeysBecomeButtons) {
    struct Case {
        SDLKey key;
        int button;
    };
    const Case cases[] = {
        {SDLK_UP, Buttons::Up},         {SDLK_KP2, Buttons::Down},      {SDLK_KP7, Buttons::UpLeft},
        {SDLK_KP3, Buttons::DownRight}, {SDLK_RETURN, Buttons::A},      {SDLK_b, Buttons::B},
        {SDLK_y, Buttons::Y},           {SDLK_PAGEDOWN, Buttons::R},    {SDLK_ESCAPE, Buttons::Start},
        {SDLK_BACKSPACE, Buttons::Select}, {SDLK_EQUALS, Buttons::VolUp}, {SDLK_KP_MINUS, Buttons::VolDown},
        {SDLK_SPACE, Buttons::Click},
    };
    for (const Case& c : cases) {
        translateDesktopEvent(key(c.key, true));
        translateDesktopEvent(key(c.key, false));
        after(1000);
        EXPECT_EQ(drain(), (std::vector<Seen>{{true, c.button}, {false, c.button}})) << c.key;
    }
    translateDesktopEvent(key(SDLK_q, true));
    EXPECT_TRUE(drain().empty()) << "unmapped keys reach nothing";
}

TEST_F(DesktopInput, TwoKeysForOneButtonReleaseItOnlyWhenBothAreUp) {
    translateDesktopEvent(key(SDLK_a, true));
    translateDesktopEvent(key(SDLK_RETURN, true));
    translateDesktopEvent(key(SDLK_a, false));
    EXPECT_EQ(drain(), (std::vector<Seen>{{true, Buttons::A}}));
    translateDesktopEvent(key(SDLK_RETURN, false));
    EXPECT_EQ(drain(), (std::vector<Seen>{{false, Buttons::A}}));
}

TEST_F(DesktopInput, LosingTheFocusReleasesEverythingHeld) {
    translateDesktopEvent(key(SDLK_RIGHT, true));
    translateDesktopEvent(padButton(0, true));
    drain();
    SDL_Event focus{};
    focus.type = SDL_ACTIVEEVENT;
    focus.active.gain = 0;
    focus.active.state = SDL_APPINPUTFOCUS;
    translateDesktopEvent(focus);
    std::vector<Seen> seen = drain();
    EXPECT_EQ(seen.size(), 2u);
    for (int b : {int(Buttons::Right), int(Buttons::A)})
        EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{false, b}), seen.end()) << b;
    // The keys' own releases, arriving later, change nothing.
    translateDesktopEvent(key(SDLK_RIGHT, false));
    EXPECT_TRUE(drain().empty());
}

TEST_F(DesktopInput, GamepadButtonsHatAndStick) {
    translateDesktopEvent(padButton(1, true));  // east
    translateDesktopEvent(padButton(7, true));  // start
    translateDesktopEvent(padButton(8, true));  // guide: no console button
    EXPECT_EQ(drain(), (std::vector<Seen>{{true, Buttons::B}, {true, Buttons::Start}}));

    // A quick roll of the hat: each direction it passed is pushed long enough to count.
    translateDesktopEvent(hat(SDL_HAT_UP));
    translateDesktopEvent(hat(SDL_HAT_UP | SDL_HAT_RIGHT));
    translateDesktopEvent(hat(SDL_HAT_CENTERED));
    EXPECT_EQ(drain(), (std::vector<Seen>{{true, Buttons::Up}, {true, Buttons::UpRight}}));
    after(50);
    EXPECT_EQ(drain(), (std::vector<Seen>{{false, Buttons::Up}, {false, Buttons::UpRight}}));

    translateDesktopEvent(axis(0, -5000));  // inside the dead zone
    EXPECT_TRUE(drain().empty());
    translateDesktopEvent(axis(0, -30000));
    after(100);
    translateDesktopEvent(axis(1, 30000));
    after(100);
    translateDesktopEvent(axis(0, 0));
    EXPECT_EQ(drain(), (std::vector<Seen>{{true, Buttons::Left}, {false, Buttons::Left},
                                          {true, Buttons::DownLeft}, {false, Buttons::DownLeft},
                                          {true, Buttons::Down}}));
}

TEST_F(DesktopInput, ADirectionIsPushedLikeTheConsolesStick) {
    // A tap shorter than two frames still lasts two: the game moves exactly once.
    translateDesktopEvent(key(SDLK_DOWN, true));
    after(10);
    translateDesktopEvent(key(SDLK_DOWN, false));
    EXPECT_EQ(drain(), (std::vector<Seen>{{true, Buttons::Down}}));
    after(39);
    EXPECT_TRUE(drain().empty());
    after(1);
    EXPECT_EQ(drain(), (std::vector<Seen>{{false, Buttons::Down}}));

    // Held: one step, a pause, then held again until let go (the game repeats it).
    translateDesktopEvent(key(SDLK_LEFT, true));
    after(50);
    EXPECT_EQ(drain(), (std::vector<Seen>{{true, Buttons::Left}, {false, Buttons::Left}}));
    after(249);
    EXPECT_TRUE(drain().empty());
    after(1);
    EXPECT_EQ(drain(), (std::vector<Seen>{{true, Buttons::Left}}));
    after(2000);
    EXPECT_TRUE(drain().empty());
    translateDesktopEvent(key(SDLK_LEFT, false));
    EXPECT_EQ(drain(), (std::vector<Seen>{{false, Buttons::Left}}));

    // Let go during the pause: no repeat.
    translateDesktopEvent(key(SDLK_UP, true));
    after(100);
    translateDesktopEvent(key(SDLK_UP, false));
    after(1000);
    EXPECT_EQ(drain(), (std::vector<Seen>{{true, Buttons::Up}, {false, Buttons::Up}}));

    // A tap while the game is busy (a wipe, a shot) lasts until it has read the press and
    // played a frame with it.
    translateDesktopEvent(key(SDLK_RIGHT, true));
    translateDesktopEvent(key(SDLK_RIGHT, false));
    after(400, false);
    EXPECT_EQ(drain(), (std::vector<Seen>{{true, Buttons::Right}}));
    inputState.drains += 1;
    after(0, false);
    EXPECT_TRUE(drain().empty());
    inputState.drains += 1;
    after(0, false);
    EXPECT_EQ(drain(), (std::vector<Seen>{{false, Buttons::Right}}));

    // Other buttons are the keys' own, at once.
    translateDesktopEvent(key(SDLK_a, true));
    translateDesktopEvent(key(SDLK_a, false));
    EXPECT_EQ(drain(), (std::vector<Seen>{{true, Buttons::A}, {false, Buttons::A}}));
}

TEST_F(DesktopInput, SecondCloseRequestLeaves) {
    static int leaves = 0;
    leaves = 0;
    inputState.leave = [] { ++leaves; };
    SDL_Event close{};
    close.type = SDL_QUIT;
    translateDesktopEvent(close);
    EXPECT_EQ(drain(), (std::vector<Seen>{{true, -1}})) << "the first is the console's quit event";
    EXPECT_EQ(leaves, 0);
    translateDesktopEvent(close);
    EXPECT_EQ(leaves, 1);
    inputState.leave = nullptr;
}

TEST_F(DesktopInput, AltEnterIsNotTheAButton) {
    // Alt+Enter toggles full screen; neither it nor the later release of plain Enter is the
    // A button. The mode change is made to fail, with a video driver that no SDL has: left to
    // itself, SDL opens whatever display the machine offers (sdl12-compat finds one where
    // SDL 1.2 finds none).
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    translateDesktopEvent(key(SDLK_RETURN, true, KMOD_LALT));
    unsetenv("SDL_VIDEODRIVER");
    translateDesktopEvent(key(SDLK_RETURN, false));
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(platform::windowState.fullscreen) << "a refused mode change leaves the window as it was";
}

}  // namespace
