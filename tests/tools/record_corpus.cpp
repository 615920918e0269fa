// Records the replay corpus of tests/replays/: each game played through the real program,
// headless, by a scripted player, and its replays/last.qrp kept under the game's name.
// scripts/rerecord.sh runs it when a change of the rules is meant to change the games.
//
//   quopz_record_corpus OUT_FOLDER
#include "aiming_player.h"
#include "test_support.h"

#include "board/board.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/challenge.h"
#include "modes/challenge_levels.h"
#include "modes/game_modes.h"
#include "modes/play_loop.h"
#include "modes/tutorial.h"
#include "platform/buttons.h"
#include "save/save_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// The built-in settings, no records, every level open: any game can be chosen.
std::string allLevelsOpen() {
    std::string save = "0\n2\n1\n80\n80\n0\n0\n0\n0\n0\n0\n0\n0\n";
    for (int level = 1; level <= LevelCount; ++level) save += "1\n";
    return save;
}

bool waitingOnResults(const Player& player) { return player.idle() && !gameInPlay(); }
bool backOnAMenu(const Player& player) { return onMenu(MainMenu) || onGrid(player); }

// Fires `shots` shots, the shooter `steps` cells on between them, while the game lasts.
void planShots(Player& player, int shots, int button = Buttons::Right, int frames = 3) {
    auto ready = [] { return !gameInPlay() || (inGame() && playState.shotReady); };
    player.then(inGame, [] {});
    for (int i = 0; i < shots; ++i) {
        player.then(ready, [&player] {
            if (gameInPlay()) player.tap(Buttons::A);
        });
        player.then(ready, [&player, button, frames] {
            if (gameInPlay()) player.tap(button, frames);
        });
    }
}

// Until the results (or past them), then on to a menu, and a quit event leaves.
void planEnd(Player& player) {
    player.then([&player] { return waitingOnResults(player) || backOnAMenu(player); }, [&player] {
        if (!backOnAMenu(player)) player.tap(Buttons::B);
    });
    player.then([&player] { return backOnAMenu(player); }, [] { headless::sendQuit(); });
}

// Into level `level`, after saying no to its objective `declines` times: each time the level
// draws its seed and first quops, so the game played at last has other random numbers.
void planLevel(Player& player, int level, int declines = 0) {
    planGrid(player);
    planCursorTo(player, level);
    for (int i = 0; i < declines; ++i) {
        player.then([&player] { return player.idle(); }, [&player] { player.tap(Buttons::X); });
        player.then([&player] { return onGrid(player); }, [&player] { player.tap(Buttons::A); });
    }
    player.then([&player] { return player.idle(); }, [&player] { player.tap(Buttons::A); });
}

// The aiming player of tests/tools/aiming_player.h at the controls: before each shot it
// looks at the board, the quop in the shooter, the next quop and the side panel's figures,
// as a player does, chooses its aim, walks the shooter there and fires. It plays for the
// level in play: its goal, and the level's own target and kind of goal.
AimGoal levelGoal = {};
int levelTarget = 0;
LevelGoal levelGoalKind = LevelGoal::Score;

// The goal as it stands before this shot: what is left of a goal of many shots.
AimGoal goalNow() {
    AimGoal goal = levelGoal;
    const PlayState& p = playState;
    if (levelGoalKind == LevelGoal::Score) goal.target = std::max(1, levelTarget - p.scores[p.currentPlayer]);
    if (levelGoalKind == LevelGoal::Quops) goal.target = std::max(1, levelTarget - p.quopsExploded);
    return goal;
}

struct Aimer {
    int shotsLeft = 0;
    bool aiming = false;
    Aim aim;
    int held = -1;
    int firedShots = -1;  // the shot count when A went in, until the shot is taken

    void hold(Player& player, int key) {
        if (key == held) return;
        if (held >= 0) player.release(held);
        if (key >= 0) player.press(key);
        held = key;
    }

    void onStep(Player& player) {
        if (!inGame() || !playState.shotReady || shotsLeft <= 0) {
            hold(player, -1);
            return;
        }
        if (firedShots >= 0) {
            if (playState.shots == firedShots) return;
            firedShots = -1;
        }
        if (!aiming) {
            aim = chooseAim(board, playState.currentQuop.kind, playState.nextQuop.kind, playState.consecutiveMisses,
                            goalNow());
            aiming = true;
        }
        const int key = keyTowards(aim);
        hold(player, key);
        if (key >= 0) return;
        player.tap(Buttons::A, 1);
        firedShots = playState.shots;
        aiming = false;
        --shotsLeft;
    }
};

struct CorpusGame {
    const char* name;
    std::function<void(Player&)> plan;
    int steps;  // the script's length
};

Aimer aimer;

// Shots a level without a limit of its own is given, and how often a level is tried.
constexpr int MaxLevelShots = 400;
constexpr int LevelTries = 8;

// What the player aims for in a level.
AimGoal aimFor(const ChallengeLevel& l) {
    AimGoal goal;
    goal.missEnds = l.limit == LevelLimit::Miss;
    switch (l.goal) {
        case LevelGoal::Score: goal.kind = AimGoal::Points; break;  // what is left, shot by shot
        case LevelGoal::Quops: goal.kind = AimGoal::Quops; break;   // the same
        // Every kind, or time granted by the quops: as many quops as can be.
        case LevelGoal::EachKind:
        case LevelGoal::Survival: goal.kind = AimGoal::Quops; break;
        case LevelGoal::ShotScore: goal = {AimGoal::ShotPoints, l.target, goal.missEnds, 0}; break;
        case LevelGoal::GroupCount: goal = {AimGoal::Sets, l.target, goal.missEnds, 0}; break;
        // Room on the board first: a large set is built by pushing quops into gaps.
        case LevelGoal::SetSize: goal = {AimGoal::SetSize, l.target, goal.missEnds, 90}; break;
    }
    return goal;
}

void record(const std::string& out, const CorpusGame& game) {
    forgetAssets();
    GameFolder folder;
    folder.writeSaveFile(allLevelsOpen());
    Player player;
    headless::Script script;
    aimer = Aimer{};
    game.plan(player);
    player.attach(script, [&player](int, bool) { aimer.onStep(player); });
    script.stopAfter(game.steps);
    runGame(script);
    forgetAssets();
    const std::string from = folder.path() + "/replays/last.qrp", to = out + "/" + game.name + ".qrp";
    std::error_code failed;
    if (!player.done() || !fs::copy_file(from, to, fs::copy_options::overwrite_existing, failed))
        std::fprintf(stderr, "%s: the player did not finish its game (%d shots, %d left to fire)\n", game.name,
                     playState.shots, aimer.shotsLeft);
    else
        std::printf("%s\n", to.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quopz_record_corpus OUT_FOLDER\n");
        return 2;
    }
    const std::string out = fs::absolute(argv[1]).string();
    const CorpusGame games[] = {
        {"free-play-ended-by-quit", [](Player& p) {
             planStart(p, FreePlay);
             planShots(p, 12);
             p.then(inGame, [] { headless::sendQuit(); });
             planEnd(p);
         }, 6000},
        {"fixed-timer", [](Player& p) {
             planStart(p, FixedTimer);
             planShots(p, 30, Buttons::Down, 3);
             planEnd(p);
         }, 6000},
        {"relative-timer", [](Player& p) {
             planStart(p, RelativeTimer);
             planShots(p, 40, Buttons::Left, 5);
             planEnd(p);
         }, 12000},
        {"no-miss-to-its-miss", [](Player& p) {
             planStart(p, NoMiss);
             planShots(p, 60, Buttons::Right, 5);
             planEnd(p);
         }, 12000},
        {"multi-player-of-three", [](Player& p) {
             p.choose(MainMenu, 1);
             p.then([] { return onMenu(MultiPlayerMenu); }, [&p] { p.tap(Buttons::Right); });
             p.choose(MultiPlayerMenu, 2);
             p.then([&p] { return p.idle(); }, [&p] { p.tap(Buttons::A); });
             planShots(p, 20, Buttons::Down, 3);
             planEnd(p);
         }, 8000},
        {"free-play-quit-to-menu", [](Player& p) {
             planStart(p, FreePlay);
             planShots(p, 5);
             p.then(inGame, [&p] { p.tap(Buttons::Start); });
             p.then(inPause, [&p] { p.press(Buttons::Down); });
             p.then([] { return inPause() && selectedItem == 3; }, [&p] {
                 p.release(Buttons::Down);
                 p.tap(Buttons::A);
             });
             p.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });
         }, 6000},
        {"tutorial-every-message", [](Player& p) {
             p.choose(MainMenu, 0).choose(SinglePlayerMenu, 4);
             // A on every message (a shot now and then), until the tutorial hands back.
             for (int i = 0; i < 60; ++i) {
                 p.then([&p] { return (tutorialMessageNumber() > 0 && playState.shotReady) || onMenu(SinglePlayerMenu); },
                        [&p, i] {
                            if (!onMenu(SinglePlayerMenu)) p.tap(i % 7 == 3 ? Buttons::X : Buttons::A, 1);
                        });
                 p.then([] { return true; }, [] {});
                 p.then([] { return true; }, [] {});
             }
             // The tutorial hands back to the menu it was chosen from.
             p.then([] { return onMenu(SinglePlayerMenu); }, [] { headless::sendQuit(); });
         }, 20000},
    };
    int failed = 0;
    for (const CorpusGame& game : games) {
        record(out, game);
        if (!fs::exists(out + "/" + game.name + ".qrp")) ++failed;
    }
    // Every level played by the aiming player until it is won. A level lost is played again
    // from other random numbers, a bounded number of times; one never won fails the run.
    for (int level = 1; level <= LevelCount; ++level) {
        const ChallengeLevel& l = challengeTable[level - 1];
        levelGoal = aimFor(l);
        levelGoalKind = l.goal;
        levelTarget = l.target;
        const std::string played = out + "/level-played.qrp";
        int tries = 0;
        do {
            record(out, {"level-played", [level, tries](Player& p) {
                             planLevel(p, level, tries);
                             p.then(inGame, [] {
                                 aimer = Aimer{};
                                 aimer.shotsLeft = MaxLevelShots;
                             });
                             // A level without a limit of its own is left with a quit event.
                             p.then([] { return !gameInPlay() || aimer.shotsLeft == 0; }, [] {
                                 if (inGame()) headless::sendQuit();
                             });
                             planEnd(p);
                         }, 200000});
            ++tries;
        } while (levelState(level) != Completed && tries < LevelTries);
        const bool won = levelState(level) == Completed;
        char name[64];
        std::snprintf(name, sizeof name, "%s/level-%02d-%s.qrp", out.c_str(), level, won ? "won" : "lost");
        std::error_code ignored;
        if (fs::exists(played)) fs::rename(played, name, ignored);
        std::fprintf(stderr, "level %d: %s at try %d, %d shots\n", level, won ? "won" : "NOT WON", tries,
                     playState.shots);
        if (!won || !fs::exists(name)) ++failed;
    }
    levelGoal = AimGoal{};
    // A few levels lost the plain way, by shots that aim at nothing: one without a limit of
    // its own (left with a quit event), and one lost by each limit, the time, the shots and
    // a miss.
    const struct {
        int level, shots;
    } lost[] = {{3, 25}, {8, 25}, {9, 35}, {17, 25}, {21, 25}};
    for (const auto [level, shots] : lost) {
        char name[32];
        std::snprintf(name, sizeof name, "level-%02d-lost-aimless", level);
        record(out, {name, [level = level, shots = shots](Player& p) {
                         planLevel(p, level);
                         planShots(p, shots, level % 2 ? Buttons::Right : Buttons::Down, 3);
                         p.then([] { return inGame() || !gameInPlay(); }, [] {
                             if (inGame()) headless::sendQuit();
                         });
                         planEnd(p);
                     }, 9000});
        if (!fs::exists(out + "/" + std::string(name) + ".qrp")) ++failed;
    }
    return failed ? 1 : 0;
}
