#pragma once
// Music and the shot sound. One random looping track plays all the time; L and R skip to
// another; the shot sound plays when quops explode; one volume governs both.
//
// Owner: this module. Opened and loaded once at start-up, released by leaveProgram.
#include <SDL_mixer.h>

#include <array>

extern std::array<Mix_Music*, 6> MusicTracks;  // data/1.ogg .. data/6.ogg
extern Mix_Chunk* ShotSound;                   // data/1.wav
extern int trackCount;                         // random choices use slots 0..trackCount - 1

// Opens the mixer (22 050 Hz, 16-bit, stereo) with every channel at full volume. Without
// an audio device the game goes on silent.
void openAudio();
// Loads the tracks and the sound; a file that is missing only makes its part silent.
void loadAudio();
// Frees the tracks and the sound and closes the mixer (the exit path).
void closeAudio();

// Halts the music and starts a random track, looping forever.
void playRandomTrack();
// Gives settings.volume to the music and every channel (the mixer caps it at 128).
void applyVolume();
// Cuts the previous shot sound off and starts it again.
void playShotSound();
