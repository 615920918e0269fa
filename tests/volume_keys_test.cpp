// The volume keys across screens: a key pressed on one screen and let go on the next, even
// on one that ignores the keys, is let go; the screen after does not go on moving the volume.
#include "test_support.h"

#include "bare_machine.h"
#include "board/board.h"
#include "gfx/prompts.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/challenge.h"
#include "modes/play_loop.h"
#include "modes/results.h"
#include "platform/buttons.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Volume 20, so that the mixer (which stops at 128) hears every step; level 1 open.
std::string saveWithQuietVolume() {
    std::string text = "0\n8\n1\n20\n20\n0\n0\n0\n0\n0\n0\n0\n0\n1\n";
    for (int level = 2; level <= 25; ++level) text += "0\n";
    return text;
}

// What the player hears and what the game keeps, frame by frame.
struct Heard {
    int volume, mixer;
};

// A condition that holds once `ready` has held on `steps` steps.
Player::Condition afterSteps(int steps, Player::Condition ready) {
    auto seen = std::make_shared<int>(0);
    return [=] { return ready() && ++*seen >= steps; };
}

struct HandOver {
    const char* name;
    // From the MainMenu: VOL+ pressed on one screen and let go on the next; the plan sets
    // `back` with the last button of the way back to the menus.
    std::function<void(Player&, bool& back)> plan;
};

// A message box (the objective, "Player N goes first", the congratulation, the failure
// screen's wait) moves the volume 3 a frame while a volume key is held, up to 200 and down
// to 0, as play does: a box is no reason for the volume to stop short.
TEST(VolumeKeys, AMessageBoxMovesTheVolumeInStepsOfThreeToTwoHundredAndToZero) {
    struct Case {
        int button, from;
        std::vector<int> heard;  // settings.volume and spareVolume, poll after poll
    };
    const Case cases[] = {
        {Buttons::VolUp, 185, {191, 194, 197, 200, 200, 200}},
        {Buttons::VolDown, 11, {5, 2, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        headless::Script script;
        script.press(2, c.button);
        script.release(8, c.button);
        script.tap(12, Buttons::A);
        std::vector<int> volumes, spares;
        script.onIdle = [&](int step) {
            if (step >= 3 && step < 9) {
                volumes.push_back(settings.volume);
                spares.push_back(settings.spareVolume);
            }
        };
        runOnBareMachine(script, [&] {
            settings.volume = settings.spareVolume = c.from;
            showOkBox("Player 2 goes first");
        });
        EXPECT_EQ(volumes, c.heard);
        EXPECT_EQ(spares, c.heard);
    }
}

TEST(VolumeKeys, AReleaseOnAnyScreenIsSeenAndTheNextScreenLeavesTheVolumeAlone) {
    const HandOver cases[] = {
        {"pressed on the results, let go on the final board",
         [](Player& p, bool& back) {
             auto waiting = [&p] { return p.idle() && !gameInPlay(); };
             auto showing = [&p] { return !p.idle() && !gameInPlay() && !menuShowing(); };
             planStart(p, FreePlay);
             p.then(inGame, [] { headless::sendQuit(); });  // the game ends with its results
             p.then(waiting, [&p] { p.press(Buttons::VolUp); });
             p.then(afterSteps(6, waiting), [&p] { p.tap(Buttons::Select); });
             p.then(afterSteps(20, showing), [&p] { p.release(Buttons::VolUp); });
             p.then(afterSteps(20, showing), [&p, &back] {
                 p.tap(Buttons::Select);
                 back = true;
             });
         }},
        {"pressed on the results, let go on the credits",
         [](Player& p, bool& back) {
             auto waiting = [&p] { return p.idle(); };
             auto showing = [&p] { return !p.idle(); };
             p.then([] { return onMenu(MainMenu); }, [&back] {
                 for (int level = 1; level <= LevelCount; ++level) levelState(level) = Completed;
                 showResults(levelCompleted(1));  // a level completed with all 25 done: the credits follow
                 back = true;
             });
             p.then(waiting, [&p] { p.press(Buttons::VolUp); });
             p.then(afterSteps(6, waiting), [&p] { p.tap(Buttons::B); });
             p.then(afterSteps(6, waiting), [&p] { p.tap(Buttons::A); });  // the congratulation
             p.then(afterSteps(30, showing), [&p] { p.release(Buttons::VolUp); });
             p.then(afterSteps(10, showing), [&p] { p.tap(Buttons::Select); });
         }},
        {"pressed on the menu, let go on the high scores",
         [](Player& p, bool& back) {
             auto showing = [&p] { return !p.idle() && !menuShowing(); };
             p.then([] { return onMenu(MainMenu); }, [&p] { p.press(Buttons::VolUp); });
             p.choose(MainMenu, 2);
             p.then(afterSteps(30, showing), [&p] { p.release(Buttons::VolUp); });
             p.then(afterSteps(10, showing), [&p, &back] {
                 p.tap(Buttons::B);
                 back = true;
             });
         }},
        {"pressed on the level grid, let go on the level's question",
         [](Player& p, bool& back) {
             auto asking = [&p] { return p.idle(); };
             planGrid(p);
             p.then([&p] { return onGrid(p); }, [&p] { p.press(Buttons::VolUp); });
             p.then(afterSteps(40, [&p] { return onGrid(p); }), [&p] {
                 p.tap(Buttons::A);  // level 1, which asks first
             });
             p.then(afterSteps(6, asking), [&p] { p.release(Buttons::VolUp); });
             p.then(afterSteps(6, asking), [&p, &back] {
                 p.tap(Buttons::X);  // no: back to the grid
                 back = true;
             });
         }},
    };
    for (const HandOver& c : cases) {
        SCOPED_TRACE(c.name);
        forgetAssets();
        GameFolder folder;
        folder.writeSaveFile(saveWithQuietVolume());
        Player player;
        headless::Script script;
        bool back = false;
        c.plan(player, back);
        std::vector<Heard> heard;
        // Two seconds of the screen after, once the last button has been taken.
        player.then([&] { return back && !player.idle() && (onMenu(MainMenu) || onGrid(player)); }, [] {});
        player.then([&] {
            heard.push_back({settings.volume, Mix_VolumeMusic(-1)});
            return heard.size() == 60;
        }, [] { headless::sendQuit(); });
        player.attach(script);
        script.stopAfter(4000);
        runGame(script);
        forgetAssets();
        ASSERT_TRUE(player.done());
        ASSERT_EQ(heard.size(), 60u);
        EXPECT_GT(heard.front().volume, 20) << "VOL+ was counted while held";
        auto range = [&](int Heard::*field) {
            const auto [least, most] = std::minmax_element(
                heard.begin(), heard.end(), [field](const Heard& a, const Heard& b) { return a.*field < b.*field; });
            return std::make_pair(*least.*field, *most.*field);
        };
        const auto volumes = range(&Heard::volume), mixer = range(&Heard::mixer);
        EXPECT_EQ(volumes.first, volumes.second) << "the volume keeps moving with no key held";
        EXPECT_EQ(mixer.first, mixer.second) << "and the mixer with it";
    }
}

}  // namespace
