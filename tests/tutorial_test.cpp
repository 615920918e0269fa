// The tutorial through the real program: its topics and messages in order, the first-message
// rules, START skipping a topic, the band that keeps clear of the shooter, its buttons, and
// its shots that are practice whatever game came before.
#include "test_support.h"

#include "board/board.h"
#include "gfx/assets.h"
#include "gfx/screen_input.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/game_modes.h"
#include "modes/play_loop.h"
#include "modes/tutorial.h"
#include "platform/buttons.h"
#include "platform/platform.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <string>

namespace {

// A message on show, as the platform is told of it (the page follows the game so).
bool inTutorial(const Player& player) {
    return !player.idle() && platform::screenRecord().screen == platform::Screen::Tutorial &&
           tutorialMessageNumber() > 0;
}

using Message = std::pair<std::string, std::string>;  // the first line and the second

// Whether the band at the bottom of `frame` shows the message: each line where it goes, and
// nothing where the second line of a message with none would be.
bool bandShows(SDL_Surface* frame, const Message& m) {
    if (!showsBodyText(frame, m.first.c_str(), 3, 202)) return false;
    if (!m.second.empty()) return showsBodyText(frame, m.second.c_str(), 3, 220);
    // Below the first line's descenders, above the outline.
    for (int y = 224; y <= 236; ++y)
        for (int x = 3; x <= 316; ++x)
            if (headless::pixelAt(frame, x, y) == headless::Rgb{255, 255, 255}) return false;
    return true;
}

// Pages through the tutorial with A, one press per message once it has been on the screen
// for a while (so never during a wipe), and notes what it saw.
struct Reader {
    std::vector<Message> messages;               // every message shown, in order
    std::vector<Message> notOnScreen;            // shown, but not so drawn in the band
    std::map<std::pair<int, int>, int> pressed;  // presses per (topic, message)
    std::pair<int, int> current{-1, -1};
    int framesOnIt = 0;
    bool pressDuringWipes = false;
    int wipeTopic = -1;

    void onStep(Player& player) {
        if (pressDuringWipes && !player.idle() && tutorialMessageNumber() == 0 && tutorialTopic > 0 &&
            tutorialTopic != wipeTopic) {
            wipeTopic = tutorialTopic;
            player.tap(Buttons::A);  // pressed while the next topic's curtain closes
        }
        if (!inTutorial(player)) return;
        const std::pair<int, int> here{tutorialTopic, tutorialMessageNumber()};
        if (here != current) {
            current = here;
            framesOnIt = 0;
            messages.emplace_back(tutorialMessage().first, tutorialMessage().second);
        }
        if (++framesOnIt == 20) {
            // The shooter stays on the top side: the band is at the bottom.
            if (!bandShows(screen, messages.back())) notOnScreen.push_back(messages.back());
            pressed[here] += 1;
            player.tap(Buttons::A);
        }
    }
};

class Tutorial : public ProgramTest {
protected:
    void planTutorial() { player.choose(MainMenu, 0).choose(SinglePlayerMenu, 4); }
    // START on every topic from `first` on: the rest of the tutorial is skipped.
    void planStartFrom(int first) {
        for (int topic = first; topic < 4; ++topic)
            player.then([this, topic] { return inTutorial(player) && tutorialTopic == topic; },
                        [this] { player.tap(Buttons::Start); });
    }
    headless::Result run(std::function<void(int, bool)> onStep = {}) {
        player.attach(script, std::move(onStep));
        script.stopAfter(8000);
        return runGame(script);
    }
};

TEST_F(Tutorial, APressPerMessageGoesThroughEveryTopicBackToTheMainMenu) {
    planTutorial();
    Reader reader;
    headless::SurfacePtr lastFrame, beforeMenu;  // the last frame before the menu takes input
    player.then([] { return tutorialMessageNumber() > 0; }, [] {});
    player.then([] { return onMenu(MainMenu); }, [&] {
        beforeMenu = std::move(lastFrame);
        headless::sendQuit();
    });
    run([&](int, bool idle) {
        reader.onStep(player);
        if (!idle && !menuShowing()) lastFrame = copyOfScreen();
    });
    EXPECT_TRUE(player.done());
    const std::vector<Message> want = {
        // controls
        {"Welcome to the QUopz tutorial! First,", "you'll learn the controls.  Press ; <"},
        {"In the game, [ ~ { `  will move the quop.  ", "; < > *  will fire.  Press ; <"},
        {"In the tutorial,  ; <  will go to the next", "message.  Using > * [ ~ { ` , you can control"},
        {"the game, to try out what you", "learn. RL will skip to another song.  "},
        {"Once you think you understand a topic,", "you can press START to skip to the next one."},
        {"In the menu, [ ~  will move the cursor,", "{ ` will change options,"},
        {"> * START will go to the previous menu,", "and ; <  will select an option in the menu."},
        // gameplay
        {"Next, is gameplay.", "WHen you fire a quop,"},
        {"the quop Pushes into a row.  If there", "are no empty spaces in the row,"},
        {"the quop on the other side will shoot off.", "If 3 or more quops of the same type"},
        {"touch each other, they explode.", "The more quopz in a set when it explodes,"},
        {"the more points you get.", "If you explode multiple sets,"},
        {"THe amount of points you get", "is multiplied by the number of sets."},
        {"Its possible to get more", "than 700 points in one shot!"},
        {"If you shoot, and nothing explodes,", "you'll start to lose points."},
        {"THe more times you miss,", "the more points you lose.  "},
        // game modes: its first message twice
        {"Now, the game modes:", "First: CHallenge mode."},
        {"Now, the game modes:", "First: CHallenge mode."},
        {"In challenge mode, you complete ", "challenges to unlock new ones."},
        {"When you start a challenge,", "the objective of the challenge will appear."},
        {"Like all other game modes,", "you can press SELECT to view"},
        {"The current objective at any time.", "Next, Relative Timer Mode."},
        {"In relative timer mode, or Rel. Timer,", "YOu start with 20 seconds. "},
        {"Whenever you score points, some time is added", "to the clock.  If you run out of time, you lose!"},
        {"In Fixed timer mode,", "you have 1 minute"},
        {"to get as many points as possible.", ""},
        {"In No-Miss mode, as soon as you shoot a", "quop, and nothing explodes, you lose.  "},
        // closing
        {"Thats it,", "Have fun!"},
    };
    EXPECT_EQ(reader.messages, want);
    EXPECT_EQ(reader.notOnScreen, std::vector<Message>{});
    // Each message stayed until its own press: the press that ends a topic does not also
    // answer the next topic's first message.
    EXPECT_EQ(reader.pressed.size(), want.size());
    for (const auto& [where, presses] : reader.pressed)
        EXPECT_EQ(presses, 1) << "topic " << where.first << " message " << where.second;
    EXPECT_EQ(tutorialTopic, 0);
    // The curtain opens on the MainMenu.
    ASSERT_TRUE(beforeMenu);
    EXPECT_TRUE(showsLargeText(beforeMenu.get(), "Single Player", 100, 76));
}

TEST_F(Tutorial, APressDuringAWipeAnswersTheFirstMessageOfEveryTopicButTheFirst) {
    planTutorial();
    Reader reader;
    reader.pressDuringWipes = true;
    player.then([] { return tutorialMessageNumber() > 0; }, [] {});
    player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
    run([&](int, bool) { reader.onStep(player); });
    EXPECT_TRUE(player.done());
    struct Case {
        int topic, message, presses;
    };
    const Case cases[] = {
        {0, 1, 1},  // the controls clear the flag once the curtain has opened
        {1, 1, 0},  // gameplay: the press in the wipe is enough
        {2, 1, 0},  // game modes: it answers the first showing...
        {2, 2, 1},  // ...and the second needs its own press
        {3, 1, 0},  // closing
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader.pressed[std::make_pair(c.topic, c.message)], c.presses)
            << "topic " << c.topic << " message " << c.message;
}

TEST_F(Tutorial, StartSkipsATopicAndTheFourthLeadsToTheMenuAndEveryRunStartsAtTheFirst) {
    planTutorial();
    planStartFrom(0);
    int topicOnMenu = -1;
    player.then([] { return onMenu(MainMenu); }, [&] { topicOnMenu = tutorialTopic; });
    planTutorial();
    std::string firstAgain;
    player.then([this] { return inTutorial(player); }, [&] {
        firstAgain = tutorialMessage().first;
        player.tap(Buttons::Start);
    });
    planStartFrom(1);
    player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
    run();
    EXPECT_TRUE(player.done());
    EXPECT_EQ(topicOnMenu, 0);
    EXPECT_EQ(firstAgain, "Welcome to the QUopz tutorial! First,");
}

// A run of the harness that stops in the middle of the tutorial unwinds it: no topic or
// message may stay on show, or the next run's players see a tutorial before it starts.
TEST_F(Tutorial, ARunStoppedInTheMiddleLeavesNoTopicOrMessageOnShow) {
    planTutorial();
    Reader reader;
    const headless::Result r = run([&](int step, bool) {
        reader.onStep(player);
        if (tutorialTopic == 1 && tutorialMessageNumber() == 2) script.stopAfter(step + 1);
    });
    ASSERT_EQ(r.ending, headless::Ending::ScriptEnded);
    ASSERT_EQ(reader.current, std::make_pair(1, 2));
    EXPECT_EQ(tutorialTopic, 0);
    EXPECT_EQ(tutorialMessageNumber(), 0);
    EXPECT_TRUE(playState.recordKeeping == RecordKeeping::Kept);
}

// Whether the band's white outline runs along row y.
bool outlineAt(SDL_Surface* frame, int y) {
    int white = 0;
    for (int x = 2; x < 318; ++x) white += headless::pixelAt(frame, x, y) == headless::Rgb{255, 255, 255};
    return white > 300;
}

TEST_F(Tutorial, TheBandKeepsClearOfTheShooter) {
    planTutorial();
    headless::SurfacePtr onTop, onBottom, onLeft;
    int frames = 0;
    player.then([&] { return inTutorial(player) && ++frames > 20; }, [&] {
        onTop = copyOfScreen();
        player.tap(Buttons::Down);  // Top 1 to Bottom 1, across the board
    });
    player.then([] { return playState.shooterSide == Bottom; }, [] {});
    player.then([] { return true; }, [&] {
        onBottom = copyOfScreen();
        player.tap(Buttons::Left);  // round the corner to the left side
    });
    player.then([] { return playState.shooterSide == Left; }, [] {});
    player.then([] { return true; }, [&] {
        onLeft = copyOfScreen();
        player.tap(Buttons::Start);
    });
    planStartFrom(1);
    player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
    run();
    ASSERT_TRUE(onTop && onBottom && onLeft);
    EXPECT_TRUE(outlineAt(onTop.get(), 201) && !outlineAt(onTop.get(), 1));
    EXPECT_TRUE(outlineAt(onBottom.get(), 1) && !outlineAt(onBottom.get(), 201)) << "the band moves to the top";
    EXPECT_TRUE(outlineAt(onLeft.get(), 201) && !outlineAt(onLeft.get(), 1)) << "and back down";
}

TEST_F(Tutorial, FireButtonsShootAndNeitherTheMusicNorTheObjectiveAnswersHere) {
    settings.volume = settings.spareVolume = 80;
    planTutorial();
    int frames = 0, idleSteps = 0;
    std::vector<int> volumes;
    int shotsBefore = -1, shotsAfter = -1;
    player.then([&] { return inTutorial(player) && ++frames > 20; }, [&] {
        shotsBefore = playState.shots;
        for (int b : {Buttons::L, Buttons::R, Buttons::Select}) player.tap(b);
    });
    for (int b : {Buttons::X, Buttons::Y, Buttons::Click})
        player.then([] { return playState.shotReady; }, [&, b] { player.tap(b); });
    int volumeFrames = 0;
    bool holding = false;
    player.then([] { return playState.shotReady; }, [&] {
        settings.volume = settings.spareVolume = 185;
        volumes.push_back(settings.volume);
        player.tap(Buttons::VolUp, 10);
        holding = true;
    });
    player.then([&] { return ++volumeFrames > 14; }, [&] {
        holding = false;
        shotsAfter = playState.shots;  // the next topic lays a fresh board
        player.tap(Buttons::Start);
    });
    planStartFrom(1);
    player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
    const headless::Result r = run([&](int, bool idle) {
        idleSteps += idle;
        if (holding && (volumes.empty() || volumes.back() != settings.volume)) volumes.push_back(settings.volume);
    });
    EXPECT_TRUE(player.done());
    EXPECT_EQ(shotsAfter - shotsBefore, 3) << "X, Y and the stick click fire; A and B do not";
    EXPECT_EQ(r.tracks.size(), 1u) << "L and R play no other track here";
    EXPECT_EQ(idleSteps, 0) << "SELECT shows no objective here";
    EXPECT_EQ(volumes, (std::vector<int>{185, 187, 189, 191, 193, 195, 197, 199, 200})) << "VOL+ raises 2 a frame and stops at 200";
    EXPECT_EQ(settings.spareVolume, 200);
}

// The eight high-score records, in the order of Records.
using RecordValues = std::array<int, 8>;

RecordValues recordValues() {
    const Records& r = records;
    return {r.overallHighScore, r.bestShotScore,  r.longestRelTimer,   r.noMissHighScore,
            r.mostSetsInShot,   r.mostQuopsInShot, r.relTimerHighScore, r.fixedTimerHighScore};
}

// The same eight as the save file holds them: lines 1 and 6 to 12.
RecordValues storedRecords(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> lines;
    for (int v; in >> v;) lines.push_back(v);
    if (lines.size() < 12) return {};
    return {lines[0], lines[5], lines[6], lines[7], lines[8], lines[9], lines[10], lines[11]};
}

// Records low enough for one small set to beat all but the sets in a shot; quop speed 8 and
// level 1 open.
std::string saveWithLowRecords() {
    std::string text = "3\n8\n1\n80\n80\n3\n3\n3\n1\n3\n3\n3\n0\n1\n";
    for (int level = 2; level <= 25; ++level) text += "0\n";
    return text;
}

// Column 0 laid so that the quop in the shooter at Top 1 scores: it pushes the two 1s on
// top of the column down into the gap below them, and with the 1 beside them they make a
// set of four (5 points). The rest of the board stays as the topic laid it.
void layScoringShotInColumnZero() {
    board[0][0].kind = 1;
    board[0][1].kind = 1;
    board[0][2].kind = 0;
    board[0][2].explosionDone = true;
    playState.currentQuop.kind = 1;
    countBoard();
}

struct PracticeCase {
    const char* before;
    GameMode mode;    // the game played first (FreePlay: none)
    bool quitToMenu;  // left by the pause menu's "Quit to Menu", else played to its end
};

TEST_F(Tutorial, ItsShotsRaiseNoRecordWhateverModeTheLastGameLeft) {
    const PracticeCase cases[] = {
        {"no game yet", FreePlay, false},
        {"a fixed-timer game played to its end", FixedTimer, false},
        {"a no-miss game left by Quit to Menu", NoMiss, true},
        {"a relative-timer game left by Quit to Menu", RelativeTimer, true},
    };
    for (const PracticeCase& c : cases) {
        SCOPED_TRACE(c.before);
        TearDown();
        player = Player{};
        script = headless::Script{};
        folder.writeSaveFile(saveWithLowRecords());
        installMode(FreePlay);  // as the program starts
        if (c.mode != FreePlay) planStart(player, c.mode);
        if (c.quitToMenu) {
            player.then(inGame, [this] { player.tap(Buttons::Start); });
            player.then(inPause, [this] { player.press(Buttons::Down); });
            player.then([] { return inPause() && selectedItem == 3; }, [this] {
                player.release(Buttons::Down);
                player.tap(Buttons::A);  // "Quit to Menu"
            });
        } else if (c.mode == FixedTimer) {
            // The clock runs out by itself; then on from the results.
            player.then([this] { return player.idle() && !gameInPlay(); }, [this] { player.tap(Buttons::B); });
        }
        planTutorial();
        int modeInTutorial = -1;
        RecordValues before{}, afterShot{};
        int newHighScoreBefore = -1, newHighScoreAfterShot = -1, shotScore = 0, frames = 0;
        player.then([&] { return inTutorial(player) && ++frames > 20; }, [&] {
            modeInTutorial = playState.mode;
            before = recordValues();
            newHighScoreBefore = playState.newHighScore;
            layScoringShotInColumnZero();
            player.tap(Buttons::X);
        });
        player.then([] { return playState.shotReady && playState.shots == 1; }, [&] {
            // Seen before the next topic's fresh board clears the game's counters.
            afterShot = recordValues();
            newHighScoreAfterShot = playState.newHighScore;
            shotScore = playState.lastShot.score;
        });
        planStartFrom(0);
        // Whatever is in memory now reaches the file with "Save Settings".
        player.choose(MainMenu, 3).choose(OptionsMenu, 3);
        std::string saved;
        player.then([] { return onMenu(MainMenu); }, [&] {
            saved = folder.readSaveFile();
            headless::sendQuit();
        });
        run();
        ASSERT_TRUE(player.done());
        EXPECT_EQ(modeInTutorial, int(c.mode)) << "the tutorial plays in the mode the last game left";
        ASSERT_GT(shotScore, before[0]) << "the tutorial's shot would beat the overall record";
        EXPECT_EQ(afterShot, before);
        EXPECT_EQ(newHighScoreAfterShot, newHighScoreBefore);
        EXPECT_EQ(recordValues(), before) << "after the tutorial";
        EXPECT_EQ(storedRecords(saved), before) << "in the save file";
    }
}

}  // namespace
