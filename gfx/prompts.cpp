#include "gfx/prompts.h"

#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/screen_input.h"
#include "platform/buttons.h"
#include "platform/platform.h"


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
    outlineRect(screen, x + 1, 102, x + w - 1, 137, 255, 255, 255, 255);
    outlineRect(screen, x + 1, 120, x + w - 1, 137, 255, 255, 255, 255);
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

// What a wait has decided: a button number, or the answer of a question; -1 until then.
int decided = -1;
bool hasDecided() { return decided >= 0; }

// Waiting for a button: any button but the volume keys (which move the volume 3 a frame)
// ends it, a direction too; released directions clear the game's held flags.
const ScreenKeys waitKeys = {
    &heldDirections, false, 3, {}, [](int button) { decided = button; }, nullptr, hasDecided,
};

void answerYes() { decided = 1; }
void answerNo() { decided = 0; }
const ScreenKeys questionKeys = {
    &heldDirections,
    false,
    0,
    buttonTable({
        {Buttons::A, answerYes},
        {Buttons::B, answerYes},
        {Buttons::Click, answerYes},
        {Buttons::Start, answerNo},
        {Buttons::X, answerNo},
        {Buttons::Y, answerNo},
    }),
    nullptr,
    answerNo,
    hasDecided,
};

// Polls without drawing until the keys decide.
int waitFor(const ScreenKeys& keys) {
    decided = -1;
    while (!drainScreenEvents(keys)) {
        if (keys.volumeStep) stepVolume(200);
        platform::idleWait();
    }
    return decided;
}

}  // namespace

int waitButton() { return waitFor(waitKeys); }

int askYesNo(const char* message) {
    drawBox(message, "; < :Yes   > * :No");
    return waitFor(questionKeys);
}

int showOkBox(const char* message) {
    drawBox(message, "; < :OK");
    waitButton();
    return 1;
}
