// Records the replay corpus of tests/replays/: each game played through the real program,
// headless, by a scripted player, and its replays/last.qrp kept under the game's name.
// scripts/rerecord.sh runs it when a change of the rules is meant to change the games.
//
//   quopz_record_corpus OUT_FOLDER
#include "test_support.h"

#include "board/board.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/game_modes.h"
#include "modes/play_loop.h"
#include "modes/tutorial.h"
#include "platform/buttons.h"
#include "save/save_file.h"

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

void planLevel(Player& player, int level) {
    planGrid(player);
    planCursorTo(player, level);
    player.then([&player] { return player.idle(); }, [&player] { player.tap(Buttons::A); });
}

struct CorpusGame {
    const char* name;
    std::function<void(Player&)> plan;
    int steps;  // the script's length
};

void record(const std::string& out, const CorpusGame& game) {
    forgetAssets();
    GameFolder folder;
    folder.writeSaveFile(allLevelsOpen());
    Player player;
    headless::Script script;
    game.plan(player);
    player.attach(script);
    script.stopAfter(game.steps);
    runGame(script);
    forgetAssets();
    const std::string from = folder.path() + "/replays/last.qrp", to = out + "/" + game.name + ".qrp";
    std::error_code failed;
    if (!player.done() || !fs::copy_file(from, to, fs::copy_options::overwrite_existing, failed))
        std::fprintf(stderr, "%s: the player did not finish its game\n", game.name);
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
    // Levels played and lost or left to their end: each level's set-up, clock and tests.
    for (int level = 1; level <= LevelCount; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "level-%02d", level);
        record(out, {name, [level](Player& p) {
                         planLevel(p, level);
                         planShots(p, 25, level % 2 ? Buttons::Right : Buttons::Down, 3);
                         // A level without a limit of its own is left with a quit event.
                         p.then([] { return inGame() || !gameInPlay(); }, [] {
                             if (inGame()) headless::sendQuit();
                         });
                         planEnd(p);
                     }, 9000});
        if (!fs::exists(out + "/" + std::string(name) + ".qrp")) ++failed;
    }
    return failed ? 1 : 0;
}
