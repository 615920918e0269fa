#include "gfx/prompts.h"

#include "app/assets.h"
#include "gfx/draw.h"
#include "modes/play_loop.h"
#include "platform/buttons.h"
#include "platform/platform.h"

#include <SDL_gfxPrimitives.h>

namespace {

// The shared look of the Yes/No and OK boxes: a darkened, white-framed band across the
// middle, the message on top and the key line right-aligned below it.
void drawBox(const char* message, const char* keyLine) {
    SDL_Surface* text = renderBodyText(message, 255, 255, 255);
    SDL_Surface* keys = renderBodyText(keyLine, 255, 255, 255);
    const int mw = text ? text->w : 0, kw = keys ? keys->w : 0;
    const int w = mw > kw ? mw + 6 : kw + 6;
    const int x = (platform::ScreenWidth - w) / 2;
    blendRect(screen, x, 101, x + w, 138, palette[0].dark, 150);
    rectangleRGBA(screen, Sint16(x + 1), 102, Sint16(x + w - 1), 137, 255, 255, 255, 255);
    rectangleRGBA(screen, Sint16(x + 1), 120, Sint16(x + w - 1), 137, 255, 255, 255, 255);
    if (text) {
        SDL_Rect at{Sint16(x + 3), 105, 0, 0};
        SDL_BlitSurface(text, nullptr, screen, &at);
        SDL_FreeSurface(text);
    }
    if (keys) {
        SDL_Rect at{Sint16(x + w - kw - 2), 122, 0, 0};
        SDL_BlitSurface(keys, nullptr, screen, &at);
        SDL_FreeSurface(keys);
    }
    platform::presentFrame();
}

bool isDirection(int button) { return button >= Buttons::Up && button <= Buttons::UpRight; }

}  // namespace

int waitButton() {
    for (;;) {
        SDL_Event e;
        while (platform::pollEvent(&e)) {
            if (e.type == SDL_JOYBUTTONDOWN) {
                const int b = e.jbutton.button;
                if (b == Buttons::VolUp) volumeDelta = 3;
                else if (b == Buttons::VolDown) volumeDelta = -3;
                else return b;
            } else if (e.type == SDL_JOYBUTTONUP) {
                const int b = e.jbutton.button;
                if (b == Buttons::VolUp || b == Buttons::VolDown) volumeDelta = 0;
                else if (isDirection(b)) releaseDirection(b);
            }
        }
        if (volumeDelta != 0) stepVolume(200);
        platform::idleWait();
    }
}

int askYesNo(const char* message) {
    drawBox(message, "; < :Yes   > * :No");
    for (;;) {
        SDL_Event e;
        while (platform::pollEvent(&e)) {
            if (e.type == SDL_JOYBUTTONDOWN) {
                switch (e.jbutton.button) {
                    case Buttons::A: case Buttons::B: case Buttons::Click: return 1;
                    case Buttons::Start: case Buttons::X: case Buttons::Y: return 0;
                    default: break;
                }
            } else if (e.type == SDL_JOYBUTTONUP && isDirection(e.jbutton.button)) {
                releaseDirection(e.jbutton.button);
            } else if (e.type == SDL_QUIT) {
                return 0;
            }
        }
        platform::idleWait();
    }
}

int showOkBox(const char* message) {
    drawBox(message, "; < :OK");
    waitButton();
    return 1;
}
