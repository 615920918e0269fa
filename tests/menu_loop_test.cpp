// The menu loop on its own: selection, option values, the Options menu's side effects and
// its way back, the volume keys. Run on a bare machine (no data files), so what is tested is
// the loop's logic; drawing is covered through the whole program elsewhere.
#include "bare_machine.h"
#include "test_support.h"

#include "app/startup.h"
#include "audio/audio.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/screen_input.h"
#include "modes/high_scores.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "menus/menu_table.h"
#include "menus/options.h"
#include "modes/challenge.h"
#include "modes/game.h"
#include "modes/game_modes.h"
#include "modes/play_loop.h"
#include "modes/tutorial.h"
#include "platform/buttons.h"
#include "platform/platform.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

namespace {

// Runs runMenuLoop() on its own under a scripted player. A test fills the player's plan first and
// then calls run(), which appends the closing quit, so a plan serves one run. The menus, settings
// and selection are globals that outlive a run; tests read them afterwards, and tests that loop
// over cases call SetUp() again and replace player and script before each case.
class MenuLoop : public ::testing::Test {
protected:
    // Undoes what an earlier test or case left in the globals: entry values, settings, the phase
    // of the held-direction repeat and a volume key still in effect. A leftover repeatPhase would
    // shift the frame on which the first step falls.
    void SetUp() override {
        buildGameMenus();
        settings = Settings{};
        repeatPhase = 0;
        volumeDelta = 0;
    }

    // Runs the loop on `menu` under the player's plan; the plan ends with a quit event. The
    // mixer is open (with no music or sound loaded), so what the volume does is heard.
    void run(int menu) {
        // The quit is the plan's last step, so it is sent once the test's own steps are through. A
        // plan stuck on a condition that never holds never gets there; the limit of 400 then ends
        // the run, and the test fails on its expectations instead of hanging.
        player.then([] { return true; }, [] { headless::sendQuit(); });
        player.attach(script, [this](int, bool) { selections.push_back(selectedItem); }, false);
        script.stopAfter(400);
        runOnBareMachine(script, [this, menu] {
            // The volumes are set after the mixer opens and read back before it closes, since they
            // belong to the open mixer. An argument of -1 as the volume asks for the current value
            // without changing it.
            openAudio();
            Mix_VolumeMusic(mixerStart);
            Mix_Volume(-1, mixerStart);
            currentMenu = menu;
            runMenuLoop();
            musicVolume = Mix_VolumeMusic(-1);
            channelVolume = Mix_Volume(-1, -1);
            closeAudio();
        });
    }

    // A volume no case ends with, so that the mixer shows whether the volume reached it.
    static constexpr int mixerStart = 33;
    // Both outlive the run because the callbacks attached to the script refer back to the fixture
    // and its player. Replacing one of them for a new case means replacing both.
    Player player;
    headless::Script script;
    std::vector<int> selections;  // seen after each frame
    int musicVolume = -1, channelVolume = -1;  // the mixer's, when the loop has returned
};

// Checks the rhythm of the repeat frame by frame, not just the order of the entries: a step that
// came one frame early or late would shift the rest of the list.
TEST_F(MenuLoop, HeldDownVisitsEveryEntryOnEverySecondFrameAndWraps) {
    player.then([] { return true; }, [&] { player.press(Buttons::Down); });
    // Empty steps hold back the quit while Down stays pressed. With the press before them and the
    // quit after them they make 13 steps, as many as the values in `want`.
    for (int i = 0; i < 11; ++i) player.then([] { return true; }, [] {});
    run(MainMenu);
    // One frame arms the repeat; then a step every second frame, wrapping from 4 to 0.
    const std::vector<int> want = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 0, 0, 1};
    // Guards the copy below, which would run past the end of `selections` if the loop had ended
    // early.
    ASSERT_GE(selections.size(), want.size());
    EXPECT_EQ(std::vector<int>(selections.begin(), selections.begin() + long(want.size())), want);
}

// Up or down and right or left held together act in the same step: the selection moves, and
// the entry it lands on changes its value.
TEST_F(MenuLoop, AVerticalAndAHorizontalDirectionHeldTogetherActInOneStep) {
    // Players starts at 2 and Turn Limit at 20. If the horizontal direction acted before the
    // selection moved, Players would change instead: to 3 on right, or round to 6 on left.
    struct Case {
        const char* name;
        int vertical, horizontal;
        int wantSelected, wantPlayers, wantTurns;
    };
    const Case cases[] = {
        {"down and right", Buttons::Down, Buttons::Right, 1, 2, 21},
        {"down and left", Buttons::Down, Buttons::Left, 1, 2, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        player = Player{};
        script = headless::Script{};
        selections.clear();
        struct Seen {
            int selected, players, turns;
        };
        std::vector<Seen> seen;
        // Both presses go out in a single step, so that neither direction is held for a frame
        // without the other.
        player.then([] { return true; }, [&] {
            player.press(c.vertical);
            player.press(c.horizontal);
        });
        // Values are noted over three steps because the first frames may only arm the repeat. They
        // are read during the run, as later repeats would change them further.
        for (int i = 0; i < 3; ++i) {
            player.then([] { return true; }, [&] {
                seen.push_back({selectedItem, menus[MultiPlayerMenu][0].value, menus[MultiPlayerMenu][1].value});
            });
        }
        run(MultiPlayerMenu);
        // The first step is the first frame on which the selection has moved.
        const auto step = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.selected != 0; });
        // Stops before `step` is dereferenced, which would be invalid at the end of the vector.
        ASSERT_NE(step, seen.end()) << "the selection never moved";
        EXPECT_EQ(step->selected, c.wantSelected);
        EXPECT_EQ(step->players, c.wantPlayers) << "the entry left behind changed";
        EXPECT_EQ(step->turns, c.wantTurns);
    }
}

TEST_F(MenuLoop, UpWinsOverDownAndDiagonalsMoveNothing) {
    player.then([] { return true; }, [&] {
        player.press(Buttons::DownRight);  // a diagonal sets no flag
        player.press(Buttons::UpLeft);
    });
    // Five empty steps are more than the two frames a held direction needs before its first move,
    // so a diagonal that did set a flag would show in afterDiagonals.
    for (int i = 0; i < 5; ++i) player.then([] { return true; }, [] {});
    int afterDiagonals = -1, firstMove = -1;
    player.then([] { return true; }, [&] {
        afterDiagonals = selectedItem;
        player.press(Buttons::Down);
        player.press(Buttons::Up);
    });
    // Takes the first selection other than 0. Down winning would give 1, Up gives 4; if the two
    // cancelled out, this step would never come and firstMove would stay -1.
    player.then([] { return selectedItem != 0; }, [&] { firstMove = selectedItem; });
    run(MainMenu);
    EXPECT_EQ(afterDiagonals, 0) << "diagonal presses moved the selection";
    EXPECT_EQ(firstMove, 4) << "up, held with down, wraps from the first entry to the last";
}

// Every option entry's range as the rules give it: left below the least value wraps to the
// greatest, right above the greatest to the least.
struct OptionRange {
    const char* name;
    int menu, entry, min, max;
};
const OptionRange optionRanges[] = {
    {"Players", MultiPlayerMenu, 0, 2, 6},
    {"Turn Limit", MultiPlayerMenu, 1, 2, 50},
    {"Quop Speed", OptionsMenu, QuopSpeedEntry, 1, 3},
    {"Quop Set", OptionsMenu, QuopSetEntry, 1, 2},
    {"Volume", OptionsMenu, VolumeEntry, 0, 128},
};

// One tap of `button` on an entry that starts at `start` has to leave `want`. The name is a
// std::string because most names are put together from a range's name.
struct OptionCase {
    std::string name;
    int menu, entry, start, button, want;
};

TEST_F(MenuLoop, OptionValuesStepAndWrapPastEitherEnd) {
    // These starts lie outside the ranges or on an entry without one. From 150 both directions
    // give 0, not 149 or 128. From INT_MAX, adding one before comparing with the greatest value
    // would overflow a signed int.
    std::vector<OptionCase> cases = {
        {"a volume above 128 becomes 0 on right", OptionsMenu, VolumeEntry, 150, Buttons::Right, 0},
        {"a volume above 128 becomes 0 on left", OptionsMenu, VolumeEntry, 150, Buttons::Left, 0},
        {"a volume read as INT_MAX steps without overflow", OptionsMenu, VolumeEntry, INT_MAX, Buttons::Right, 0},
        {"an action entry has no value to change", MainMenu, 1, 0, Buttons::Right, 0},
        {"volume steps down by one", OptionsMenu, VolumeEntry, 90, Buttons::Left, 89},
    };
    // Four cases per range, two at either end. Turn Limit, 2 to 50, gives 2 to 50 on left, 50 to 2
    // on right, 2 to 3 on right and 50 to 49 on left. Quop Set has two values, so there a step and
    // a wrap land on the same one.
    for (const OptionRange& o : optionRanges) {
        const std::string n = o.name;
        cases.push_back({n + ": left from the least wraps", o.menu, o.entry, o.min, Buttons::Left, o.max});
        cases.push_back({n + ": right from the greatest wraps", o.menu, o.entry, o.max, Buttons::Right, o.min});
        cases.push_back({n + ": right from the least steps", o.menu, o.entry, o.min, Buttons::Right, o.min + 1});
        cases.push_back({n + ": left from the greatest steps", o.menu, o.entry, o.max, Buttons::Left, o.max - 1});
    }
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        player = Player{};
        script = headless::Script{};
        // Written straight into the table, past the loop's own limits; that is how a value such as
        // 150 gets there. It has to follow SetUp(), which rebuilds the entries.
        menus[c.menu][c.entry].value = c.start;
        GameFolder folder;  // the quop speed writes the save file, the quop set loads pictures
        // Entry 0 is selected from the start, and a press of Down would move off it, so for that
        // entry this step does nothing.
        player.then([] { return true; }, [&] {
            if (c.entry > 0) player.press(Buttons::Down);
        });
        // Down is released in the same step as the tap; still held, it would carry the selection
        // on to the next entry.
        player.then([&] { return selectedItem == c.entry; }, [&] {
            player.release(Buttons::Down);
            player.tap(c.button);
        });
        // Leaves frames between the tap and the quit in which the change can take effect.
        for (int i = 0; i < 4; ++i) player.then([] { return true; }, [] {});
        run(c.menu);
        // Drops the pictures that a change of the quop set loads, so the next case starts without
        // them.
        forgetAssets();
        EXPECT_EQ(menus[c.menu][c.entry].value, c.want);
        if (c.menu == OptionsMenu && c.entry == VolumeEntry) {
            EXPECT_EQ(settings.volume, c.want) << "a volume change reaches the settings at once";
            EXPECT_EQ(musicVolume, c.want) << "and the music";
            EXPECT_EQ(channelVolume, c.want) << "and the sound";
        } else {
            EXPECT_EQ(musicVolume, mixerStart) << "only the Volume entry reaches the mixer";
        }
        if (c.menu == OptionsMenu && c.entry == QuopSpeedEntry) {
            // Maps the entry's value to the speed in the settings: 1 to 2, 2 to 4, 3 to 8. Index 0
            // is filler, as the entry's least value is 1.
            const int speed[] = {0, 2, 4, 8};
            EXPECT_EQ(settings.quopSpeed, speed[c.want]) << "the speed applies at once";
            // The record before it is whatever earlier runs left, of any length.
            const std::string stored =
                std::to_string(records.overallHighScore) + "\n" + std::to_string(speed[c.want]) + "\n";
            // Compares just the start of the file, which holds the overall high score on its first
            // line and the speed on its second. Value 2 must therefore put 4 on the second line.
            EXPECT_EQ(folder.readSaveFile().substr(0, stored.size()), stored) << "and is stored";
        }
    }
}

// Goes up from entry 0 and notes where that lands, then down, which has to come back to 0. Adding
// or removing an entry in one of these menus means changing its `last` here.
TEST_F(MenuLoop, EachMenuWrapsBetweenItsFirstAndItsLastEntry) {
    struct Case {
        int menu, last;
    };
    for (const Case c : {Case{MainMenu, 4}, Case{SinglePlayerMenu, 4}, Case{TimerMenu, 1}, Case{MultiPlayerMenu, 2},
                         Case{OptionsMenu, 4}, Case{PauseMenu, 3}}) {
        SCOPED_TRACE(c.menu);
        SetUp();
        player = Player{};
        script = headless::Script{};
        int upFromFirst = -1;
        player.then([] { return true; }, [&] { player.tap(Buttons::Up); });
        player.then([] { return selectedItem != 0; }, [&] {
            upFromFirst = selectedItem;
            player.tap(Buttons::Down);
        });
        // Waits for the return to 0. Without the wrap the plan stays here, its quit is not sent
        // and player.done() is false.
        player.then([] { return selectedItem == 0; }, [] {});
        run(c.menu);
        EXPECT_TRUE(player.done()) << "down from the last entry wraps to the first";
        EXPECT_EQ(upFromFirst, c.last);
    }
}

// Every filled entry as the rules write it. Entries with x -1 are centred on the screen and
// as wide as their measuring text. An entry runs its action (nullptr: none), then shows the
// menu `next` leads to (for a screen, once it hands back); "Quit" leaves the program.
constexpr MenuAction Leaves = nullptr;
// One row of the expected table. Where `measure` is set, `width` is ignored and the text is
// measured instead. The range and builtIn count for option rows alone, action and next for the
// others, so the nullptr action of an option row is not checked.
struct EntryRule {
    int menu, index;
    const char* label;
    int x, width;
    const char* measure;
    bool option;
    int min, max, builtIn;
    MenuAction action;
    int next = StayOnMenu;
    bool leaves = false;
};

// Compares the built table with the rules. Widths depend on the font, so the expected ones are
// measured on the bare machine while the fonts are open; the comparison follows once that run is
// over. The text measured can differ from the label, as with "Start!" and "Start !".
TEST(MenuTable, EveryEntryAsTheRulesWriteIt) {
    // clang-format off
    const EntryRule rules[] = {
        {MainMenu, 0, "Single Player", 100, 120, nullptr, false, 0, 0, 0, nullptr, SinglePlayerMenu},
        {MainMenu, 1, "Multi-Player", 105, 110, nullptr, false, 0, 0, 0, nullptr, MultiPlayerMenu},
        {MainMenu, 2, "High Scores", 111, 101, nullptr, false, 0, 0, 0, showHighScores, MainMenu},
        {MainMenu, 3, "Options", 127, 65, nullptr, false, 0, 0, 0, nullptr, OptionsMenu},
        {MainMenu, 4, "Quit", 141, 38, nullptr, false, 0, 0, 0, Leaves, StayOnMenu, true},
        {SinglePlayerMenu, 0, "Challenge Mode", -1, 0, "Challenge Mode", false, 0, 0, 0, showLevelGrid, SinglePlayerMenu},
        {SinglePlayerMenu, 1, "Timer Mode", 112, 95, nullptr, false, 0, 0, 0, nullptr, TimerMenu},
        {SinglePlayerMenu, 2, "No-Miss Mode", -1, 0, "No-Miss Mode", false, 0, 0, 0, playMode<NoMiss>, MainMenu},
        {SinglePlayerMenu, 3, "FreePlay", 122, 75, nullptr, false, 0, 0, 0, playMode<FreePlay>, MainMenu},
        {SinglePlayerMenu, 4, "Tutorial", -1, 0, "Tutorial", false, 0, 0, 0, runTutorial, MainMenu},
        {TimerMenu, 0, "Fixed Timer", 108, 103, nullptr, false, 0, 0, 0, playMode<FixedTimer>, MainMenu},
        {TimerMenu, 1, "Relative Timer", 96, 128, nullptr, false, 0, 0, 0, playMode<RelativeTimer>, MainMenu},
        {MultiPlayerMenu, 0, "Players: ", 112, 95, nullptr, true, 2, 6, 2, nullptr},
        {MultiPlayerMenu, 1, "Turn Limit: ", -1, 0, "Turn Limit:   ", true, 2, 50, 20, nullptr},
        {MultiPlayerMenu, 2, "Start!", -1, 0, "Start !", false, 0, 0, 0, playMode<MultiPlayer>, MainMenu},
        {OptionsMenu, 0, "Quop Speed: ", 100, 120, nullptr, true, 1, 3, 1, nullptr},
        {OptionsMenu, 1, "Quop Set: ", -1, 0, "Quop Set:  ", true, 1, 2, 1, nullptr},
        {OptionsMenu, 2, "Volume: ", -1, 0, "Volume:    ", true, 0, 128, 90, nullptr},
        {OptionsMenu, 3, "Save Settings", -1, 0, "Save Settings", false, 0, 0, 0, saveSettings, OpenedFrom},
        {OptionsMenu, 4, "Reset Settings", -1, 0, "Reset Settings", false, 0, 0, 0, resetSettings},
        {PauseMenu, 0, "Return to Game", -1, 0, "Return to Game", false, 0, 0, 0, returnToGame, MainMenu},
        {PauseMenu, 1, "Reset Game", -1, 0, "Reset Game", false, 0, 0, 0, resetGame, MainMenu},
        {PauseMenu, 2, "Options", -1, 0, "Options", false, 0, 0, 0, nullptr, OptionsMenu},
        {PauseMenu, 3, "Quit to Menu", -1, 0, "Quit to Menu", false, 0, 0, 0, quitToMenu, MainMenu},
    };
    // clang-format on
    GameFolder folder;  // the font the centred entries are measured with
    std::vector<int> measured;
    // The fonts have to open before buildGameMenus(), which needs them to size and centre the
    // entries with x -1.
    runOnBareMachine(headless::Script{}, [&] {
        TTF_Init();
        ASSERT_TRUE(openFonts());
        buildGameMenus();
        for (const EntryRule& r : rules) measured.push_back(r.measure ? largeTextWidth(r.measure) : r.width);
    });
    forgetAssets();
    // A failed ASSERT inside the lambda above leaves the lambda but not the test. `measured` would
    // then be empty, and this check stops before the loop indexes it.
    ASSERT_EQ(measured.size(), std::size(rules));
    for (size_t i = 0; i < std::size(rules); ++i) {
        const EntryRule& r = rules[i];
        const MenuItem& item = menus[r.menu][r.index];
        SCOPED_TRACE(r.label);
        EXPECT_STREQ(item.label, r.label);
        EXPECT_EQ(item.width, measured[i]);
        // Integer division, as in the menus: a text 101 wide goes to (320 - 101) / 2 = 109.
        // Entries are 24 rows apart from row 70, which puts entry 4 at 166.
        EXPECT_EQ(item.x, r.x >= 0 ? r.x : (320 - measured[i]) / 2);
        EXPECT_EQ(item.y, 70 + 24 * r.index);
        EXPECT_EQ(item.isOption, r.option);
        if (r.option) {
            EXPECT_EQ(item.min, r.min);
            EXPECT_EQ(item.max, r.max);
            EXPECT_EQ(item.value, r.builtIn);
        } else {
            // The row for "Quit" names no function to compare with, so its action is called and
            // judged by what it returns. The ASSERT comes first because calling a null action
            // would crash.
            if (r.leaves) {
                ASSERT_NE(item.action, nullptr);
                EXPECT_EQ(item.action(), ScreenEnd::LeaveProgram);
            } else {
                EXPECT_EQ(item.action, r.action);
            }
            EXPECT_EQ(item.next, r.next);
        }
    }
}

// The key is held for `frames` frames at 2 a frame: 126 + 10 * 2 = 146, past the option's greatest
// value of 128. From 3 the volume stops at 0 instead of going negative, and from INT_MAX - 1 it
// stops at INT_MAX instead of overflowing.
TEST_F(MenuLoop, VolumeKeysStepByTwoWithoutUpperLimitAndKeepTheEntryInStep) {
    struct Case {
        int from, button, frames, want;
    };
    for (const Case c : {Case{126, Buttons::VolUp, 10, 146}, Case{3, Buttons::VolDown, 10, 0},
                         Case{INT_MAX - 1, Buttons::VolUp, 5, INT_MAX}}) {
        SCOPED_TRACE(c.from);
        SetUp();
        player = Player{};
        script = headless::Script{};
        // The Volume entry is not set here, so its ending at `want` shows that the keys bring it
        // along with both settings.
        settings.volume = settings.spareVolume = c.from;
        player.then([] { return true; }, [&] { player.tap(c.button, c.frames); });
        // Keeps the loop alive two steps longer than the key is held, so the quit does not cut the
        // count short.
        for (int i = 0; i < c.frames + 2; ++i) player.then([] { return true; }, [] {});
        run(OptionsMenu);
        EXPECT_EQ(settings.volume, c.want);
        EXPECT_EQ(settings.spareVolume, c.want);
        EXPECT_EQ(optionEntry(VolumeEntry).value, c.want);
        EXPECT_EQ(musicVolume, std::min(c.want, 128)) << "the mixer's own limit is 128";
        EXPECT_EQ(channelVolume, std::min(c.want, 128));
    }
}

TEST_F(MenuLoop, ResetSettingsShowsItsValuesAtOnceAndStaysOnTheOptions) {
    GameFolder folder;
    const std::string saved = folder.readSaveFile();
    // Start values that differ from those a reset gives, so each of the three has to change. The
    // reset values are not the table's built-in ones either: speed 3 and volume 128 against 1 and
    // 90.
    optionEntry(QuopSpeedEntry).value = 1;
    optionEntry(QuopSetEntry).value = 2;
    optionEntry(VolumeEntry).value = 40;
    settings.spareVolume = 33;
    player.then([] { return true; }, [&] { player.press(Buttons::Down); });
    player.then([] { return selectedItem == 4; }, [&] {
        player.release(Buttons::Down);
        player.tap(Buttons::A);
    });
    for (int i = 0; i < 4; ++i) player.then([] { return true; }, [] {});
    run(OptionsMenu);
    EXPECT_EQ(currentMenu, OptionsMenu);
    EXPECT_EQ(optionEntry(QuopSpeedEntry).value, 3);
    EXPECT_EQ(optionEntry(QuopSetEntry).value, 1);
    EXPECT_EQ(optionEntry(VolumeEntry).value, 128);
    EXPECT_EQ(settings.quopSpeed, 8);
    EXPECT_EQ(settings.quopSet, 1);
    EXPECT_EQ(settings.volume, 128);
    EXPECT_EQ(settings.spareVolume, 33) << "the spare volume is not reset";
    // The copy was taken before the run, so a write of the save file that altered it during the
    // reset would show here.
    EXPECT_EQ(folder.readSaveFile(), saved) << "a reset is not stored until the next write";
}

// Two ways out of the Options, each tried from both menus that open them. Both ways apply the
// entries to the settings (speed entry 2 becomes 4); the save file changes on "Save Settings"
// alone.
TEST_F(MenuLoop, LeavingTheOptionsGoesBackWhereTheyCameFrom) {
    struct Case {
        const char* name;
        bool fromPause;
        int button;  // START leaves without storing; A on "Save Settings" stores
        int wantMenu;
        bool stored;
    };
    const Case cases[] = {
        {"START, from the main menu", false, Buttons::Start, MainMenu, false},
        {"START, from the pause menu", true, Buttons::Start, PauseMenu, false},
        {"Save Settings, from the main menu", false, Buttons::A, MainMenu, true},
        {"Save Settings, from the pause menu", true, Buttons::A, PauseMenu, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        player = Player{};
        script = headless::Script{};
        GameFolder folder;
        const std::string saved = folder.readSaveFile();
        optionEntry(VolumeEntry).value = 77;
        optionEntry(QuopSpeedEntry).value = 2;
        // The Options are opened from the menu they are to go back to.
        const int from = c.fromPause ? PauseMenu : MainMenu;
        // The place of "Options" in the menu it is opened from: entry 2 of the pause menu, entry 3
        // of the main menu. It has to follow the table if entries move.
        const int optionsAt = c.fromPause ? 2 : 3;
        player.then([] { return true; }, [&] { player.press(Buttons::Down); });
        player.then([&] { return selectedItem == optionsAt; }, [&] {
            player.release(Buttons::Down);
            player.tap(Buttons::A);
        });
        if (c.button == Buttons::A) {
            player.then([] { return currentMenu == OptionsMenu; }, [&] { player.press(Buttons::Down); });
            // The menu is part of the condition because entry 3 exists on the main menu too, where
            // it is "Options" itself.
            player.then([] { return currentMenu == OptionsMenu && selectedItem == 3; }, [&] {
                player.release(Buttons::Down);
                player.tap(Buttons::A);
            });
        } else {
            player.then([] { return currentMenu == OptionsMenu; }, [&] { player.tap(Buttons::Start); });
        }
        // Holds the quit back until the wanted menu is up; sent earlier, it would reach the
        // Options and be one more way of leaving them.
        player.then([&] { return currentMenu == c.wantMenu; }, [] {});
        run(from);
        EXPECT_EQ(currentMenu, c.wantMenu);
        EXPECT_EQ(settings.volume, 77) << "the Volume entry is taken either way";
        EXPECT_EQ(settings.quopSpeed, 4);
        EXPECT_EQ(folder.readSaveFile() != saved, c.stored);
    }
}

// How a screen ended decides the wipe the menus run onto the menu that follows it, and
// the step app/ wired in runs once that menu shows (a game's replay ends there).
TEST(HandBack, EachEndRunsItsWipeOntoTheNextMenuThenTheWiredStep) {
    struct Case {
        ScreenEnd end;
        int frames;  // the curtain closes in 9, opens in 11
        int menuAfter;
        bool stepRuns;
    };
    // Static so that the lambda below can count without capturing anything. It keeps its value
    // between cases, hence the reset to 0 in the loop.
    static int stepsRun;
    MenuScreens screens;
    screens.handedBack = [] { ++stepsRun; };
    // Ended runs the whole wipe, 9 + 11 = 20 frames; behind a curtain already closed just the
    // opening 11 remain. Dismissed changes menu without a wipe. For the last two, handBack()
    // leaves currentMenu alone and skips the step.
    for (const Case c : {Case{ScreenEnd::Ended, 20, SinglePlayerMenu, true},
                         Case{ScreenEnd::EndedBehindCurtain, 11, SinglePlayerMenu, true},
                         Case{ScreenEnd::Dismissed, 0, SinglePlayerMenu, true},
                         Case{ScreenEnd::Declined, 0, TimerMenu, false},
                         Case{ScreenEnd::ToMainMenu, 0, TimerMenu, false}}) {
        SCOPED_TRACE(int(c.end));
        buildMenus(screens);
        stepsRun = 0;
        // Starts on a menu other than the one handed to handBack(), so that staying and moving can
        // be told apart.
        currentMenu = TimerMenu;
        const headless::Result run = runOnBareMachine(headless::Script{}, [&c] { handBack(c.end, SinglePlayerMenu); });
        EXPECT_EQ(run.framesPresented, c.frames);
        EXPECT_EQ(currentMenu, c.menuAfter);
        EXPECT_EQ(stepsRun, c.stepRuns ? 1 : 0);
    }
    // The menu table is global and still carries the counting step; this puts the game's own menus
    // back for the tests that follow.
    buildGameMenus();
}

TEST_F(MenuLoop, BackGoesUpOneLevelAndQuitOnTheMainMenuLeavesTheProgram) {
    struct Case {
        int from, want;
    };
    for (const Case c : {Case{SinglePlayerMenu, MainMenu}, Case{MultiPlayerMenu, MainMenu},
                         Case{TimerMenu, SinglePlayerMenu}, Case{ChallengeMenu, SinglePlayerMenu}}) {
        SetUp();
        player = Player{};
        script = headless::Script{};
        // Tries the three buttons in one run. After each arrival currentMenu is set back by hand,
        // so its final value says nothing; player.done() is the proof that all three led to
        // `want`. `button` is captured by value because the plan runs after this loop has ended.
        for (int button : {Buttons::X, Buttons::Y, Buttons::Start}) {
            player.then([&] { return currentMenu == c.from; }, [&, button] { player.tap(button); });
            player.then([&] { return currentMenu == c.want; }, [&] { currentMenu = c.from; });
        }
        run(c.from);
        EXPECT_TRUE(player.done()) << "from menu " << c.from;
    }
    SetUp();
    player = Player{};
    script = headless::Script{};
    // Bypasses run(), which discards what runMenuLoop() returns. `end` stays None unless the loop
    // itself returns, so being stopped by the script's limit does not pass for leaving the
    // program.
    script.stopAfter(100);
    script.tap(2, Buttons::Start);
    ScreenEnd end = ScreenEnd::None;
    runOnBareMachine(script, [&end] {
        currentMenu = MainMenu;
        end = runMenuLoop();
    });
    EXPECT_EQ(end, ScreenEnd::LeaveProgram) << "the menus end, and the program with them";
}

}  // namespace

namespace {

// Every frame of a wipe: the curtain's halves where they should be, frame by frame.
class CurtainWipe : public ProgramTest {
protected:
    // The frames from the moment `from` holds until `until` does.
    void keepFrames(std::function<bool()> from, std::function<bool()> until) {
        // Attaches the player as well, so a test calls this once, before runGame(). The conditions
        // are captured by value because they are called long after this function has returned.
        // Calls marked idle are not kept.
        player.attach(script, [this, from, until](int, bool idle) {
            if (!keeping && from()) keeping = true;
            // Checked before the frame is kept, so the frame on which `until` first holds is left
            // out. `done` is never cleared: if `from` holds again later, nothing more is recorded.
            if (keeping && until()) keeping = false, done = true;
            if (keeping && !done && !idle) frames.push_back(copyOfScreen());
        });
    }
    // How far each of the last frames is from a closing wipe and then an opening one.
    std::vector<int> offWipe() const {
        // Lines the last frames up with the offsets of a full wipe, 9 closing and 11 opening, and
        // gives one difference per frame, 0 for a match. Counting from the end lets other frames
        // come before the wipe.
        std::vector<int> offsets = closingOffsets(), opening = openingOffsets(), off;
        offsets.insert(offsets.end(), opening.begin(), opening.end());
        // Too few frames give {-1}, which cannot equal the expected twenty zeros. It also keeps
        // the unsigned subtraction below from wrapping round.
        if (frames.size() < offsets.size()) return {-1};
        const size_t first = frames.size() - offsets.size();
        for (size_t i = 0; i < offsets.size(); ++i) off.push_back(offTheCurtain(frames[first + i].get(), offsets[i]));
        return off;
    }
    std::vector<headless::SurfacePtr> frames;
    bool keeping = false, done = false;
};

TEST_F(CurtainWipe, ClosesTwentyPixelsAFrameAndOpensFifteenBetweenMenus) {
    player.choose(MainMenu, 0);
    player.then([] { return onMenu(SinglePlayerMenu); }, [] { headless::sendQuit(); });
    keepFrames([] { return platform::screenRecord().screen == platform::Screen::Changing; },
               [] { return onMenu(SinglePlayerMenu); });
    script.stopAfter(1000);
    runGame(script);
    EXPECT_TRUE(player.done());
    // offWipe() ignores surplus frames at the front; this count makes sure that the change of menu
    // drew the wipe and nothing else.
    EXPECT_EQ(frames.size(), closingOffsets().size() + openingOffsets().size());
    EXPECT_EQ(offWipe(), std::vector<int>(20, 0));
}

TEST_F(CurtainWipe, ClosesOverTheHighScoresBeforeOpeningOnTheMenu) {
    player.choose(MainMenu, 2);
    int shown = 0;
    bool left = false;
    // The condition counts its own calls: forty return false, and the 41st lets B be tapped, so
    // the scores have been up for a while before they are left.
    player.then([&] { return ++shown > 40; }, [&] {
        player.tap(Buttons::B);
        left = true;
    });
    player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
    // The main menu is also where the program was before the scores opened. `until` is not
    // consulted before `left` is set, so that earlier visit does not end the recording.
    keepFrames([&] { return left; }, [] { return onMenu(MainMenu); });
    script.stopAfter(1000);
    runGame(script);
    EXPECT_TRUE(player.done());
    EXPECT_EQ(offWipe(), std::vector<int>(20, 0));
}

}  // namespace
