// The splash and the failure screen.
#include "gfx/splash.h"

#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/prompts.h"
#include "platform/platform.h"

#include <SDL_gfxPrimitives.h>

#include <cstring>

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

}  // namespace

void drawSplash() {
    fillScreen(SDL_MapRGB(screen->format, 0, 0, 0));
    drawPicture(pictures.logo, 103, 0);
    const int h = logoHeight();
    for (int i = 0; i < 6; ++i) drawBodyTextCentred(screen, NoticeLines[i], h + 20 * i, 255, 255, 255);
    drawBodyText(screen, "Loading...", 130, h + 140, 255, 255, 255);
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
    platform::quit();
}
