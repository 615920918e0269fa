/*
 * Keeps one mixer, its music tracks and one shot sound behind a flag that records whether the
 * device opened. Loading, playing, volume changes and closing skip their mixer work while the flag
 * is off, so callers need no check of their own. Opening has to come before loading, which does
 * nothing on a closed mixer.
 */
#include "audio/audio.h"

#include "platform/platform.h"
#include "save/save_file.h"

#include <cstdio>
#include <cstdlib>

std::array<Mix_Music*, 6> MusicTracks{};
Mix_Chunk* ShotSound = nullptr;
int trackCount = 5;

namespace {

bool mixerOpen = false;
int lastShotChannel = 0;

}  // namespace

void openAudio() {
    lastShotChannel = 0;
    mixerOpen = platform::audioSystemReady() && Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256) == 0;
    if (mixerOpen) Mix_Volume(-1, 128);
}

void loadAudio() {
    trackCount = 5;
    if (!mixerOpen) return;
    for (size_t i = 0; i < MusicTracks.size(); ++i) {
        char path[32];
        // Files count from 1 and slots from 0, so slot 0 takes data/1.ogg.
        std::snprintf(path, sizeof path, "data/%zu.ogg", i + 1);
        MusicTracks[i] = Mix_LoadMUS(path);
    }
    ShotSound = Mix_LoadWAV_RW(SDL_RWFromFile("data/1.wav", "rb"), 1);
    Mix_VolumeMusic(settings.volume);
}

void closeAudio() {
    if (!mixerOpen) return;
    if (ShotSound) Mix_FreeChunk(ShotSound);
    ShotSound = nullptr;
    for (Mix_Music*& track : MusicTracks) {
        if (track) Mix_FreeMusic(track);
        track = nullptr;
    }
    Mix_CloseAudio();
    mixerOpen = false;
}

void playRandomTrack() {
    // The draw and the cue come before the mixer check, so a silent run uses up the same random
    // numbers as one with sound.
    const int slot = std::rand() % trackCount;
    platform::noteAudio(platform::AudioCue::Track, slot);
    if (!mixerOpen) return;
    Mix_HaltMusic();
    if (MusicTracks[slot]) Mix_PlayMusic(MusicTracks[slot], -1);
}

void applyVolume() {
    if (!mixerOpen) return;
    Mix_VolumeMusic(settings.volume);
    Mix_Volume(-1, settings.volume);
}

void playShotSound() {
    platform::noteAudio(platform::AudioCue::ShotSound, 0);
    if (!mixerOpen) return;
    Mix_HaltChannel(lastShotChannel);
    if (!ShotSound) return;
    const int channel = Mix_PlayChannel(-1, ShotSound, 0);
    // -1 would make the next halt silence every channel.
    if (channel >= 0) lastShotChannel = channel;
}
