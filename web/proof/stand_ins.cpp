// Holds web/libs' SDL_ttf and SDL_image to Debian's: built once against Debian's libraries
// and once with web/libs' files (both natively, with Debian's FreeType and libpng, the
// versions the sysroot is built from), it prints one line per surface made, and the two
// outputs must be the same. Every printable character alone and in every pair (kerning,
// overlapping glyphs), a few longer texts and Latin-1 ones, in the given fonts and sizes;
// every given PNG as IMG_Load makes it (format, colour key, palette, pixels).
//
//   stand_ins --font FILE SIZE... [--font ...] [--png FILE...]
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// FNV-1a over what a program can see of a surface.
struct Digest {
    Uint64 h = 1469598103934665603ull;
    void add(const void* data, size_t n) {
        const Uint8* p = static_cast<const Uint8*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <typename T> void add(T v) { add(&v, sizeof v); }
};

std::string describe(SDL_Surface* s) {
    if (!s) return std::string("null: ") + SDL_GetError();
    Digest d;
    const SDL_PixelFormat* f = s->format;
    d.add(s->w); d.add(s->h); d.add(s->pitch); d.add(s->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA));
    d.add(f->BitsPerPixel); d.add(f->Rmask); d.add(f->Gmask); d.add(f->Bmask); d.add(f->Amask);
    d.add(f->colorkey); d.add(f->alpha);
    if (f->palette) {
        d.add(f->palette->ncolors);
        d.add(f->palette->colors, sizeof(SDL_Color) * f->palette->ncolors);
    }
    const Uint8* row = static_cast<const Uint8*>(s->pixels);
    for (int y = 0; y < s->h; ++y, row += s->pitch) d.add(row, size_t(s->w) * f->BytesPerPixel);
    char line[96];
    std::snprintf(line, sizeof line, "%dx%d %016llx", s->w, s->h, static_cast<unsigned long long>(d.h));
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    SDL_putenv(const_cast<char*>("SDL_VIDEODRIVER=dummy"));
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || TTF_Init() < 0) return 1;
    std::vector<std::string> texts;
    for (int c = 32; c < 127; ++c) texts.push_back(std::string(1, char(c)));
    for (int a = 32; a < 127; ++a)
        for (int b = 32; b < 127; ++b) texts.push_back(std::string{char(a), char(b)});
    texts.push_back("The quick brown fox jumps over the lazy dog 0123456789");
    texts.push_back("Score 75 points in 1 Minute; [~{`] ;<>*");
    texts.push_back("caf\xe9 na\xefve \xc5ngstr\xf6m \xa9 \xb1 \xbd");  // Latin-1
    const SDL_Color colours[2] = {{255, 255, 255, 0}, {200, 40, 90, 0}};

    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc) {
            const char* file = argv[++i];
            while (i + 1 < argc && argv[i + 1][0] != '-') {
                const int size = std::atoi(argv[++i]);
                TTF_Font* font = TTF_OpenFont(file, size);
                if (!font) {
                    std::printf("%s %d: %s\n", file, size, SDL_GetError());
                    continue;
                }
                std::printf("%s %d: height %d ascent %d descent %d skip %d\n", file, size, TTF_FontHeight(font),
                            TTF_FontAscent(font), TTF_FontDescent(font), TTF_FontLineSkip(font));
                int n = 0;
                for (const std::string& t : texts) {
                    SDL_Surface* s = TTF_RenderText_Blended(font, t.c_str(), colours[n++ % 2]);
                    int w = 0, h = 0;
                    TTF_SizeText(font, t.c_str(), &w, &h);
                    std::printf("  [%s] %d %d %s\n", t.c_str(), w, h, describe(s).c_str());
                    SDL_FreeSurface(s);
                }
                TTF_CloseFont(font);
            }
        } else if (std::strcmp(argv[i], "--png") == 0) {
            while (i + 1 < argc && argv[i + 1][0] != '-') {
                SDL_Surface* s = IMG_Load(argv[++i]);
                std::printf("%s: %s\n", argv[i], describe(s).c_str());
                SDL_FreeSurface(s);
            }
        }
    }
    TTF_Quit();
    SDL_Quit();
    return 0;
}
