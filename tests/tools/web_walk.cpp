// The desktop's side of the browser tests' pixel comparison: a player walks the real game,
// run headless, through the title, the main menu, a free game of a few fixed shots, its
// results, the level grid and a tutorial message. The walk is written out as the buttons
// it sent by step (walk.txt, which the check page of tests/web plays in the browser), and
// played again from that file alone here, to be sure the file is the whole walk; the frames
// it names are written as rows of RGB 565 (NAME.rgb565).
// A second walk, keep.txt, is a new player's progress for the two-tab test: Quop Speed 3,
// then challenge level 1 won by the corpus's aiming player (levels 2 and 6 open, records
// set, their replays written), the results (its frame "won"), and leaving.
//
//   quopz_web_walk OUT_FOLDER
#include "test_support.h"
#include "tools/aiming_player.h"
#include "tools/walk_steps.h"

#include "board/board.h"
#include "menus/menu_model.h"
#include "modes/challenge.h"
#include "modes/tutorial.h"
#include "gfx/screen_input.h"
#include "platform/buttons.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<int, std::string> captures;  // step -> name
std::map<int, headless::SurfacePtr> walked;

void keep(const Player& player, const char* name) {
    captures[player.step()] = name;
    walked[player.step()] = copyOfScreen();
}

bool writeFrame(SDL_Surface* frame, const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    bool ok = true;
    for (int y = 0; y < frame->h; ++y)
        ok = ok && std::fwrite(static_cast<Uint8*>(frame->pixels) + y * frame->pitch, 2, frame->w, out) == size_t(frame->w);
    return std::fclose(out) == 0 && ok;
}

bool sameFrame(SDL_Surface* a, SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch, static_cast<Uint8*>(b->pixels) + y * b->pitch,
                        size_t(a->w) * 2) != 0)
            return false;
    return true;
}

// The walk as a file (the script's own events, then what the player sent), played again from
// that file alone, as the page's fresh program plays it: it must end as the walk did and show
// the same named frames, which are written out.
int writeWalk(const std::string& out, const char* fileName, const std::string& firstSave, GameFolder& folder,
              const headless::Script& script, const headless::Result& walk) {
    FILE* file = std::fopen((out + "/" + fileName).c_str(), "w");
    if (!file) {
        std::perror((out + "/" + fileName).c_str());
        return 1;
    }
    std::string save = firstSave;
    for (char& c : save)
        if (c == '\n') c = ' ';
    std::fprintf(file, "save %s\n", save.c_str());
    headless::Script again;
    auto event = [&](int step, const SDL_Event& e) {
        std::fprintf(file, "event %d %d %d\n", step, int(e.type), int(e.jbutton.button));
        again.events.emplace(step, e);
    };
    for (const auto& [step, e] : script.events) event(step, e);
    for (const auto& [step, e] : walk.sent) event(step, e);
    for (const auto& [step, name] : captures) std::fprintf(file, "capture %d %s\n", step, name.c_str());
    std::fprintf(file, "end %d\n", walk.steps);
    std::fclose(file);

    std::map<int, headless::SurfacePtr> replayed;
    auto keepStep = [&](int step) {
        if (captures.count(step)) replayed[step] = copyOfScreen();
    };
    again.onFrame = keepStep;
    again.onIdle = keepStep;
    again.stopAfter(walk.steps + 100);
    // As the page's fresh program starts (the walk left the repeat gate as it ended).
    folder.writeSaveFile(firstSave);
    repeatPhase = 0;
    const headless::Result replay = runGame(again);
    forgetAssets();
    if (replay.ending != headless::Ending::LeftProgram || replay.steps != walk.steps) {
        std::fprintf(stderr, "quopz_web_walk: %s ends at step %d, the walk at %d\n", fileName, replay.steps,
                     walk.steps);
        return 1;
    }
    for (const auto& [step, name] : captures) {
        if (!replayed[step] || !sameFrame(replayed[step].get(), walked[step].get())) {
            std::fprintf(stderr, "quopz_web_walk: %s shows another %s\n", fileName, name.c_str());
            return 1;
        }
        if (!writeFrame(replayed[step].get(), out + "/" + name + ".rgb565")) {
            std::fprintf(stderr, "quopz_web_walk: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}

// The save file a new player starts with (assets/savefile.py): the built-in settings, no
// records, level 1 open.
std::string firstSave() {
    std::string save = "0\n4\n1\n96\n96\n0\n0\n0\n0\n0\n0\n0\n0\n1\n";
    for (int level = 2; level <= 25; ++level) save += "0\n";
    return save;
}

// The corpus's aiming player on level 1, "Explode 75 Quopz": before each shot it chooses its
// aim for the quops still to explode, walks the shooter there and fires.
struct Aimer {
    bool on = false;
    bool aiming = false;
    Aim aim;
    int held = -1;
    int firedShots = -1;  // the shot count when A went in, until the shot is taken
    int fired = 0;        // shots fired in all

    void hold(Player& player, int key) {
        if (key == held) return;
        if (held >= 0) player.release(held);
        if (key >= 0) player.press(key);
        held = key;
    }

    void onStep(Player& player) {
        if (!on || !inGame() || !playState.shotReady) {
            hold(player, -1);
            return;
        }
        if (firedShots >= 0) {
            if (playState.shots == firedShots) return;
            firedShots = -1;
        }
        if (!aiming) {
            AimGoal goal;
            goal.kind = AimGoal::Quops;
            goal.target = std::max(1, 75 - playState.quopsExploded);
            aim = chooseAim(board, playState.currentQuop.kind, playState.nextQuop.kind, playState.consecutiveMisses,
                            goal);
            aiming = true;
        }
        const int key = keyTowards(aim);
        hold(player, key);
        if (key >= 0) return;
        player.tap(Buttons::A, 1);
        firedShots = playState.shots;
        aiming = false;
        ++fired;
    }
};

// The second walk (keep.txt): a new player sets Quop Speed 3 and wins level 1.
int keepWalk(const std::string& out) {
    captures.clear();
    walked.clear();
    forgetAssets();
    GameFolder folder;
    folder.writeSaveFile(firstSave());
    repeatPhase = 0;  // as a fresh program has it (the first walk left it as it ended)
    Player player;
    headless::Script script;
    Aimer aimer;
    player.then([] { return after(titleStep() + 20); }, [&] { player.tap(Buttons::B); });
    player.choose(MainMenu, 3);
    // Quop Speed from 2 to 3 (8 pixels a frame), stored at once; back to the MainMenu.
    player.then([] { return onMenu(OptionsMenu) && after(10); }, [&] { player.tap(Buttons::Right); });
    player.then([] { return onMenu(OptionsMenu) && after(10); }, [&] { player.tap(Buttons::Y); });
    planGrid(player);
    planCursorTo(player, 1);
    player.then([&] { return player.idle(); }, [&] {
        player.tap(Buttons::A);  // yes to the objective
        aimer.on = true;
    });
    // The results hand back to the grid, which shows levels 1 won, 2 and 6 open (its frame "won").
    player.then([&] { return aimer.fired > 0 && onGrid(player) && after(30); }, [&] {
        aimer.on = false;
        keep(player, "won");
        player.tap(Buttons::Y);
    });
    player.then([] { return onMenu(SinglePlayerMenu) && after(30); }, [&] { player.tap(Buttons::Y);});
    player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });

    player.attach(script, [&](int, bool) { aimer.onStep(player); }, false);
    script.stopAfter(40000);
    const headless::Result walk = runGame(script);
    forgetAssets();
    const std::string save = folder.readSaveFile();
    if (!player.done() || walk.ending != headless::Ending::LeftProgram || save.find("\n8\n") != save.find('\n') ||
        levelState(1) != Completed) {
        std::fprintf(stderr, "quopz_web_walk: the keeping walk did not finish (%d steps, %d shots fired)\n", walk.steps,
                     aimer.fired);
        return 1;
    }
    if (writeWalk(out, "keep.txt", firstSave(), folder, script, walk) != 0) return 1;
    std::printf("quopz_web_walk: level 1 won in %d shots, a walk of %d steps\n", aimer.fired, walk.steps);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quopz_web_walk OUT_FOLDER\n");
        return 2;
    }
    // Named from where it was started: the walk runs in a folder of its own.
    char* absolute = realpath(argv[1], nullptr);
    if (!absolute) {
        std::perror(argv[1]);
        return 2;
    }
    const std::string out = absolute;
    std::free(absolute);
    forgetAssets();
    GameFolder folder;
    folder.writeSaveFile(seasonedSave());
    Player player;
    headless::Script script;

    player.then([] { return after(titleStep() + 20); }, [&] {
        keep(player, "title");
        player.tap(Buttons::B);
    });
    player.then([] { return onMenu(MainMenu) && after(15); }, [&] { keep(player, "menu"); });
    // Free play: four shots from three places on the board's edge.
    planStart(player, FreePlay);
    const int moves[] = {Buttons::Right, Buttons::Right, Buttons::Right, Buttons::A, Buttons::A, Buttons::Down,
                         Buttons::Down, Buttons::A, Buttons::Left, Buttons::A};
    for (int button : moves)
        player.then([button] { return inGame() && after(button == Buttons::A ? 12 : 8); }, [&player, button] { player.tap(button); });
    player.then([] { return inGame() && after(20); }, [&] { keep(player, "play"); });
    player.then([] { return inGame() && after(2); }, [] { headless::sendQuit(); });
    player.then([&] { return player.idle(); }, [&] {
        keep(player, "results");
        player.tap(Buttons::B);
    });
    // The level grid, the cursor on level 8.
    planGrid(player);
    player.then([&] { return onGrid(player) && after(15); }, [&] { player.press(Buttons::Down); });
    player.then([] { return gridCursorLevel() == 6; }, [&] {
        player.release(Buttons::Down);
        player.press(Buttons::Right);
    });
    player.then([] { return gridCursorLevel() == 8; }, [&] { player.release(Buttons::Right); });
    player.then([] { return after(6); }, [&] {
        keep(player, "grid");
        player.tap(Buttons::Y);
    });
    // A tutorial message.
    player.choose(SinglePlayerMenu, 4);
    player.then([] { return tutorialMessageNumber() > 0 && !menuShowing() && after(30); }, [&] { player.tap(Buttons::A); });
    player.then([] { return tutorialMessageNumber() == 2 && after(20); }, [&] {
        keep(player, "tutorial");
        player.tap(Buttons::Start);
    });
    for (int topic = 1; topic < 4; ++topic)
        player.then([topic] { return tutorialTopic == topic && tutorialMessageNumber() > 0 && after(20); },
                    [&] { player.tap(Buttons::Start); });
    player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });

    player.attach(script, {}, false);
    script.stopAfter(20000);
    const headless::Result walk = runGame(script);
    forgetAssets();
    if (!player.done() || walk.ending != headless::Ending::LeftProgram) {
        std::fprintf(stderr, "quopz_web_walk: the walk did not finish (%d steps, %zu frames kept)\n", walk.steps,
                     captures.size());
        return 1;
    }

    if (writeWalk(out, "walk.txt", seasonedSave(), folder, script, walk) != 0) return 1;
    std::printf("quopz_web_walk: %zu frames of a walk of %d steps in %s\n", captures.size(), walk.steps, out.c_str());
    return keepWalk(out);
}
