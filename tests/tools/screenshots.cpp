// The README's screenshots, taken from the real game run headless: a player walks to each
// screen and the frame is saved as a BMP (scripts/screenshots.sh turns them into the PNGs in
// docs/, twice the size).
//
//   quopz_screenshots OUT_FOLDER
#include "test_support.h"
#include "tools/walk_steps.h"

#include "board/board.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/challenge.h"
#include "modes/play_loop.h"
#include "modes/tutorial.h"
#include "platform/buttons.h"
#include "save/save_file.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace {

// Set by main before the walk starts; keep reads it from here, so steps that capture nothing can
// still save a frame.
std::string out;

// Called from inside a step, so the picture is the screen at the moment that step's condition came
// true. A failed copy or write is reported and the walk goes on.
void keep(const char* name) {
    headless::SurfacePtr frame = copyOfScreen();
    const std::string path = out + "/" + name + ".bmp";
    if (!frame || SDL_SaveBMP(frame.get(), path.c_str()) != 0) std::fprintf(stderr, "could not save %s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quopz_screenshots OUT_FOLDER\n");
        return 2;
    }
    out = argv[1];
    forgetAssets();
    GameFolder folder;
    folder.writeSaveFile(seasonedSave());
    Player player;
    headless::Script script;

    // The splash, then the title with "Press B" shown.
    player.then([] { return true; }, [] { keep("splash"); });
    // The wait inside after is one counter shared by every step, back at zero each time it comes
    // true, so each step starts a fresh count.
    player.then([] { return after(titleStep() + 20); }, [&] {
        keep("title");
        player.tap(Buttons::B);
    });
    player.then([] { return onMenu(MainMenu) && after(15); }, [] { keep("menu"); });
    // A shot into free play.
    planStart(player, FreePlay);
    // The screen test stands before after, so the count only grows while the game is on: the tap
    // goes out on the 20th check that finds it so.
    player.then([] { return inGame() && after(20); }, [&] { player.tap(Buttons::Right); });
    player.then([] { return inGame() && after(10); }, [&] { player.tap(Buttons::Right); });
    player.then([] { return inGame() && after(10); }, [&] { player.tap(Buttons::Right); });
    player.then([] { return inGame() && after(10); }, [&] { player.tap(Buttons::A); });
    player.then([] { return inGame() && after(8); }, [&] { player.tap(Buttons::Start); });
    player.then([] { return inPause() && after(10); }, [&] {
        keep("pause");
        player.tap(Buttons::Start);
    });
    // A quit sent during a game leads to its results, which the next step saves; the one sent from
    // the main menu at the end leaves the program.
    player.then([] { return inGame() && after(10); }, [] { headless::sendQuit(); });
    player.then([&] { return player.idle(); }, [&] {
        keep("results");
        player.tap(Buttons::B);
    });
    // The high scores.
    player.choose(MainMenu, 2);
    player.then([] { return after(30); }, [&] {
        keep("highscores");
        player.tap(Buttons::B);
    });
    // The level grid, the cursor on level 8.
    planGrid(player);
    // Down is held until the cursor reads level 6, then Right until it reads 8, so the walk
    // follows the cursor and not a number of steps.
    player.then([&] { return onGrid(player) && after(15); }, [&] { player.press(Buttons::Down); });
    player.then([] { return gridCursorLevel() == 6; }, [&] {
        player.release(Buttons::Down);
        player.press(Buttons::Right);
    });
    player.then([] { return gridCursorLevel() == 8; }, [&] { player.release(Buttons::Right); });
    player.then([] { return after(6); }, [&] {
        keep("grid");
        player.tap(Buttons::Y);
    });
    // A tutorial message.
    player.choose(SinglePlayerMenu, 4);
    player.then([] { return tutorialMessageNumber() > 0 && !menuShowing() && after(30); }, [&] { player.tap(Buttons::A); });
    player.then([] { return tutorialMessageNumber() == 2 && after(20); }, [&] {
        keep("tutorial");
        player.tap(Buttons::Start);
    });
    // START on message 2 has already skipped topic 0, so topics 1 to 3 remain. The topic is
    // captured by value because the conditions run after this loop has ended.
    for (int topic = 1; topic < 4; ++topic)
        player.then([topic] { return tutorialTopic == topic && tutorialMessageNumber() > 0 && after(20); },
                    [&] { player.tap(Buttons::Start); });
    player.then([] { return onMenu(MainMenu); }, [] { headless::sendQuit(); });

    player.attach(script, {}, false);
    // A step whose condition never comes true would otherwise keep the run going; stopped here, it
    // fails the check below.
    script.stopAfter(20000);
    const headless::Result r = runGame(script);
    forgetAssets();
    if (!player.done() || r.ending != headless::Ending::LeftProgram) {
        std::fprintf(stderr, "quopz_screenshots: the walk did not finish (%d steps)\n", r.steps);
        return 1;
    }
    return 0;
}
