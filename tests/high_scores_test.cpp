// The high-score screen, and the Quop Set option that reloads every picture at once.
#include "test_support.h"

#include "board/board.h"
#include "gfx/assets.h"
#include "gfx/screen_input.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "platform/buttons.h"
#include "save/save_file.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

namespace {

// Drives the whole program headlessly through the High Scores screen and the Quop Set option, then
// checks the drawn pixels, the game's globals and the save file. Each test queues pairs of
// condition and action on the player, and a pair's action runs once its condition holds. The save
// file must be written and the player attached to the script before runGame, which plays the
// queue. Conditions often count frames or collect samples as they are polled, so their side
// effects are part of the timing.
class HighScores : public ProgramTest {};

TEST_F(HighScores, ShowsTheRecordsAndSelectErasesThemWithoutStoring) {
    // Records 1..8 of the file hold 11, 22, ...; the reserved value and the challenge
    // progress are not the screen's to erase.
    std::string text = "11\n4\n1\n80\n80\n22\n33\n44\n55\n66\n77\n88\n99\n";
    // Completes the 38 values of the file: 13 above and 25 level states, of which only the first
    // is 2.
    for (int i = 0; i < 25; ++i) text += i == 0 ? "2\n" : "0\n";
    folder.writeSaveFile(text);
    headless::SurfacePtr shown;
    int frames = 0;
    player.choose(MainMenu, 2);
    player.then([&] { return ++frames > 40; }, [&] {
        // The copy has to come before Select, which erases the records and leaves the screen.
        shown = copyOfScreen();
        player.tap(Buttons::VolUp);  // nothing here
        player.tap(Buttons::Select);
    });
    // Select itself returns to the menu. This empty step waits for that, so that the next choice
    // starts from the MainMenu.
    player.then([] { return onMenu(MainMenu); }, [] {});
    player.choose(MainMenu, 2);
    headless::SurfacePtr erased;
    // The counter runs on from 41, where the first wait ended, so this one passes on its 50th
    // poll, at 91.
    player.then([&] { return ++frames > 90; }, [&] {
        erased = copyOfScreen();
        player.tap(Buttons::B);
    });
    player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
    player.attach(script);
    // Bounds the run: if a condition never holds, the game still stops and player.done() fails the
    // test instead of hanging it.
    script.stopAfter(1000);
    const int volume = 80;
    runGame(script);
    EXPECT_TRUE(player.done());
    // The pictures stay null if their steps were never reached, so stop before they are read.
    ASSERT_TRUE(shown && erased);
    EXPECT_TRUE(showsLargeText(shown.get(), "High Scores", 111, 12));
    EXPECT_TRUE(showsLargeText(shown.get(), "Overall High Score: 11", 57, 36));
    // Record n holds 11 times n, so a mixed-up order would show: record 3 is 33 here, and record 7
    // is 77 below.
    EXPECT_TRUE(showsLargeText(shown.get(), "Longest Time In Rel.Timer: 33", 21, 84));
    EXPECT_TRUE(showsLargeText(shown.get(), "Highscore in Rel.Timer: 77", 48, 180));
    EXPECT_TRUE(showsLargeText(erased.get(), "Overall High Score: 0", 57, 36));
    EXPECT_TRUE(showsLargeText(erased.get(), "Highest Score in 1 Shot: 0", 34, 60));
    for (int Records::*r : {&Records::overallHighScore, &Records::bestShotScore, &Records::longestRelTimer,
                            &Records::noMissHighScore, &Records::mostSetsInShot, &Records::mostQuopsInShot,
                            &Records::relTimerHighScore, &Records::fixedTimerHighScore})
        EXPECT_EQ(records.*r, 0);
    EXPECT_EQ(records.reservedValue, 99);
    // The first of the 25 level states, the 2 written above, survives the erasing.
    EXPECT_EQ(levelState(1), 2);
    EXPECT_EQ(settings.volume, volume) << "the volume keys do nothing on this screen";
    EXPECT_EQ(folder.readSaveFile(), text) << "erasing is not stored until the next write";
}

// Down held on the MainMenu until "High Scores" is chosen, and let go on the screen: back on
// the menu, nothing is held and the selection stays on the first entry.
TEST_F(HighScores, ADirectionLetGoOnTheScreenNoLongerMovesTheMenu) {
    // Down is pressed without a release, so the held direction itself carries the selection on to
    // entry 2.
    player.then([] { return onMenu(MainMenu); }, [this] { player.press(Buttons::Down); });
    player.then([] { return selectedItem == 2; }, [this] { player.tap(Buttons::A); });
    int frames = 0;
    // The menu test comes first, so frames count only once the menu is gone; the release then
    // arrives on the records screen, not on the menu.
    player.then([&] { return !menuShowing() && ++frames > 30; }, [this] { player.release(Buttons::Down); });
    player.then([] { return true; }, [this] { player.tap(Buttons::B); });
    std::vector<int> selections;
    player.then([&] {
        // Samples the selection at each poll on the MainMenu. A direction still held would move it
        // within the 21 samples, which must all be 0.
        if (onMenu(MainMenu)) selections.push_back(selectedItem);
        return selections.size() > 20;
    }, [] { headless::sendQuit(); });
    player.attach(script);
    script.stopAfter(1000);
    runGame(script);
    EXPECT_TRUE(player.done());
    EXPECT_EQ(selections, std::vector<int>(21, 0));
}

TEST_F(HighScores, AQuitEventLeavesTheScreenWithoutTheCurtain) {
    player.choose(MainMenu, 2);
    int frames = 0;
    int presentedAtQuit = 0, presented = 0;
    player.then([&] { return ++frames > 30; }, [&] {
        presentedAtQuit = presented;
        headless::sendQuit();
    });
    // First true at the second presented frame after the quit, too soon for a curtain to have
    // played.
    player.then([&] { return presented > presentedAtQuit + 1; }, [&] {
        EXPECT_EQ(presented, presentedAtQuit + 2) << "straight back to the menu's next frame";
        EXPECT_EQ(currentMenu, MainMenu);
        headless::sendQuit();
    });
    // Idle calls present no new frame, so they are left out of the count.
    player.attach(script, [&](int, bool idle) { presented += !idle; });
    script.stopAfter(500);
    // The ending tells a real exit from a run cut off by stopAfter.
    const headless::Result r = runGame(script);
    EXPECT_TRUE(player.done());
    EXPECT_EQ(r.ending, headless::Ending::LeftProgram) << "the second quit, on the menu, leaves";
}

// B leaves through the curtain, which opens on the MainMenu, not on the records.
TEST_F(HighScores, BLeavesThroughTheCurtainOntoTheMainMenu) {
    player.choose(MainMenu, 2);
    int frames = 0;
    bool leaving = false;
    headless::SurfacePtr lastBeforeMenu, opening;
    player.then([&] { return ++frames > 30; }, [&] {
        // Set before B is tapped, so that no earlier frame of the records is copied.
        leaving = true;
        player.tap(Buttons::B);
    });
    player.then([] { return onMenu(MainMenu); }, [&] {
        opening = std::move(lastBeforeMenu);
        headless::sendQuit();
    });
    player.attach(script, [&](int, bool idle) {
        // Overwritten by each new frame until the menu shows, which leaves the last frame of the
        // curtain, when it is fully open.
        if (leaving && !idle && !menuShowing()) lastBeforeMenu = copyOfScreen();
    });
    script.stopAfter(500);
    runGame(script);
    EXPECT_TRUE(player.done());
    ASSERT_TRUE(opening);
    EXPECT_TRUE(showsLargeText(opening.get(), "Single Player", 100, 76)) << "the curtain opens on the MainMenu";
    EXPECT_FALSE(showsLargeText(opening.get(), "High Scores", 111, 12));
}

// Compares a picture slot with a data file as loaded for the screen.
bool slotHolds(SDL_Surface* slot, const char* path) {
    headless::SurfacePtr file(loadPicture(path));
    // Equal sizes are needed before the loop, which reads both surfaces at the same coordinates.
    if (!slot || !file || slot->w != file->w || slot->h != file->h) return false;
    for (int y = 0; y < slot->h; ++y)
        for (int x = 0; x < slot->w; ++x)
            if (!(headless::pixelAt(slot, x, y) == headless::pixelAt(file.get(), x, y))) return false;
    return true;
}

TEST_F(HighScores, QuopSetSwitchesEveryPictureAtOnceAndBack) {
    std::string text = "0\n4\n1\n80\n80\n";
    for (int i = 5; i < 38; ++i) text += "0\n";
    folder.writeSaveFile(text);
    // Both start false, so a step that is never reached fails its check too.
    bool set2 = false, set1Again = false;
    player.choose(MainMenu, 3);
    player.then([] { return onMenu(OptionsMenu); }, [this] { player.press(Buttons::Down); });
    player.then([] { return selectedItem == QuopSetEntry; }, [this] {
        // Down is let go as soon as the entry is reached, or the selection would run past it
        // before Right takes effect.
        player.release(Buttons::Down);
        player.tap(Buttons::Right);
    });
    player.then([] { return optionEntry(QuopSetEntry).value == 2; }, [&] {
        // Samples slots of different kinds in the same step, before the next Right, so a set that
        // was only partly switched is caught.
        set2 = slotHolds(pictures.logo, "data/36.png") && slotHolds(pictures.quops[0], "data/30.png") &&
               slotHolds(pictures.curtainHalves[0], "data/39.png") && slotHolds(pictures.panel, "data/43.png") &&
               slotHolds(pictures.menuMarkers[1], "data/38.png");
        player.tap(Buttons::Right);
    });
    // A second Right wraps the value from 2 back to 1.
    player.then([] { return optionEntry(QuopSetEntry).value == 1; }, [&] {
        set1Again = slotHolds(pictures.logo, "data/1.png") && slotHolds(pictures.quops[5], "data/11.png") &&
                    slotHolds(pictures.titleHalves[1], "data/27.png");
        player.tap(Buttons::Start);
    });
    player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
    player.attach(script);
    script.stopAfter(1000);
    runGame(script);
    EXPECT_TRUE(player.done());
    EXPECT_TRUE(set2) << "set 2's pictures, its Logo included";
    EXPECT_TRUE(set1Again) << "set 1's Logo comes back with its set";
    EXPECT_EQ(settings.quopSet, 1);
    EXPECT_EQ(folder.readSaveFile(), text) << "a set change is not stored by itself";
}

TEST_F(HighScores, AMissingPictureOfTheOtherSetEndsOnTheFailureScreen) {
    // Only 33.png is left out, so the game starts normally and fails when the other set is loaded.
    GameFolder broken({"33.png"});
    std::string text = "0\n4\n1\n80\n80\n";
    for (int i = 5; i < 38; ++i) text += "0\n";
    broken.writeSaveFile(text);
    player.choose(MainMenu, 3);
    player.then([] { return onMenu(OptionsMenu); }, [this] { player.press(Buttons::Down); });
    player.then([] { return selectedItem == QuopSetEntry; }, [this] {
        player.release(Buttons::Down);
        player.tap(Buttons::Right);
    });
    // Waits until the program idles on the failure screen, where A is the key that ends it.
    player.then([this] { return player.idle(); }, [this] { player.tap(Buttons::A); });
    player.attach(script);
    script.stopAfter(1000);
    const headless::Result r = runGame(script);
    EXPECT_TRUE(player.done());
    // No quit event is sent in this test, so the program left by itself after the button.
    EXPECT_EQ(r.ending, headless::Ending::LeftProgram);
    EXPECT_EQ(broken.readSaveFile(), text);
}

}  // namespace
