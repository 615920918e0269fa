#include "app/startup.h"

#include "app/assets.h"
#include "audio/audio.h"
#include "board/board.h"
#include "board/board_view.h"
#include "gfx/draw.h"
#include "gfx/intro.h"
#include "gfx/prompts.h"
#include "gfx/starfield.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/game_clock.h"
#include "modes/replays.h"
#include "platform/platform.h"
#include "save/save_file.h"

#include <SDL_gfxPrimitives.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

// Shown under the Logo on the splash (and by the intro's first fade).
constexpr const char* NoticeLines[6] = {
    "Line them up, blow them up!",
    "Free software built with SDL 1.2,",
    "SDL_image, SDL_ttf, SDL_mixer, SDL_gfx",
    "and the DejaVu Sans Condensed font.",
    "Controls and licences are in the README.",
    "Have fun!",
};

// Where the text starts when there is no Logo to measure.
constexpr int LogoHeightWithoutLogo = 64;

int logoHeight() { return pictures.logo ? pictures.logo->h : LogoHeightWithoutLogo; }

// A line of the failure screen; without the font, SDL_gfx's built-in 8 x 8 face still
// tells the player what went wrong.
void failureLine(const char* text, int y) {
    if (fontSet.body) {
        drawBodyTextCentred(screen, text, y, 255, 255, 255);
    } else {
        const int w = 8 * int(std::strlen(text));
        stringRGBA(screen, Sint16((platform::ScreenWidth - w) / 2), Sint16(y + 4), text, 255, 255, 255, 255);
    }
}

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

    buildMenus();
    if (!readSaveFile()) showLoadFailure();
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

void drawSplash() {
    fillScreen(SDL_MapRGB(screen->format, 0, 0, 0));
    drawPicture(pictures.logo, 103, 0);
    const int h = logoHeight();
    for (int i = 0; i < 6; ++i) drawBodyTextCentred(screen, NoticeLines[i], h + 20 * i, 255, 255, 255);
    drawBodyText(screen, "Loading...", 130, h + 140, 255, 255, 255);
}

void runProgram() {
    std::srand(unsigned(platform::wallClock()));
    try {
        startUp();
        if (replayToPlay()) {
            playLoadedReplay();
        } else {
            playIntro();  // starts the music and opens on the MainMenu
            runMenuLoop();
        }
    } catch (const std::exception& e) {
        std::printf("Standard exception: %s\n", e.what());
        std::fflush(stdout);
    }
    leaveProgram();
}

void showLoadFailure() {
    fillScreen(SDL_MapRGB(screen->format, 0, 0, 0));
    drawPicture(pictures.logo, 103, 0);
    const int h = logoHeight();
    failureLine("Missing or Corrupted files!", h);
    failureLine("Quopz failed to load.", h + 20);
    failureLine("Reinstall or rebuild it (see the README)", h + 60);
    failureLine("For a new copy", h + 80);
    failureLine("Press any button to exit", h + 140);
    platform::presentFrame();
    waitButton();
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
