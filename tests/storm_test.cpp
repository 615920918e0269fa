// Input storms: long seeded streams of random presses and releases, held directions, the
// volume keys and quit events, through every screen the game has. Nothing crashes, every
// screen keeps answering (each start of the program ends within its budget once the storm
// turns into a player who wants to leave), the save file always reads back whole, and the
// menus never run deeper than the pause menu's second loop.
//
// QUOPZ_STORM_EVENTS sets the size (scripts/storm.sh runs 100,000); QUOPZ_STORM_SEED the seed.
#include "test_support.h"

#include "board/board.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/game_modes.h"
#include "modes/play_loop.h"
#include "modes/tutorial.h"
#include "platform/buttons.h"
#include "platform/platform.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <iterator>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

namespace {

// What is on the screen, by the game's own state.
std::string screenName(bool idle) {
    static const char* menuNames[] = {"main menu",         "single-player menu", "challenge menu", "timer menu",
                                      "multi-player menu", "options",            "pause"};
    static const char* modeNames[] = {"free play", "challenge level", "multi-player",
                                      "relative timer", "fixed timer", "no-miss"};
    if (tutorialMessageNumber() > 0 && !menuShowing() && !gameInPlay()) return "tutorial";
    if (gameInPlay() && menuLoopDepth() == 2) return menuShowing() ? menuNames[currentMenu] : "pause menu's wipes";
    if (gameInPlay()) return idle ? "a box during play" : std::string("play: ") + modeNames[playState.mode];
    if (menuLoopDepth() == 0) return idle ? "a wait before the menus" : "splash and intro";
    if (menuShowing()) return currentMenu <= 6 ? menuNames[currentMenu] : "another menu";
    if (idle) return "results or a prompt";
    if (platform::screenRecord().screen == platform::Screen::LevelGrid) return "level grid";
    return "wipes, high scores, final board, credits";
}

// The save file is 38 lines, each a whole decimal number.
bool wholeSave(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line.find_first_not_of("-0123456789") != std::string::npos) return false;
        ++lines;
    }
    return lines == 38 && !text.empty() && text.back() == '\n';
}

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

constexpr int StormSteps = 2000;  // of random input per start of the program
// Steps a player who wants out may need. A game plays every queued fire press as a whole
// shot, as the console does, so the worst case is the console's full queue of presses
// (about 63) at the slowest quop speed, a few hundred frames each.
constexpr int LeavingBudget = 20000;

// Where a start of the program takes the storm first: a player's way to one screen, so that
// over the starts the storm rages on each of them (it wanders off from there as it will).
using Route = void (*)(Player&);
const Route routes[] = {
    [](Player&) {},  // the intro and the main menu
    [](Player& p) { p.choose(MainMenu, 3); },                                         // options
    [](Player& p) { p.choose(MainMenu, 2); },                                         // high scores
    [](Player& p) { p.choose(MainMenu, 1); },                                         // multi-player menu
    [](Player& p) { planStart(p, FreePlay); },
    [](Player& p) { planStart(p, NoMiss); },
    [](Player& p) { planStart(p, FixedTimer); },
    [](Player& p) { planStart(p, RelativeTimer); },
    [](Player& p) { planStart(p, MultiPlayer); },
    [](Player& p) {  // the pause menu
        planStart(p, FreePlay);
        p.then(inGame, [&p] { p.tap(Buttons::Start); });
    },
    [](Player& p) { planGrid(p); },                                                   // level grid
    [](Player& p) {  // a challenge level
        planGrid(p);
        planCursorTo(p, 2);
        p.then([&p] { return p.idle(); }, [&p] { p.tap(Buttons::A); });
    },
    [](Player& p) { p.choose(MainMenu, 0).choose(SinglePlayerMenu, 4); },              // tutorial
};

// One start of the program: the way to a screen, a storm there, then a player who wants to
// leave.
struct Start {
    Start(std::mt19937& r, std::map<std::string, long>& s, Route route) : random(r), screens(s) {
        route(player);
    }
    std::mt19937& random;
    std::map<std::string, long>& screens;
    Player player;
    long events = 0;
    bool stillHeld[Buttons::Count] = {};
    std::uintptr_t deepest = UINTPTR_MAX;
    int mostMenuLoops = 0;
    int stormFrom = -1;  // the step the storm began, once the way there is done
    std::string lastScreen;

    void step(int step, bool idle) {
        lastScreen = screenName(idle);
        screens[lastScreen] += 1;
        mostMenuLoops = std::max(mostMenuLoops, menuLoopDepth());
        deepest = std::min(deepest, reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
        if (stormFrom < 0) {
            if (player.done()) stormFrom = step;
            return;
        }
        if (step < stormFrom + StormSteps) {
            storm();
        } else {
            leave(step - stormFrom - StormSteps, idle);
        }
    }

    void storm() {
        std::uniform_int_distribution<int> percent(0, 99);
        const int roll = percent(random);
        if (roll >= 35) return;
        if (roll == 0) {
            headless::sendQuit();
            ++events;
            return;
        }
        // START leaves the main menu; keep it rarer than the rest, so the storm gets deep.
        std::uniform_int_distribution<int> anyButton(0, Buttons::Count - 1);
        int button = anyButton(random);
        if (button == Buttons::Start && percent(random) < 70) button = Buttons::A;
        if (stillHeld[button]) {
            headless::sendRelease(button);
            stillHeld[button] = false;
            ++events;
            return;
        }
        headless::sendPress(button);
        ++events;
        // Most presses are let go at once; directions and volume keys are often held.
        const bool holds = button <= Buttons::UpRight || button == Buttons::VolUp || button == Buttons::VolDown;
        if (holds && percent(random) < 50) {
            stillHeld[button] = true;
            return;
        }
        headless::sendRelease(button);
        ++events;
    }

    // Lets go of everything, then asks every screen the ways out it knows: the quit event
    // (a game ends on it; the pause menu goes back to its game), and outside play B (on past a
    // message), Y (back a menu), START and SELECT (out of the credits and the final board).
    void leave(int step, bool idle) {
        if (step == 0) {
            for (int b = 0; b < Buttons::Count; ++b)
                if (stillHeld[b]) headless::sendRelease(b), stillHeld[b] = false;
        }
        const int phase = step % 48;
        auto tap = [](int button) {
            headless::sendPress(button);
            headless::sendRelease(button);
        };
        if (phase == 0 || phase == 8) headless::sendQuit();
        if (phase == 16 && idle) tap(Buttons::B);  // a box waiting for a button, in play or not
        if (gameInPlay()) return;                  // a press here would be one more shot to play
        if (phase == 24) tap(Buttons::Y);
        if (phase == 32) tap(Buttons::Start);
        if (phase == 40) tap(Buttons::Select);
    }
};

TEST(InputStorm, EveryScreenKeepsAnsweringAndTheSaveFileStaysWhole) {
    const long wanted = envNumber("QUOPZ_STORM_EVENTS", 12000);
    std::mt19937 random(unsigned(envNumber("QUOPZ_STORM_SEED", 20261216)));
    std::map<std::string, long> screens;
    long events = 0, starts = 0, steps = 0;
    std::uintptr_t shallowest = 0, deepest = UINTPTR_MAX;
    int mostMenuLoops = 0;

    forgetAssets();
    GameFolder folder;
    // A few levels open, so that the grid has games to start.
    std::string save = "0\n4\n1\n80\n80\n";
    for (int i = 5; i < 13; ++i) save += "0\n";
    for (int level = 1; level <= 25; ++level) save += level <= 3 ? "1\n" : "0\n";
    folder.writeSaveFile(save);

    while (events < wanted) {
        Start start(random, screens, routes[starts % std::size(routes)]);
        headless::Script script;
        start.player.attach(script, [&](int step, bool idle) { start.step(step, idle); });
        script.stopAfter(firstMenuStep() + 1000 + StormSteps + LeavingBudget);
        const headless::Result r = runGame(script);
        forgetAssets();
        ++starts;
        events += start.events;
        steps += r.steps;
        mostMenuLoops = std::max(mostMenuLoops, start.mostMenuLoops);
        deepest = std::min(deepest, start.deepest);
        if (!shallowest) shallowest = start.deepest;
        ASSERT_EQ(r.ending, headless::Ending::LeftProgram)
            << "start " << starts << " did not end within its budget: the " << start.lastScreen
            << " stopped answering";
        const std::string text = folder.readSaveFile();
        ASSERT_TRUE(wholeSave(text)) << "after start " << starts << ":\n" << text;
    }

    std::printf("input storm: %ld events over %ld starts of the program (%ld steps); screens seen:\n", events,
                starts, steps);
    for (const auto& s : screens) std::printf("  %-42s %8ld steps\n", s.first.c_str(), s.second);
    EXPECT_LE(mostMenuLoops, 2);
    // A bounded depth: the deepest any start reached, against the first start's deepest.
    EXPECT_LT(shallowest - deepest, 64u * 1024u) << "the stack went deep during the storm";
    for (const char* screen : {"main menu", "single-player menu", "options", "multi-player menu", "timer menu",
                               "level grid", "tutorial", "pause", "results or a prompt",
                               "play: free play", "play: no-miss", "play: fixed timer", "play: relative timer",
                               "play: multi-player", "play: challenge level", "splash and intro",
                               "wipes, high scores, final board, credits"})
        EXPECT_GT(screens[screen], 0) << "the storm never reached the " << screen;
}

}  // namespace
