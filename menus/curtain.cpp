#include "menus/curtain.h"

#include "gfx/assets.h"
#include "gfx/draw.h"
#include "menus/menu_model.h"
#include "platform/platform.h"

namespace {

void drawHalves(int offset) {
    drawPicture(pictures.curtainHalves[0], offset, 0);
    drawPicture(pictures.curtainHalves[1], 160 - offset, 0);
}

}  // namespace

void closeCurtain() {
    // The halves only move inwards and are opaque, so each frame is complete without
    // restoring what lies beneath.
    for (int offset = -160; offset <= 0; offset += 20) {
        drawHalves(offset);
        finishFrame();
    }
    drawHalves(0);
}

void openCurtain() {
    selectedItem = 0;
    SDL_Surface* revealed = platform::toScreenFormat(screen);
    for (int offset = 0; offset >= -150; offset -= 15) {
        if (revealed) blitRegion(revealed, screen, 0, 0, 0, 0, platform::ScreenWidth, platform::ScreenHeight);
        drawHalves(offset);
        finishFrame();
    }
    if (revealed) SDL_FreeSurface(revealed);
}
