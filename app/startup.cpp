#include "app/startup.h"

#include "app/replay_playback.h"
#include "audio/audio.h"
#include "board/board.h"
#include "board/game_clock.h"
#include "gfx/assets.h"
#include "gfx/intro.h"
#include "gfx/splash.h"
#include "gfx/starfield.h"
#include "menus/menu_loop.h"
#include "menus/menu_table.h"
#include "menus/options.h"
#include "modes/challenge.h"
#include "modes/game.h"
#include "modes/game_recorder.h"
#include "modes/high_scores.h"
#include "modes/play_loop.h"
#include "modes/tutorial.h"
#include "platform/platform.h"
#include "save/save_file.h"

#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// The screens the menus' entries start, each named by the entry it stands behind.
constexpr MenuScreens gameScreens = [] {
    MenuScreens s;
    s.highScores = showHighScores;
    s.levelGrid = showLevelGrid;
    s.noMiss = playMode<NoMiss>;
    s.freePlay = playMode<FreePlay>;
    s.tutorial = runTutorial;
    s.fixedTimer = playMode<FixedTimer>;
    s.relativeTimer = playMode<RelativeTimer>;
    s.multiPlayer = playMode<MultiPlayer>;
    s.returnToGame = returnToGame;
    s.resetGame = resetGame;
    s.quitToMenu = quitToMenu;
    // A game's replay goes on through the wipe back to the menus, and ends once they show.
    s.handedBack = endGameReplay;
    return s;
}();

void startUp() {
    platform::initSystem();
    platform::setLeaveHandler(leaveProgram);
    screen = platform::openScreen();
    platform::openJoystick();
    TTF_Init();
    if (!openFonts()) showLoadFailure();
    if (!loadLogo()) showLoadFailure();
    SDL_ShowCursor(0);
    drawSplash();
    platform::presentFrame();

    buildGameMenus();
    if (!readSaveFile()) showLoadFailure();
    showSettingsInOptions();
    mapPalette();
    openAudio();
    loadAudio();
    if (!loadPictureSet()) showLoadFailure();
    platform::initFrameClock();
    setStarView(MenuStarView);
    starfield.count = 0;
    addStars(std::rand() % 300 + 100);
    playState.objectiveText = "                   ";
    if (!loadExplosionFrames()) showLoadFailure();

    installMode(FreePlay);
    newGameReset();
    countBoard();
    playState.currentQuop.kind = std::rand() % 6 + 1;
    drawNextQuop();

    platform::delay(3000);
    setStarView(MenuStarView);
    // A stale file of that name is left by older builds; one file needs no shell.
    std::remove("music.raw");
}

}  // namespace

void buildGameMenus() { buildMenus(gameScreens); }

void runProgram() {
    std::srand(unsigned(platform::wallClock()));
    try {
        startUp();
        if (replayToPlay()) {
            playLoadedReplay();
        } else {
            tidyReplayFolder();
            // The intro starts the music and opens on the menus; "Quit", back on the
            // MainMenu or the console's quit end the program.
            runMenusFromStart(playIntro);
        }
    } catch (const std::exception& e) {
        std::printf("Standard exception: %s\n", e.what());
        std::fflush(stdout);
    }
    leaveProgram();
}

void leaveProgram() {
    // A game in progress ends with the program: its replay ends here.
    endGameReplay();
    stopSecondTimer();
    // The mixer goes before SDL itself: its music and chunks belong to the open device.
    closeAudio();
    platform::closeScreen();
    SDL_Quit();
    platform::exitToLauncher();
}
