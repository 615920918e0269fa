#include "gfx/intro.h"

#include "audio/audio.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/screen_input.h"
#include "gfx/splash.h"
#include "gfx/starfield.h"
#include "platform/buttons.h"
#include "platform/platform.h"

#include <memory>

namespace {

struct PictureRelease {
    void operator()(SDL_Surface* picture) const { SDL_FreeSurface(picture); }
};
using OwnedPicture = std::unique_ptr<SDL_Surface, PictureRelease>;

// The intro's own state, alive while it runs.
struct Intro {
    TitlePlaces places;
    // "Press B" shows while this stays at 49 or below; it counts on to 65 and starts over.
    int blink = 0;
    bool skipped = false;     // a button sent the clearing veil straight to the curtain
    bool quitSeen = false;    // a quit event arrived during this frame of the clearing veil
    bool buttonSeen = false;  // the title screen has had its button (or a quit)
};
Intro intro;

constexpr int BlinkShownUpTo = 49;
constexpr int BlinkPeriodEnd = 65;

void fillBlack() { fillScreen(palette[0].dark); }

void veil(Uint32 colour, int strength) {
    blendRect(screen, 0, 0, platform::ScreenWidth, platform::ScreenHeight, colour, strength);
}

SDL_Surface* firstTitle() { return pictures.titleHalves[0]; }
SDL_Surface* secondTitle() { return pictures.titleHalves[1]; }

void drawTitlePictures() {
    drawPicture(firstTitle(), intro.places.x1, intro.places.y1);
    drawPicture(secondTitle(), intro.places.x2, intro.places.y2);
}

// The finished title: the second picture is the O between "QU" and "PZ".
void drawTitle() {
    const int x2 = intro.places.x2, y2 = intro.places.y2;
    drawPicture(secondTitle(), x2, y2);
    drawTitleText(screen, "QU", x2 - 55, y2 + 20, 255, 255, 255);
    drawTitleText(screen, "PZ", x2 + 100, y2 + 20, 255, 255, 255);
}

void drawPressB() { drawSmallText(screen, "Press B", 130, 210, 255, 255, 255); }

void drawCurtainHalves(int leftX, int rightX) {
    drawPicture(pictures.curtainHalves[0], leftX, 0);
    drawPicture(pictures.curtainHalves[1], rightX, 0);
}

// While the veil clears, START, SELECT, the face buttons and the stick click get on to the
// menu at once; the stick, the shoulder buttons and the volume keys are not an answer to
// "Press B" yet, and are dropped.
void skipToCurtain() { intro.skipped = true; }
const ScreenKeys clearingKeys = {
    &heldDirections,
    false,
    0,
    buttonTable({
        {Buttons::Start, skipToCurtain},
        {Buttons::Select, skipToCurtain},
        {Buttons::A, skipToCurtain},
        {Buttons::B, skipToCurtain},
        {Buttons::X, skipToCurtain},
        {Buttons::Y, skipToCurtain},
        {Buttons::Click, skipToCurtain},
    }),
    nullptr,
    [] { intro.quitSeen = true; },
    [] { return intro.skipped; },
};

// Once the title is clear, any button at all ends it, and so does a quit event.
const ScreenKeys titleKeys = {
    &heldDirections,
    false,
    0,
    {},
    [](int) { intro.buttonSeen = true; },
    [] { intro.buttonSeen = true; },
    nullptr,
};

void fadeSplashToOrange() {
    for (int s = 0; s <= 250; s += 10) {
        drawSplash();
        veil(palette.accent, s);
        finishFrame();
    }
}

void showPicture(SDL_Surface* picture) {
    for (int s = 255; s >= 5; s -= 10) {
        drawPictureFade(picture, palette.accent, s);
        finishFrame();
    }
    platform::delay(2000);
    for (int s = 0; s <= 250; s += 10) {
        drawPictureFade(picture, palette[0].dark, s);
        finishFrame();
    }
}

void assembleTitle() {
    for (int s = 255; s >= 5; s -= 10) {
        fillBlack();
        drawPicture(firstTitle(), intro.places.x1, intro.places.y1);
        veil(palette[0].dark, s);
        finishFrame();
    }
    for (TitleMotion motion : {TitleMotion::Drop, TitleMotion::Push, TitleMotion::Sink}) {
        while (moveTitle(intro.places, motion)) {
            fillBlack();
            drawTitlePictures();
            finishFrame();
        }
    }
    // A grey flash, while the first picture carries on down out of sight.
    for (int s = 0; s <= 250; s += 50) {
        fillBlack();
        if (intro.places.y1 <= 239) intro.places.y1 += 3;
        drawTitlePictures();
        veil(palette[0].bright, s);
        finishFrame();
    }
}

// The title with the stars, under a grey veil that clears in five frames. Returns true
// when a button skipped the rest of the title screen.
bool clearTitleVeil() {
    intro.skipped = false;
    for (int s = 250; s >= 50; s -= 50) {
        fillBlack();
        intro.quitSeen = false;
        if (drainScreenEvents(clearingKeys)) return true;
        if (intro.blink + 1 <= BlinkShownUpTo) drawPressB();
        stepStarfield();
        drawTitle();
        // A quit shows the title almost clear at once, then waits like the title screen.
        veil(palette[0].bright, intro.quitSeen ? 9 : s);
        finishFrame();
        intro.blink += 2;
        if (intro.blink > BlinkPeriodEnd) intro.blink = 0;
        if (intro.quitSeen) break;
    }
    return false;
}

void waitOnTitle() {
    intro.buttonSeen = false;
    do {
        fillBlack();
        drainScreenEvents(titleKeys);
        if (++intro.blink <= BlinkShownUpTo) drawPressB();
        else if (intro.blink > BlinkPeriodEnd) intro.blink = 0;
        stepStarfield();  // drawn after "Press B": the stars pass over it
        drawTitle();
        finishFrame();
    } while (!intro.buttonSeen);
}

// The curtain closes behind the title, which stays in front of it.
void closeBehindTitle() {
    for (int offset = -160; offset <= -20; offset += 20) {
        fillBlack();
        stepStarfield();
        drawCurtainHalves(offset, 160 - offset);
        drawTitle();
        finishFrame();
    }
}

// From now on every wipe shows the closed curtain with the title on it.
void bakeTitleIntoCurtain() {
    drawCurtainHalves(0, 160);
    drawTitle();
    SDL_Surface* left = pictures.curtainHalves[0];
    SDL_Surface* right = pictures.curtainHalves[1];
    if (left) blitRegion(screen, left, 0, 0, 0, 0, left->w, left->h);
    if (right) blitRegion(screen, right, 160, 0, 0, 0, right->w, right->h);
}

// Ten columns of each half are still showing in the last frame; the first frame of the
// screen behind covers them.
void openOn(void (*drawBehind)()) {
    for (int i = 0; i < 16; ++i) {
        drawBehind();
        drawCurtainHalves(-10 * i, 160 + 10 * i);
        finishFrame();
    }
}

int widthOf(const SDL_Surface* s) { return s ? s->w : 0; }
int heightOf(const SDL_Surface* s) { return s ? s->h : 0; }

}  // namespace

void drawPictureFade(SDL_Surface* picture, Uint32 veilColour, int strength) {
    fillBlack();
    drawPicture(picture, 0, 0);
    veil(veilColour, strength);
}

TitlePlaces startingTitlePlaces(int firstWidth, int firstHeight, int secondWidth, int secondHeight) {
    TitlePlaces p;
    p.x1 = (platform::ScreenWidth - firstWidth) / 2;
    p.y1 = (platform::ScreenHeight - firstHeight) / 2;
    p.x2 = (platform::ScreenWidth - secondWidth) / 2;
    p.y2 = -secondHeight;
    p.secondHeight = secondHeight;
    return p;
}

bool moveTitle(TitlePlaces& p, TitleMotion motion) {
    switch (motion) {
        case TitleMotion::Drop:
            if (p.y2 >= p.y1 - p.secondHeight) return false;
            p.y2 += 4;
            return true;
        case TitleMotion::Push:
            if (p.y2 >= (platform::ScreenHeight - p.secondHeight) / 2) return false;
            p.y1 += 4;
            p.y2 += 4;
            return true;
        case TitleMotion::Sink:
            if (p.y1 > 199) return false;
            p.y1 += 4;
            return true;
    }
    return false;
}

void playIntro(void (*drawFirstScreen)()) {
    platform::noteScreen(platform::Screen::Intro);
    // Not required: without it the picture's fades show only the fill and the veils.
    const OwnedPicture picture(loadPicture("data/29.png"));
    intro = Intro{};
    intro.places = startingTitlePlaces(widthOf(firstTitle()), heightOf(firstTitle()), widthOf(secondTitle()),
                                       heightOf(secondTitle()));

    fadeSplashToOrange();
    showPicture(picture.get());
    assembleTitle();
    playRandomTrack();
    intro.blink = 0;
    if (!clearTitleVeil()) waitOnTitle();
    closeBehindTitle();
    bakeTitleIntoCurtain();
    openOn(drawFirstScreen);
}
