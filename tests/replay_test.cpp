// Every game a replay: a game played through the whole program leaves replays/last.qrp,
// which `quopz --verify` plays again headless to the same end; broken files are refused with
// status 2, changed ones fail with status 1 and the frame; the records keep their games.
#include "run_executable.h"
#include "save_faults.h"
#include "test_support.h"

#include "app/replay_playback.h"
#include "app/startup.h"
#include "board/board.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/challenge.h"
#include "modes/game_modes.h"
#include "modes/game_recorder.h"
#include "modes/play_loop.h"
#include "modes/tutorial.h"
#include "platform/buttons.h"
#include "save/replay_file.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The game's executable, from the build, on `args`, in this process's environment.
Outcome runQuopz(const std::vector<std::string>& args) {
    char scratch[] = "/tmp/quopz-replay-run-XXXXXX";
    const std::string folder = mkdtemp(scratch);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.push_back(*e);
    const Outcome o = runExecutable(QUOPZ_EXECUTABLE, args, environment, folder);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return o;
}

bool waitingOnResults(const Player& player) { return player.idle() && !gameInPlay(); }

// Fires `shots` shots, stepping the shooter right between them, as long as the game lasts.
void planShots(Player& player, int shots) {
    auto ready = [] { return !gameInPlay() || (inGame() && playState.shotReady); };
    player.then(inGame, [] {});
    for (int i = 0; i < shots; ++i) {
        player.then(ready, [&player] {
            if (gameInPlay()) player.tap(Buttons::A);
        });
        player.then(ready, [&player] {
            if (gameInPlay()) player.tap(Buttons::Right, 3);
        });
    }
}

struct Played {
    int shots = 0, score = 0;
};

// Plays to the results, notes what they show, goes on to the MainMenu and leaves.
// `onStep`: what else happens at every step (Player::attach).
Played finishGame(Player& player, headless::Script& script, int stopAfter,
                  std::function<void(int step, bool idle)> onStep = {}) {
    Played played;
    // A step of the shooter meant for the game may end the results as it comes.
    auto backOnAMenu = [&player] { return onMenu(MainMenu) || onGrid(player); };
    player.then([&player, backOnAMenu] { return waitingOnResults(player) || backOnAMenu(); }, [&] {
        played.shots = playState.shots;
        played.score = playState.scores[playState.currentPlayer];
        if (!backOnAMenu()) player.tap(Buttons::B);
    });
    // The MainMenu, or the level grid after a level: a quit event leaves from either.
    player.then(backOnAMenu, [] { headless::sendQuit(); });
    player.attach(script, std::move(onStep));
    script.stopAfter(stopAfter);
    runGame(script);
    return played;
}

// The built-in settings, no records, every level open.
const std::string allLevelsOpen = "0\n2\n1\n80\n80\n0\n0\n0\n0\n0\n0\n0\n0\n" + [] {
    std::string levels;
    for (int i = 0; i < LevelCount; ++i) levels += "1\n";
    return levels;
}();

class Replays : public ProgramTest {
protected:
    std::string lastReplay() const { return folder.path() + "/replays/last.qrp"; }
};

struct RoundTripCase {
    const char* name;  // as --verify names the game
    void (*plan)(Player& player);
};

void freePlayEndedByQuit(Player& p) {
    planStart(p, FreePlay);
    planShots(p, 6);
    p.then(inGame, [] { headless::sendQuit(); });
}
void fixedTimerToItsEnd(Player& p) {
    planStart(p, FixedTimer);
    planShots(p, 5);
}
void relativeTimerToItsEnd(Player& p) {
    planStart(p, RelativeTimer);
    planShots(p, 5);
}
void noMissToItsMiss(Player& p) {
    planStart(p, NoMiss);
    planShots(p, 40);
}
void multiPlayerToItsTurnLimit(Player& p) {
    planStart(p, MultiPlayer);
    planShots(p, 20);
}
void levelEightToItsTime(Player& p) {
    planGrid(p);
    planCursorTo(p, 8);
    p.then([&p] { return p.idle(); }, [&p] { p.tap(Buttons::A); });  // "yes" to the objective
    planShots(p, 8);
}
// A level declined at its question is no game: the FreePlay game after it is the replay.
void freePlayAfterADeclinedLevel(Player& p) {
    planGrid(p);
    planCursorTo(p, 8);
    p.then([&p] { return p.idle(); }, [&p] { p.tap(Buttons::X); });  // "no" to the objective
    auto gridFrames = std::make_shared<int>(0);
    p.then([&p, gridFrames] { return onGrid(p) && ++*gridFrames > 10; }, [&p] { p.tap(Buttons::Y); });
    p.choose(SinglePlayerMenu, 3);
    planShots(p, 3);
    p.then(inGame, [] { headless::sendQuit(); });
}
void tutorialSkippedTopicByTopic(Player& p) {
    p.choose(MainMenu, 0).choose(SinglePlayerMenu, 4);
    for (int topic = 0; topic < 4; ++topic) {
        p.then([] { return tutorialMessageNumber() == 1; }, [&p] { p.tap(Buttons::X); });
        p.then([] { return playState.shotReady; }, [&p] { p.tap(Buttons::Start); });
    }
}

// The tutorial's shots are shots of the mode the last game left, here a three-player game
// abandoned through "Quit to Menu": the turn passes among its three players.
void tutorialAfterAnAbandonedGameOfThree(Player& p) {
    p.then([] { return onMenu(MainMenu); }, [] { menus[MultiPlayerMenu][0].value = 3; });
    planStart(p, MultiPlayer);
    p.then([] { return inGame() && playState.shotReady; }, [&p] { p.tap(Buttons::Start); });
    p.then(inPause, [&p] { p.press(Buttons::Down); });
    p.then([] { return inPause() && selectedItem == 3; }, [&p] {
        p.release(Buttons::Down);
        p.tap(Buttons::A);  // "Quit to Menu"
    });
    p.choose(MainMenu, 0).choose(SinglePlayerMenu, 4);
    // X fires in the tutorial.
    for (int shot = 0; shot < 3; ++shot) {
        p.then([shot] { return tutorialMessageNumber() == 1 && playState.shotReady && playState.shots == shot; },
               [&p] { p.tap(Buttons::X); });
    }
    p.then([] { return playState.shotReady && playState.shots == 3; }, [&p] {
        EXPECT_EQ(playState.playerCount, 3);
        p.tap(Buttons::Start);
    });
    for (int topic = 1; topic < 4; ++topic) {
        p.then([] { return tutorialMessageNumber() == 1; }, [&p] { p.tap(Buttons::X); });
        p.then([] { return playState.shotReady; }, [&p] { p.tap(Buttons::Start); });
    }
}

TEST_F(Replays, EveryKindOfGameVerifiesAsPlayed) {
    const RoundTripCase cases[] = {
        {"FreePlay", freePlayEndedByQuit},
        {"FixedTimer", fixedTimerToItsEnd},
        {"RelativeTimer", relativeTimerToItsEnd},
        {"NoMiss", noMissToItsMiss},
        {"MultiPlayer", multiPlayerToItsTurnLimit},
        {"Level 8", levelEightToItsTime},
        {"Tutorial", tutorialSkippedTopicByTopic},
        {"Tutorial", tutorialAfterAnAbandonedGameOfThree},
        {"FreePlay", freePlayAfterADeclinedLevel},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        player = Player{};
        script = headless::Script{};
        fs::remove(lastReplay());
        folder.writeSaveFile(allLevelsOpen);
        c.plan(player);
        const Played played = finishGame(player, script, 8000);
        ASSERT_TRUE(player.done());
        const Outcome o = runQuopz({"--verify", lastReplay()});
        EXPECT_EQ(o.status, 0) << o.err;
        std::string expected = std::string("verified: ") + c.name + ", " + std::to_string(played.shots) + " shots, ";
        EXPECT_EQ(o.out.rfind(expected, 0), 0u) << o.out;
        if (std::string(c.name) != "MultiPlayer") {
            EXPECT_NE(o.out.find("score " + std::to_string(played.score) + ","), std::string::npos) << o.out;
        }
    }
}

// One FreePlay game of a few shots, ended by a quit event; returns its replay's text.
// `linger`: frames of play after the last shot.
std::string playFreePlay(Player& player, headless::Script& script, int shots, int linger = 0) {
    planStart(player, FreePlay);
    planShots(player, shots);
    int lingered = 0;
    player.then([&] { return inGame() && ++lingered > linger; }, [] { headless::sendQuit(); });
    finishGame(player, script, 4000);
    EXPECT_TRUE(player.done());
    return readFile("replays/last.qrp");
}

TEST_F(Replays, AGameLeftByClosingTheWindowTwiceVerifiesToWhereItWasLeft) {
    planStart(player, FreePlay);
    planShots(player, 3);
    player.then(inGame, [] { headless::sendCloseRequest(); });          // the game ends
    player.then([&] { return waitingOnResults(player); }, [] { headless::sendCloseRequest(); });  // leaves
    player.attach(script);
    script.stopAfter(4000);
    EXPECT_EQ(runGame(script).ending, headless::Ending::LeftProgram);
    ASSERT_TRUE(player.done());
    EXPECT_NE(readFile(lastReplay()).find(" leave\n"), std::string::npos);
    const Outcome o = runQuopz({"--verify", lastReplay()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.rfind("verified: FreePlay, 3 shots, ", 0), 0u) << o.out;
}

// The one-second clock ticks on SDL's timer thread on the desktop, so a tick lands at any
// moment of a frame: while it is shown, after its pacing wait and before the end test, in
// the middle of a shot. Wherever it lands, the recording must hold it where the game saw it:
// a tick played back a frame late or early ends the game on another frame, and a shot fired
// as the time runs out then is a shot of the game in one playing and not in the other.
class ReplayClock : public Replays {};

struct ClockCase {
    const char* name;  // as --verify names the game
    int mode;
};

TEST_F(ReplayClock, ATickLandingAtAnyMomentIsPlayedBackWhereTheGameSawIt) {
    const ClockCase cases[] = {{"FixedTimer", FixedTimer}, {"RelativeTimer", RelativeTimer}};
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        player = Player{};
        script = headless::Script{};
        fs::remove(lastReplay());
        planStart(player, c.mode);
        // Shots a few frames apart until the last seconds, which the player waits out.
        auto ready = [] { return !gameInPlay() || (inGame() && playState.shotReady); };
        auto frames = std::make_shared<int>(0);
        auto afterAFewFrames = [frames] { return !gameInPlay() || ++*frames % 6 == 0; };
        player.then(inGame, [] {});
        for (int i = 0; i < 300; ++i) {
            player.then(ready, [this] {
                if (gameInPlay() && playState.timeLeft > 3) player.tap(Buttons::A);
            });
            player.then(ready, [this] {
                if (gameInPlay()) player.tap(Buttons::Right, 3);
            });
            player.then(afterAFewFrames, [] {});
        }
        int between = 0, inShots = 0;
        bool firedAtTheEnd = false;
        auto landTicks = [&](int step, bool idle) {
            if (idle || !inGame()) return;
            const bool inShot = !playState.shotReady;
            auto land = [&](bool now) {
                if (now) headless::landTickNow();
                else headless::landTickAfterPacing();
                ++(inShot ? inShots : between);
            };
            if (playState.timeLeft == 0 && !inShot && !firedAtTheEnd) {
                // The time runs out after a frame's pacing, as the player fires once more.
                land(false);
                headless::sendPress(Buttons::A);
                headless::sendRelease(Buttons::A);
                firedAtTheEnd = true;
            } else if (playState.timeLeft <= 3) {
                // The clock's own ticks bring it to its end.
            } else if (step % 4 == 0) {
                // Now and after the pacing in turn.
                land(step % 8 == 0);
            }
        };
        const Played played = finishGame(player, script, 12000, landTicks);
        ASSERT_TRUE(firedAtTheEnd);
        EXPECT_GT(between, 5);
        EXPECT_GT(inShots, 10);
        const Outcome o = runQuopz({"--verify", lastReplay()});
        EXPECT_EQ(o.status, 0) << o.err;
        const std::string expected = std::string("verified: ") + c.name + ", " + std::to_string(played.shots) + " shots, ";
        EXPECT_EQ(o.out.rfind(expected, 0), 0u) << o.out;
    }
}

struct BrokenCase {
    const char* name;
    std::string (*damage)(const std::string& replay);
    int status;
    const char* says;  // on stderr
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The recorded end's line that starts with `tag`, its first figure after the tag changed.
std::string endFigureChanged(std::string text, const std::string& tag) {
    const size_t at = text.rfind("\n" + tag + " ");
    EXPECT_NE(at, std::string::npos) << tag;
    if (at == std::string::npos) return text;
    char& figure = text[at + tag.size() + 2];
    figure = figure == '1' ? '2' : '1';
    return text;
}

TEST_F(Replays, ABrokenOrChangedReplayIsRefusedOrFailsAtItsFrame) {
    const std::string good = playFreePlay(player, script, 4);
    ASSERT_FALSE(good.empty());
    const BrokenCase cases[] = {
        {"as recorded", [](const std::string& r) { return r; }, 0, ""},
        {"empty", [](const std::string&) { return std::string(); }, 2, "the file is empty"},
        {"cut short in its last line", [](const std::string& r) { return r.substr(0, r.size() - 3); }, 2, "cut short"},
        {"cut short after the inputs",
         [](const std::string& r) { return r.substr(0, r.find("\nend ") + 1); }, 2, "\"end\""},
        // Format 1 logged a tick where the frame's pacing ended, not where the game saw it.
        {"of the format before", [](const std::string& r) { return replaced(r, "quopz-replay 2\n", "quopz-replay 1\n"); },
         2, "a replay in format 1; this Quopz reads format 2"},
        {"of another rules version", [](const std::string& r) { return replaced(r, "rules 2\n", "rules 3\n"); }, 2,
         "rules version 2"},
        {"a byte changed into nonsense", [](const std::string& r) { return replaced(r, "\nseed ", "\nseeD "); }, 2,
         "\"seed\""},
        {"a number out of range", [](const std::string& r) { return replaced(r, "\nmenus 2 ", "\nmenus 7 "); }, 2,
         "2 to 6 players"},
        {"a press changed", [](const std::string& r) { return replaced(r, " +A\n", " +L\n"); }, 1, "went apart at frame"},
        {"a recorded score changed", [](const std::string& r) { return replaced(r, "\nscores 0 ", "\nscores 1 "); }, 1,
         "the scores differ"},
        {"the recorded end's board changed", [](const std::string& r) { return endFigureChanged(r, "board"); }, 1,
         "the board differs at the end"},
        {"the recorded end's records changed", [](const std::string& r) { return endFigureChanged(r, "saved"); }, 1,
         "the records or settings differ at the end"},
        {"the recorded end's counters changed", [](const std::string& r) { return endFigureChanged(r, "counters"); }, 1,
         "the counters differ at the end"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.path() + "/case.qrp";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.damage(good);
        const Outcome o = runQuopz({"--verify", file});
        EXPECT_EQ(o.status, c.status) << o.out << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        if (c.status == 1) {
            EXPECT_NE(o.err.find("case.qrp: went apart at frame "), std::string::npos) << o.err;
        }
    }
}

TEST_F(Replays, ARecordKeepsTheGameThatSetItUntilBeatenOrErased) {
    const std::string recordFile = folder.path() + "/" + recordReplayPath(0);  // the overall high score
    // An overall high score any game beats, and one out of reach.
    const std::string save = folder.readSaveFile(), rest = save.substr(save.find('\n'));
    folder.writeSaveFile("-1000" + rest);
    const std::string first = playFreePlay(player, script, 4);
    ASSERT_GT(records.overallHighScore, -1000);
    EXPECT_EQ(readFile(recordFile), first);

    // Out of reach: the game is the last one, not the record's.
    TearDown();
    player = Player{};
    script = headless::Script{};
    folder.writeSaveFile("100000" + rest);
    const std::string second = playFreePlay(player, script, 2);
    EXPECT_NE(second, first);
    EXPECT_EQ(readFile(recordFile), first);

    // Beaten again: the record's replay is the new game's.
    TearDown();
    player = Player{};
    script = headless::Script{};
    folder.writeSaveFile("-1000" + rest);
    const std::string third = playFreePlay(player, script, 4, 30);
    EXPECT_NE(third, first);
    EXPECT_EQ(readFile(recordFile), third);

    // SELECT on the high scores erases the records and every record's replay, together:
    // the zeros are stored by the next save, and the replays go then, not before. Left
    // without a save, the next start finds both the records and their replays.
    const std::string raised = folder.readSaveFile();
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "Save Settings after SELECT" : "no save after SELECT");
        TearDown();
        player = Player{};
        script = headless::Script{};
        player.choose(MainMenu, 2);
        player.then([&] { return !player.idle() && menuLoopDepth() == 1 && !menuShowing(); },
                    [&] { player.tap(Buttons::Select); });
        if (saved) player.choose(MainMenu, 3).choose(OptionsMenu, 3);
        player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
        player.attach(script);
        script.stopAfter(3000);
        runGame(script);
        ASSERT_TRUE(player.done());
        EXPECT_EQ(folder.readSaveFile() == raised, !saved);
        EXPECT_EQ(readFile(recordFile) == third, !saved);
        for (int r = 0; r < RecordCount && saved; ++r)
            EXPECT_FALSE(fs::exists(recordReplayPath(r))) << recordReplayPath(r);
        EXPECT_TRUE(fs::exists(lastReplay()));
    }
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A replay replaces its file as the save file is replaced: whole, through a temporary file
// of its own, never through a fixed name that another copy of the game may be writing or
// someone may have planted a link at; when a call fails, the last replay stays whole.
// --record: the next game goes to the file named, and replays/last.qrp keeps the game before;
// the game after that is the last one again.
TEST_F(Replays, RecordSendsTheNextGameToItsFileAndOnlyThatGame) {
    const std::string first = playFreePlay(player, script, 2);
    recordNextGameTo("elsewhere.qrp");
    TearDown();
    player = Player{};
    script = headless::Script{};
    const std::string second = playFreePlay(player, script, 3);
    EXPECT_EQ(second, first) << "replays/last.qrp was left as it was";
    const std::string sent = readFile("elsewhere.qrp");
    Replay replay;
    ASSERT_EQ(readReplayText(sent.data(), sent.size(), replay), "");
    EXPECT_EQ(replay.game, ReplayGame::FreePlay);
    EXPECT_EQ(replay.end.shots, 3);
    TearDown();
    player = Player{};
    script = headless::Script{};
    const std::string third = playFreePlay(player, script, 1);
    EXPECT_EQ(readFile("elsewhere.qrp"), sent);
    ASSERT_EQ(readReplayText(third.data(), third.size(), replay), "");
    EXPECT_EQ(replay.end.shots, 1);
}

TEST_F(Replays, AReplayIsWrittenAsTheSaveFileIs) {
    ASSERT_TRUE(fs::create_directory("replays"));
    std::ofstream("victim") << "the player's own\n";
    ASSERT_EQ(symlink("../victim", "replays/last.qrp.new"), 0);
    const std::string first = playFreePlay(player, script, 2);
    EXPECT_EQ(readFile("victim"), "the player's own\n");
    EXPECT_FALSE(fs::is_symlink(lastReplay()));
    Replay replay;
    EXPECT_EQ(readReplayText(first.data(), first.size(), replay), "");

    struct Case {
        const char* name;
        Call call;
        int occurrence;  // of that call within the writing
        int error;
        bool replaced;
        bool shortWrites = false;
    };
    const Case cases[] = {
        {"creating the temporary: folder denied", Call::Open, 1, EACCES, false},
        {"writing: disk full after part of the text", Call::Write, 4, ENOSPC, false, true},
        {"syncing the file: disk error", Call::Fsync, 1, EIO, false},
        {"renaming: read-only file system", Call::Rename, 1, EROFS, false},
        {"syncing the folder after the rename: disk error", Call::Fsync, 2, EIO, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = readFile(lastReplay());
        const std::set<std::string> names = namesIn("replays");
        {
            InjectedFault fault(c.call, c.occurrence, c.error, c.shortWrites);
            // A game of no frames: its replay is the one file written.
            beginGameReplay(ReplayGame::FreePlay);
            endGameReplay();
            EXPECT_TRUE(InjectedFault::happened());
        }
        const std::string after = readFile(lastReplay());
        if (c.replaced) {
            EXPECT_NE(after, before);
            EXPECT_EQ(readReplayText(after.data(), after.size(), replay), "");
        } else {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(namesIn("replays"), names) << "a temporary file is left";
    }
}

TEST_F(Replays, WatchingAReplayLeavesTheSaveFileAndTheReplaysAsTheyWere) {
    // A game that raises records and pauses, so that playing it again would write.
    planStart(player, FreePlay);
    planShots(player, 5);
    player.then(inGame, [&] { player.tap(Buttons::Start); });
    player.then(inPause, [&] { player.tap(Buttons::X); });  // back into the game
    player.then(inGame, [] { headless::sendQuit(); });
    finishGame(player, script, 4000);
    ASSERT_TRUE(player.done());
    const std::string replay = folder.path() + "/watched.qrp";
    fs::copy_file(lastReplay(), replay);
    const std::string saveBefore = folder.readSaveFile(), lastBefore = readFile(lastReplay());
    // A record any game beats, so the game raises it again as it plays.
    folder.writeSaveFile("-1000" + saveBefore.substr(saveBefore.find('\n')));
    const std::string saveLowered = folder.readSaveFile();

    TearDown();
    ASSERT_EQ(loadReplayToPlay(replay, true), "");
    headless::Script watch;
    watch.stopAfter(20000);
    const headless::Result result = runGame(watch);
    EXPECT_EQ(result.ending, headless::Ending::LeftProgram);
    EXPECT_GT(result.framesPresented, 150) << "the game was played";
    EXPECT_EQ(folder.readSaveFile(), saveLowered);
    EXPECT_EQ(readFile(lastReplay()), lastBefore);
    EXPECT_FALSE(saveFileHeld());
}

// While a replay is watched, VOL+ and VOL- move the volume once a frame, as in play, and
// the game played back never sees them: it plays its recording to its end.
TEST_F(Replays, TheVolumeKeysMoveTheVolumeWhileAReplayIsWatched) {
    // Volume 20, so that the mixer (which stops at 128) hears every step.
    const std::string save = folder.readSaveFile();
    std::string quiet;
    int line = 0;
    for (std::size_t at = 0, end; (end = save.find('\n', at)) != std::string::npos; at = end + 1, ++line)
        quiet += (line == 3 || line == 4 ? std::string("20") : save.substr(at, end - at)) + "\n";
    folder.writeSaveFile(quiet);
    playFreePlay(player, script, 4, 60);
    const std::string replay = folder.path() + "/watched.qrp";
    fs::copy_file(lastReplay(), replay);

    TearDown();
    ASSERT_EQ(loadReplayToPlay(replay, true), "");
    headless::Script watch;
    // The volume the mixer plays at, frame by frame of the game, from the frame VOL+ goes down.
    std::vector<int> heard;
    int gameFrames = 0;
    watch.onFrame = [&](int) {
        if (!gameInPlay() && heard.empty()) return;
        if (++gameFrames < 20) return;
        heard.push_back(Mix_VolumeMusic(-1));
        switch (heard.size()) {
            case 1: headless::sendPress(Buttons::VolUp); break;
            case 7: headless::sendRelease(Buttons::VolUp); break;
            case 11: headless::sendPress(Buttons::VolDown); break;
            case 15: headless::sendRelease(Buttons::VolDown); break;
        }
    };
    watch.stopAfter(20000);
    const headless::Result result = runGame(watch);
    EXPECT_EQ(result.ending, headless::Ending::LeftProgram);
    EXPECT_TRUE(playbackVerified()) << "the game played its recording to its end";
    ASSERT_GT(heard.size(), 30u);
    // Six frames of VOL+, three up each; four of VOL-, three down each; then no more.
    const std::vector<int> expected = {20, 23, 26, 29, 32, 35, 38, 38, 38, 38, 38, 35, 32, 29, 26, 26};
    EXPECT_EQ(std::vector<int>(heard.begin(), heard.begin() + 16), expected);
    EXPECT_EQ(*std::min_element(heard.begin() + 15, heard.end()), 26);
    EXPECT_EQ(*std::max_element(heard.begin() + 15, heard.end()), 26);
}

// A watcher of a replay played to its end is told what --verify would say, with its exit
// status; one who stops it early is told nothing.
TEST_F(Replays, AWatchedReplayEndsWithTheVerdictOfVerify) {
    const std::string good = playFreePlay(player, script, 3);
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* name;
        std::string replay;
        int stopAtFrame;  // the watcher presses B there; 0: never
        int status;
        const char* out;
        const char* err;
    };
    const std::string corpus = readFile(std::string(QUOPZ_REPLAY_CORPUS) + "/fixed-timer.qrp");
    const Case cases[] = {
        {"as recorded", good, 0, 0, "verified: FreePlay, 3 shots, ", ""},
        {"a game of the corpus", corpus, 0, 0, "verified: FixedTimer, 30 shots, score -63, 1m 02s\n", ""},
        {"the corpus game's end changed", endFigureChanged(corpus, "counters"), 0, 1, "",
         "the counters differ at the end"},
        {"its end changed", endFigureChanged(good, "scores"), 0, 1, "", "went apart at frame "},
        {"a shot changed", replaced(good, " +A\n", " +L\n"), 0, 1, "", "went apart at frame "},
        {"stopped by the watcher", good, 40, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        const std::string file = folder.path() + "/watched.qrp";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.replay;
        ASSERT_EQ(loadReplayToPlay(file, true), "");
        headless::Script watch;
        int frames = 0;
        watch.onFrame = [&](int) {
            if (++frames == c.stopAtFrame) headless::sendPress(Buttons::B);
        };
        watch.stopAfter(20000);
        EXPECT_EQ(runGame(watch).ending, headless::Ending::LeftProgram);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = reportVerification(file);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        if (*c.out) EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
        else EXPECT_EQ(out, "");
        if (*c.err) EXPECT_NE(err.find(c.err), std::string::npos) << err;
        else EXPECT_EQ(err, "");
        EXPECT_FALSE(saveFileHeld()) << "the player's save is theirs again";
    }
}

// What the executable does with the replay's path itself: never waits on a FIFO nobody
// writes to, gives --replay's verdict as its status, and checks --record's file before the
// game opens its window.
TEST_F(Replays, TheCommandLineRefusesWhatItCannotReadOrWriteAtOnce) {
    // A game of no frames: played back, it goes apart at its first frame.
    buildGameMenus();
    beginGameReplay(ReplayGame::FreePlay);
    endGameReplay();
    ASSERT_TRUE(fs::exists(lastReplay()));
    const std::string fifo = folder.path() + "/fifo.qrp", missing = folder.path() + "/no/such/folder/x.qrp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // A writer that never writes: an open for reading that waited would wait for ever.
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"--verify", fifo}, 2, "not a regular file"},
        {{"--replay", fifo}, 2, "not a regular file"},
        {{"--verify", folder.path()}, 2, "not a regular file"},
        {{"--replay", lastReplay()}, 1, "last.qrp: went apart at frame 0"},
        {{"--record", folder.path()}, 2, "cannot record to " + folder.path() + ": it is a folder"},
        {{"--record", missing}, 2, "cannot record to " + missing + ": its folder does not exist"},
        {{"--record", fifo}, 2, "not a regular file"},
    };
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e) environment.push_back(*e);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const Outcome o = runExecutable(QUOPZ_EXECUTABLE, c.args, environment, folder.path(), 60);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
    close(writer);
    EXPECT_FALSE(fs::exists(folder.path() + "/no"));
}

// Where the file --record named fails when the game is written (it was fine at the start),
// the player is told, and the game goes to replays/last.qrp rather than nowhere. A read-only
// file system is one such place (the tests may run as root, whom permissions do not stop).
TEST_F(Replays, ARecordingThatCannotBeWrittenWhereAskedGoesToTheLastReplay) {
    const std::string asked = folder.path() + "/asked.qrp";
    {
        InjectedFault fault(Call::Open, 1, EROFS);
        EXPECT_EQ(whyNotReplaceable(asked.c_str()), "Read-only file system");
    }
    EXPECT_EQ(whyNotReplaceable(asked.c_str()), "");
    EXPECT_FALSE(fs::exists(asked)) << "the check leaves nothing behind";
    EXPECT_EQ(namesIn(folder.path()).count("asked.qrp"), 0u);

    buildGameMenus();
    recordNextGameTo(asked);
    testing::internal::CaptureStderr();
    {
        InjectedFault fault(Call::Rename, 1, EROFS);
        beginGameReplay(ReplayGame::NoMiss);
        endGameReplay();
        EXPECT_TRUE(InjectedFault::happened());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "quopz: the replay could not be written to " + asked + "; it goes to replays/last.qrp\n");
    EXPECT_FALSE(fs::exists(asked));
    const std::string kept = readFile(lastReplay());
    Replay replay;
    ASSERT_EQ(readReplayText(kept.data(), kept.size(), replay), "");
    EXPECT_EQ(replay.game, ReplayGame::NoMiss);
}

// A write of a replay killed between its temporary file and the rename leaves the temporary
// file: the next start clears away those of processes that are gone, and puts in place the
// one that holds a record's whole game where the record has no replay.
TEST_F(Replays, TheNextStartClearsTemporaryReplaysOfWritesThatNeverFinished) {
    const std::string save = folder.readSaveFile();
    folder.writeSaveFile("-1000" + save.substr(save.find('\n')));
    const std::string game = playFreePlay(player, script, 4);
    const std::string overall = recordReplayPath(0);  // raised by the game
    ASSERT_EQ(readFile(overall), game);
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string dead = "." + std::to_string(gone) + ".", alive = "." + std::to_string(getppid()) + ".";
    fs::rename(overall, overall + dead + "5.new");
    std::ofstream(recordReplayPath(2) + dead + "1.new") << game;  // a record still at 0
    std::ofstream("replays/last.qrp" + dead + "3.new") << game;
    std::ofstream(recordReplayPath(3) + alive + "4.new") << game;  // another copy, still writing
    std::ofstream(recordReplayPath(4) + dead + "2.new") << game.substr(0, game.size() / 2);
    std::ofstream("replays/notes.qrp" + dead + "6.new") << "the player's own\n";

    TearDown();
    player = Player{};
    script = headless::Script{};
    player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
    player.attach(script);
    script.stopAfter(3000);
    runGame(script);
    ASSERT_TRUE(player.done());
    EXPECT_EQ(readFile(overall), game);
    const std::set<std::string> expected = {"last.qrp", "overall-high-score.qrp", "no-miss.qrp" + alive + "4.new",
                                            "notes.qrp" + dead + "6.new"};
    std::set<std::string> left = namesIn("replays");
    for (int r = 0; r < RecordCount; ++r)
        if (r != 0 && fs::exists(recordReplayPath(r))) left.erase(fs::path(recordReplayPath(r)).filename().string());
    EXPECT_EQ(left, expected);
}

TEST(ReplayVerdict, TheLineNamesTheGameItsShotsItsScoresAndItsLength) {
    // Recorded games of the corpus: a game past a minute, three players' scores, a level.
    const struct {
        const char* replay;
        const char* line;
    } cases[] = {
        {"fixed-timer", "verified: FixedTimer, 30 shots, score -63, 1m 02s\n"},
        {"multi-player-of-three", "verified: MultiPlayer, 20 shots, scores -22 -25 -11, 0m 23s\n"},
        {"level-17-won", "verified: Level 17, 18 shots, score 149, 0m 29s\n"},
        {"tutorial-every-message", "verified: Tutorial, 3 shots, score 2, 0m 12s\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replay);
        const Outcome o = runQuopz({"--verify", std::string(QUOPZ_REPLAY_CORPUS) + "/" + c.replay + ".qrp"});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, c.line);
    }
}

}  // namespace
