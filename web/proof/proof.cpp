// The web build's proof: the SDL 1.2 family compiled for the page draws into a 320 x 240
// RGB 565 surface as the game does, and the same program built for the desktop against
// Debian's libraries writes the same frames to files, to compare byte for byte.
//
//   desktop:  proof --dump DIR     writes DIR/frame-0.rgb565 and DIR/frame-57.rgb565
//   page:     proof_frame(n) draws frame n and returns the surface's bytes (see shell.js)
//
// In the page it runs a 30 fps loop: with ASYNCIFY (PROOF_ASYNCIFY) as the game's blocking
// screens do, drawing then sleeping in SDL_framerateDelay; without, handing each frame back
// to the browser (emscripten_set_main_loop). Buttons come from the page as console button
// numbers; A plays the shot sound and writes data/save.txt as the game writes its save file
// (a temporary file renamed into place).
#include <SDL.h>
#include <SDL_framerate.h>
#include <SDL_gfxPrimitives.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#define EMSCRIPTEN_KEEPALIVE
#endif

namespace {

SDL_Surface* screen = nullptr;
SDL_Surface* picture = nullptr;  // RGBA PNG, blitted with its alpha
SDL_Surface* sprite = nullptr;   // palette PNG with a colour key, converted to 565
SDL_Surface* photo = nullptr;    // RGB PNG, converted to 565
TTF_Font* fonts[4] = {};
const int fontSizes[4] = {12, 14, 18, 40};
FPSmanager frameClock;
int cursorX = 150, cursorY = 110;
int saves = 0;

void fail(const char* what) {
    std::fprintf(stderr, "proof: %s: %s\n", what, SDL_GetError());
    std::exit(1);
}

void text(int size, const char* s, int x, int y, SDL_Color colour) {
    SDL_Surface* t = TTF_RenderText_Blended(fonts[size], s, colour);
    if (!t) return;
    SDL_Rect at = {Sint16(x), Sint16(y), 0, 0};
    SDL_BlitSurface(t, nullptr, screen, &at);
    SDL_FreeSurface(t);
}

void drawFrame(int frame) {
    SDL_PixelFormat* f = screen->format;
    SDL_FillRect(screen, nullptr, SDL_MapRGB(f, 8, 12, 40));
    for (int i = 0; i < 8; ++i) {
        SDL_Rect r = {Sint16(4 + i * 39), 4, 35, 18};
        SDL_FillRect(screen, &r, SDL_MapRGB(f, Uint8(i * 36), Uint8(255 - i * 30), Uint8((i * 97) & 255)));
    }
    // Pictures: alpha-blended RGBA, colour-keyed palette, plain RGB.
    SDL_Rect at = {Sint16(10 + frame % 40), 30, 0, 0};
    SDL_BlitSurface(picture, nullptr, screen, &at);
    at = {200, 30, 0, 0};
    SDL_BlitSurface(photo, nullptr, screen, &at);
    at = {Sint16(cursorX), Sint16(cursorY), 0, 0};
    SDL_BlitSurface(sprite, nullptr, screen, &at);
    // A blit within the screen (565 to 565).
    SDL_Rect from = {4, 4, 120, 18};
    at = {196, 96, 0, 0};
    SDL_BlitSurface(screen, &from, screen, &at);
    // SDL_gfx outlines, opaque and blended.
    rectangleRGBA(screen, 5, 100, 120, 150, 255, 255, 255, 255);
    rectangleRGBA(screen, 12, 106, 140, 170, 255, 64, 32, 128);
    rectangleRGBA(screen, 180, 120, 300, 200, 40, 220, 90, 77);
    // Text in four sizes and colours, every printable character.
    text(0, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ", 2, 172, {255, 255, 255, 0});
    text(0, "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", 2, 186, {255, 220, 40, 0});
    text(1, "Quops: fire into a row!", 150, 140, {120, 200, 255, 0});
    text(2, "AVAWAY To ff fi", 2, 205, {255, 120, 120, 0});
    char line[64];
    std::snprintf(line, sizeof line, "frame %d  saves %d", frame, saves);
    text(1, line, 180, 222, {200, 255, 200, 0});
    text(3, "Wg", 240, 160, {255, 255, 255, 0});
}

void start() {
    SDL_putenv(const_cast<char*>("SDL_VIDEODRIVER=dummy"));
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) < 0) fail("SDL_Init");
    screen = SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
    if (!screen) fail("SDL_SetVideoMode");
    if (TTF_Init() < 0) fail("TTF_Init");
    for (int i = 0; i < 4; ++i)
        if (!(fonts[i] = TTF_OpenFont("data/DejaVuSans.ttf", fontSizes[i]))) fail("TTF_OpenFont");
    picture = IMG_Load("data/picture.png");
    SDL_Surface* s = IMG_Load("data/sprite.png");
    SDL_Surface* p = IMG_Load("data/photo.png");
    if (!picture || !s || !p) fail("IMG_Load");
    sprite = SDL_ConvertSurface(s, screen->format, SDL_SWSURFACE);
    photo = SDL_ConvertSurface(p, screen->format, SDL_SWSURFACE);
    SDL_FreeSurface(s);
    SDL_FreeSurface(p);
    if (!sprite || !photo) fail("SDL_ConvertSurface");
    SDL_initFramerate(&frameClock);
    SDL_setFramerate(&frameClock, 30);
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {

Mix_Music* tune = nullptr;
Mix_Chunk* beep = nullptr;

bool saveCount() {
    // As the game writes its save file: whole, under a temporary name, renamed into place.
    FILE* out = std::fopen("data/save.txt.new", "w");
    if (!out) return false;
    std::fprintf(out, "%d\n", saves);
    if (std::fclose(out) != 0) return false;
    return std::rename("data/save.txt.new", "data/save.txt") == 0;
}

void loadCount() {
    if (FILE* in = std::fopen("data/save.txt", "r")) {
        if (std::fscanf(in, "%d", &saves) != 1) saves = 0;
        std::fclose(in);
    }
}

void button(int b, bool down) {
    if (!down) return;
    switch (b) {
        case 0: cursorY -= 4; break;
        case 4: cursorY += 4; break;
        case 2: cursorX -= 4; break;
        case 6: cursorX += 4; break;
        case 12:
            ++saves;
            saveCount();
            if (beep) Mix_PlayChannel(-1, beep, 0);
            break;
        default: break;
    }
}

void takeEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_JOYBUTTONDOWN || e.type == SDL_JOYBUTTONUP)
            button(e.jbutton.button, e.type == SDL_JOYBUTTONDOWN);
    }
}

void startAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return;
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256) < 0) return;
    tune = Mix_LoadMUS("data/tune.ogg");
    beep = Mix_LoadWAV_RW(SDL_RWFromFile("data/beep.wav", "rb"), 1);
    if (tune) Mix_PlayMusic(tune, -1);
}

// 565 to the canvas's RGBA, widened as the desktop's window does (c * 255 / max).
Uint32 rgba[65536];
Uint32 canvas[320 * 240];
int frameNumber = 0;
double busyMs = 0;
int busyFrames = 0;

void present() {
    const Uint8* row = static_cast<const Uint8*>(screen->pixels);
    for (int y = 0; y < 240; ++y, row += screen->pitch) {
        const Uint16* p = reinterpret_cast<const Uint16*>(row);
        for (int x = 0; x < 320; ++x) canvas[y * 320 + x] = rgba[p[x]];
    }
    EM_ASM({ Module.showFrame($0); }, canvas);
}

void oneFrame() {
    const double began = emscripten_get_now();
    takeEvents();
    drawFrame(frameNumber++);
    present();
    busyMs += emscripten_get_now() - began;
    ++busyFrames;
}

#ifndef PROOF_ASYNCIFY
double nextDue = 0;
void loopFrame() {
    // requestAnimationFrame comes at the display's rate; the proof draws at 30 fps.
    const double now = emscripten_get_now();
    if (now < nextDue) return;
    nextDue = (nextDue == 0 || now - nextDue > 100) ? now + 1000.0 / 30 : nextDue + 1000.0 / 30;
    oneFrame();
}

#endif

}  // namespace

extern "C" {

// The surface after drawing frame n, for the page's comparison with the desktop.
EMSCRIPTEN_KEEPALIVE const Uint8* proof_frame(int n) {
    drawFrame(n);
    return static_cast<const Uint8*>(screen->pixels);
}
EMSCRIPTEN_KEEPALIVE const Uint8* proof_surface() { return static_cast<const Uint8*>(screen->pixels); }
EMSCRIPTEN_KEEPALIVE int proof_pitch() { return screen->pitch; }
EMSCRIPTEN_KEEPALIVE int proof_cursor() { return cursorX * 1000 + cursorY; }
EMSCRIPTEN_KEEPALIVE int proof_saves() { return saves; }
EMSCRIPTEN_KEEPALIVE double proof_busy_ms() { return busyMs; }
// Draws and presents n frames back to back: the time a frame's work takes, in ms.
EMSCRIPTEN_KEEPALIVE double proof_bench(int n) {
    const double began = emscripten_get_now();
    for (int i = 0; i < n; ++i) {
        drawFrame(i);
        present();
    }
    return (emscripten_get_now() - began) / n;
}
EMSCRIPTEN_KEEPALIVE int proof_frames() { return busyFrames; }
// A console button from the page (keyboard, gamepad or touch), as the game reads them.
EMSCRIPTEN_KEEPALIVE void webButton(int b, int down) {
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.which = 0;
    e.jbutton.button = Uint8(b);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

}  // extern "C"

int main() {
    for (Uint32 p = 0; p < 65536; ++p) {
        const Uint32 r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
        rgba[p] = r | g << 8 | b << 16 | 0xFF000000u;
    }
    start();
    loadCount();
    startAudio();
#ifdef PROOF_ASYNCIFY
    for (;;) {
        oneFrame();
        SDL_framerateDelay(&frameClock);
    }
#else
    emscripten_set_main_loop(loopFrame, 0, 1);
#endif
    return 0;
}

#else  // the desktop

namespace {

bool dump(const std::string& file) {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return false;
    const Uint8* row = static_cast<const Uint8*>(screen->pixels);
    bool ok = true;
    for (int y = 0; y < 240 && ok; ++y, row += screen->pitch) ok = std::fwrite(row, 2, 320, out) == 320;
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--dump") != 0) {
        std::fprintf(stderr, "usage: proof --dump DIR\n");
        return 2;
    }
    start();
    for (int frame : {0, 57}) {
        drawFrame(frame);
        if (!dump(std::string(argv[2]) + "/frame-" + std::to_string(frame) + ".rgb565")) {
            std::fprintf(stderr, "proof: cannot write into %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}

#endif
