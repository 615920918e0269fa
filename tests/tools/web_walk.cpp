// The desktop's side of the browser tests' pixel comparison: a player walks the real game,
// run headless, through the title, the main menu, a free game of a few fixed shots, its
// results, the level grid and a tutorial message. The walk is written out as the buttons
// it sent by step (walk.txt, which the check page of tests/web plays in the browser), and
// played again from that file alone here, to be sure the file is the whole walk; the frames
// it names are written as rows of RGB 565 (NAME.rgb565).
//
//   quopz_web_walk OUT_FOLDER
#include "test_support.h"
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

    // The walk as a file: the script's own events, then what the player sent.
    FILE* file = std::fopen((out + "/walk.txt").c_str(), "w");
    if (!file) {
        std::perror((out + "/walk.txt").c_str());
        return 1;
    }
    std::string save = seasonedSave();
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

    // The file alone plays the same walk.
    std::map<int, headless::SurfacePtr> replayed;
    auto keepStep = [&](int step) {
        if (captures.count(step)) replayed[step] = copyOfScreen();
    };
    again.onFrame = keepStep;
    again.onIdle = keepStep;
    again.stopAfter(walk.steps + 100);
    // As the page's fresh program starts (the walk left the repeat gate as it ended).
    folder.writeSaveFile(seasonedSave());
    repeatPhase = 0;
    const headless::Result replay = runGame(again);
    forgetAssets();
    if (replay.ending != headless::Ending::LeftProgram || replay.steps != walk.steps) {
        std::fprintf(stderr, "quopz_web_walk: the walk's file ends at step %d, the walk at %d\n", replay.steps,
                     walk.steps);
        return 1;
    }
    for (const auto& [step, name] : captures) {
        if (!replayed[step] || !sameFrame(replayed[step].get(), walked[step].get())) {
            std::fprintf(stderr, "quopz_web_walk: the walk's file shows another %s\n", name.c_str());
            return 1;
        }
        if (!writeFrame(replayed[step].get(), out + "/" + name + ".rgb565")) {
            std::fprintf(stderr, "quopz_web_walk: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    std::printf("quopz_web_walk: %zu frames of a walk of %d steps in %s\n", captures.size(), walk.steps, out.c_str());
    return 0;
}
