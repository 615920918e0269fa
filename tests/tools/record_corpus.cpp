// Records the replay corpus of tests/replays/: each game played through the real program,
// headless, by a scripted player, and its replays/last.qrp kept under the game's name.
// scripts/rerecord.sh runs it when a change of the rules is meant to change the games.
//
//   quopz_record_corpus OUT_FOLDER
#include "test_support.h"

#include "board/board.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/challenge.h"
#include "modes/game_modes.h"
#include "modes/play_loop.h"
#include "modes/tutorial.h"
#include "platform/buttons.h"
#include "save/save_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <vector>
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

// A player who aims: before each shot it tries every place of the shooter on a copy of the
// board, by the rule of a shot (the fired quop takes the place of the first quop of the line,
// which pushes the line up to its first gap; groups of three or more through the line
// explode, 2n - 3 each, times their number), walks the shooter there and fires.
struct Aim {
    ShooterSide side = Top;
    int index = 1;
};

using Cells = std::array<std::array<int, 10>, 10>;  // [x][y]

struct ShotOutcome {
    int score = -1;     // -1: nothing explodes
    int largest = 0;    // the largest group exploded
    Cells after{};      // the board after the shot, the exploded groups gone
};

ShotOutcome shoot(const Cells& before, const Aim& aim, int kind) {
    ShotOutcome o;
    Cells& cells = o.after;
    cells = before;
    const int i = aim.index - 1;
    auto place = [&](int pos) -> std::pair<int, int> {
        switch (aim.side) {
            case Top: return {i, pos};
            case Bottom: return {i, 9 - pos};
            case Left: return {pos, i};
            default: return {9 - pos, i};
        }
    };
    auto at = [&](int pos) -> int& {
        const auto [x, y] = place(pos);
        return cells[x][y];
    };
    int hit = -1;
    for (int pos = 0; pos < 10 && hit < 0; ++pos)
        if (at(pos)) hit = pos;
    if (hit < 0) return o;
    int end = hit;
    while (end < 9 && at(end)) ++end;
    for (int pos = at(end) ? 9 : end; pos > hit; --pos) at(pos) = at(pos - 1);
    at(hit) = kind;
    bool seen[10][10] = {};
    int groups = 0, sum = 0;
    std::vector<std::pair<int, int>> exploded;
    for (int pos = 0; pos < 10; ++pos) {
        const auto [sx, sy] = place(pos);
        if (!cells[sx][sy] || seen[sx][sy]) continue;
        std::vector<std::pair<int, int>> group{{sx, sy}};
        seen[sx][sy] = true;
        for (size_t g = 0; g < group.size(); ++g) {
            const auto [x, y] = group[g];
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& d : steps) {
                const int nx = x + d[0], ny = y + d[1];
                if (nx < 0 || nx > 9 || ny < 0 || ny > 9 || seen[nx][ny] || cells[nx][ny] != cells[sx][sy]) continue;
                seen[nx][ny] = true;
                group.push_back({nx, ny});
            }
        }
        const int size = int(group.size());
        if (size < 3) continue;
        ++groups;
        sum += 2 * std::min(size, 10) - 3;
        o.largest = std::max(o.largest, size);
        exploded.insert(exploded.end(), group.begin(), group.end());
    }
    for (const auto& [x, y] : exploded) cells[x][y] = 0;
    if (groups) o.score = sum * groups;
    return o;
}

int setSizeTarget = 0;  // a set-size level's goal; 0 for the others

// The largest region of one kind on the board: what a set-size goal grows.
int largestRegion(const Cells& cells) {
    bool seen[10][10] = {};
    int largest = 0;
    for (int sx = 0; sx < 10; ++sx)
        for (int sy = 0; sy < 10; ++sy) {
            if (!cells[sx][sy] || seen[sx][sy]) continue;
            std::vector<std::pair<int, int>> region{{sx, sy}};
            seen[sx][sy] = true;
            for (size_t g = 0; g < region.size(); ++g) {
                const auto [x, y] = region[g];
                const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& d : steps) {
                    const int nx = x + d[0], ny = y + d[1];
                    if (nx < 0 || nx > 9 || ny < 0 || ny > 9 || seen[nx][ny] || cells[nx][ny] != cells[sx][sy]) continue;
                    seen[nx][ny] = true;
                    region.push_back({nx, ny});
                }
            }
            largest = std::max(largest, int(region.size()));
        }
    return largest;
}

// What a shot is worth to the level's goal. A set-size level has no limit, so misses cost
// nothing that matters: it grows one kind's region until a shot explodes it whole. The
// others want the score, and a miss is worst of all.
long long worth(const ShotOutcome& o) {
    if (setSizeTarget) {
        if (o.largest >= setSizeTarget) return 1000000;
        return largestRegion(o.after) * 10LL - (o.score >= 0 ? 5 : 0);
    }
    if (o.score < 0) return -1000;
    return o.score;
}

Aim bestAim() {
    Cells now{};
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) now[x][y] = board[x][y].kind;
    Aim best;
    long long bestValue = LLONG_MIN;
    for (int side = 0; side < 4; ++side)
        for (int index = 1; index <= 10; ++index) {
            const Aim aim{ShooterSide(side), index};
            const ShotOutcome first = shoot(now, aim, playState.currentQuop.kind);
            // And the best the next quop can do after it.
            long long next = -1000;
            for (int side2 = 0; side2 < 4; ++side2)
                for (int index2 = 1; index2 <= 10; ++index2)
                    next = std::max(next, worth(shoot(first.after, {ShooterSide(side2), index2},
                                                      playState.nextQuop.kind)));
            const long long value = 4 * worth(first) + 3 * next;
            if (value > bestValue) bestValue = value, best = aim;
        }
    return best;
}

// The key that brings the shooter nearer `aim`, or -1 when it is there.
int keyTowards(const Aim& aim) {
    const PlayState& p = playState;
    if (p.shooterSide == aim.side) {
        if (p.shooterIndex == aim.index) return -1;
        const bool further = p.shooterIndex < aim.index;
        if (aim.side == Top || aim.side == Bottom) return further ? Buttons::Right : Buttons::Left;
        return further ? Buttons::Down : Buttons::Up;
    }
    switch (aim.side) {
        case Top: return Buttons::Up;
        case Bottom: return Buttons::Down;
        case Left: return Buttons::Left;
        default: return Buttons::Right;
    }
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
            aim = bestAim();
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
    // Every level played by the aiming player to its end: won, or lost where it cannot win
    // in time; a level without a limit of its own that it cannot win is left with a quit event.
    // (It wins 21 of the 25; 21, 22, 24 and 25 are beyond it so far.)
    for (int level = 1; level <= LevelCount; ++level) {
        const std::string played = out + "/level-played.qrp";
        const ChallengeLevel& goal = challengeTable[level - 1];
        const int shots = goal.limit == LevelLimit::None ? 400 : 120;
        setSizeTarget = goal.goal == LevelGoal::SetSize ? goal.target : 0;
        record(out, {"level-played", [level, shots](Player& p) {
                         planLevel(p, level);
                         p.then(inGame, [shots] {
                             aimer = Aimer{};
                             aimer.shotsLeft = shots;
                         });
                         p.then([] { return !gameInPlay() || aimer.shotsLeft == 0; }, [] {
                             if (inGame()) headless::sendQuit();
                         });
                         planEnd(p);
                     }, 120000});
        char name[64];
        std::snprintf(name, sizeof name, "%s/level-%02d-%s.qrp", out.c_str(), level,
                      levelState(level) == Completed ? "won" : "lost");
        std::error_code ignored;
        if (fs::exists(played)) fs::rename(played, name, ignored);
        else ++failed;
    }
    setSizeTarget = 0;
    // A few levels lost the plain way: shots that aim at nothing.
    for (int level : {3, 8, 17}) {
        char name[32];
        std::snprintf(name, sizeof name, "level-%02d-lost-aimless", level);
        record(out, {name, [level](Player& p) {
                         planLevel(p, level);
                         planShots(p, 25, level % 2 ? Buttons::Right : Buttons::Down, 3);
                         p.then([] { return inGame() || !gameInPlay(); }, [] {
                             if (inGame()) headless::sendQuit();
                         });
                         planEnd(p);
                     }, 9000});
        if (!fs::exists(out + "/" + std::string(name) + ".qrp")) ++failed;
    }
    return failed ? 1 : 0;
}
