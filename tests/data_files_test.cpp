// The built data files load with the libraries the game uses, at the sizes it relies on.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string dataFile(const std::string& name) { return std::string(QUOPZ_DATA_DIR) + "/" + name; }

TEST(DataFiles, PicturesLoadAtTheirSizes) {
    struct Picture {
        int first, last, w, h;
    };
    const Picture pictures[] = {
        {6, 11, 16, 16},   {30, 35, 16, 16},   // quops, both sets
        {14, 25, 16, 16},                       // explosion frames
        {12, 13, 160, 240}, {39, 40, 160, 240}, // curtain halves
        {5, 5, 80, 240},   {43, 43, 80, 240},   // side panels
        {29, 29, 320, 240},                     // intro picture
    };
    for (const Picture& p : pictures) {
        for (int n = p.first; n <= p.last; ++n) {
            SDL_Surface* s = IMG_Load(dataFile(std::to_string(n) + ".png").c_str());
            ASSERT_NE(s, nullptr) << n << ".png: " << IMG_GetError();
            EXPECT_EQ(s->w, p.w) << n << ".png";
            EXPECT_EQ(s->h, p.h) << n << ".png";
            SDL_FreeSurface(s);
        }
    }
    for (int n : {1, 36, 3, 4, 37, 38, 26, 27, 41, 42}) {
        SDL_Surface* s = IMG_Load(dataFile(std::to_string(n) + ".png").c_str());
        ASSERT_NE(s, nullptr) << n << ".png";
        if (n == 3 || n == 4 || n == 37 || n == 38) {
            EXPECT_GE(s->w, 22);
            EXPECT_GE(s->h, 22);
        }
        if (n == 1 || n == 36) {
            // The splash lays out seven lines of text below the Logo within 240 rows.
            EXPECT_LE(s->h, 80) << n << ".png";
            EXPECT_LE(103 + s->w, 320) << n << ".png";
        }
        SDL_FreeSurface(s);
    }
}

TEST(DataFiles, FontOpensInEverySizeAndDrawsTheButtonSymbols) {
    ASSERT_EQ(TTF_Init(), 0);
    for (int size : {12, 80, 18, 14}) {
        TTF_Font* font = TTF_OpenFont(dataFile("1.ttf").c_str(), size);
        ASSERT_NE(font, nullptr) << size << " pt";
        for (char symbol : std::string(";<>*[~{`")) {
            EXPECT_TRUE(TTF_GlyphIsProvided(font, Uint16(symbol))) << symbol;
            int minx, maxx, miny, maxy, advance;
            ASSERT_EQ(TTF_GlyphMetrics(font, Uint16(symbol), &minx, &maxx, &miny, &maxy, &advance), 0);
            // A button is a round symbol about as tall as a capital, not a thin punctuation mark.
            EXPECT_GT(maxx - minx, size / 2) << symbol << " at " << size << " pt";
            EXPECT_GT(maxy - miny, size / 2) << symbol << " at " << size << " pt";
            EXPECT_LE(maxy, TTF_FontAscent(font)) << symbol << " would be cut at the top";
        }
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

TEST(DataFiles, MusicAndSoundLoadInTheMixer) {
    SDL_putenv(const_cast<char*>("SDL_AUDIODRIVER=dummy"));
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0);
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256), 0) << Mix_GetError();
    for (int n = 1; n <= 6; ++n) {
        Mix_Music* music = Mix_LoadMUS(dataFile(std::to_string(n) + ".ogg").c_str());
        ASSERT_NE(music, nullptr) << n << ".ogg: " << Mix_GetError();
        EXPECT_EQ(Mix_GetMusicType(music), MUS_OGG);
        Mix_FreeMusic(music);
    }
    Mix_Chunk* sound = Mix_LoadWAV_RW(SDL_RWFromFile(dataFile("1.wav").c_str(), "rb"), 1);
    ASSERT_NE(sound, nullptr) << Mix_GetError();
    // Between a pop and a rumble: 0.1 to 1 s of 16-bit stereo at 22 050 Hz once converted.
    EXPECT_GT(sound->alen, 22050u * 4 / 10);
    EXPECT_LT(sound->alen, 22050u * 4);
    Mix_FreeChunk(sound);
    Mix_CloseAudio();
    SDL_Quit();
}

}  // namespace
