// The music as the mixer plays it: SDL's disk audio driver writes every sample the mixer
// mixes to a file, as fast as the mixer makes them, so a test hears a track to its end and
// past it without waiting for the track's own length.
#include "test_support.h"

#include "audio/audio.h"
#include "bare_machine.h"
#include "save/save_file.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace {

long fileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? long(in.tellg()) : -1;
}

// The loudest sample among the last `bytes` bytes written (16-bit, either channel).
int loudestOfLast(const std::string& path, long size, long bytes) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(size - bytes);
    std::vector<char> tail(bytes);
    in.read(tail.data(), bytes);
    int loudest = 0;
    for (long i = 0; i + 1 < bytes; i += 2) {
        const int sample = int16_t(uint16_t(uint8_t(tail[i])) | uint16_t(uint8_t(tail[i + 1])) << 8);
        loudest = std::max(loudest, std::abs(sample));
    }
    return loudest;
}

TEST(Music, ATrackLoopsInTheMixerPastItsEnd) {
    GameFolder folder;
    const std::string out = folder.path() + "/mixed.raw";
    // The same names in SDL 1.2 and in the SDL 2 under sdl12-compat; no pause between buffers.
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    headless::Script script;
    script.audioDriver = "disk";
    bool playing = false;
    long written = 0, needed = 0;
    int loudestAtTheEnd = 0;
    const int volume = settings.volume;
    runOnBareMachine(script, [&] {
        settings.volume = 128;
        openAudio();
        loadAudio();
        // The longest of the tracks, as the mixer converts it, and a second more.
        long longest = 0;
        for (int n = 1; n <= int(MusicTracks.size()); ++n) {
            Mix_Chunk* whole = Mix_LoadWAV(("data/" + std::to_string(n) + ".ogg").c_str());
            ASSERT_NE(whole, nullptr) << n << ".ogg: " << Mix_GetError();
            longest = std::max(longest, long(whole->alen));
            Mix_FreeChunk(whole);
        }
        needed = longest + 22050 * 4;
        ASSERT_GT(fileSize(out), -1) << "the disk driver did not open " << out;
        const long before = fileSize(out);
        playRandomTrack();
        // The mixer runs on SDL's audio thread; wait for it to get there, within bounds.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while ((written = fileSize(out) - before) < needed && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        SDL_LockAudio();
        playing = Mix_PlayingMusic();
        SDL_UnlockAudio();
        const long size = fileSize(out);
        loudestAtTheEnd = loudestOfLast(out, size, 22050 * 4 / 2);
        closeAudio();
    });
    settings.volume = volume;
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    ASSERT_GE(written, needed) << "the mixer did not get past the longest track in time";
    EXPECT_TRUE(playing) << "the track stopped at its end";
    EXPECT_GT(loudestAtTheEnd, 1000) << "silence after the track's end: it does not loop";
}

}  // namespace
