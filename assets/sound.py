"""The one sound effect, 1.wav: quops bursting.

Short and punchy so it cuts through the music: a thump that drops in
pitch, a bright crack of filtered noise on top, and a few fading crackles.
Half its energy lies above 300 Hz, so a small speaker, which plays little
below, still plays the crack.  Mono, 22050 Hz, 16-bit, a little louder
than the music and peaking low enough that it never clips over it
(mastering.py).
"""

import math
import wave

import numpy as np

import mastering
from noise import band_noise

SR = 22050
LENGTH = 0.45


def render(seed=1):
    rng = np.random.default_rng(seed)
    n = int(LENGTH * SR)
    t = np.arange(n) / SR
    # thump: a sine sweeping from 320 Hz down to 60 Hz
    f = 60 + 260 * np.exp(-t * 22)
    thump = np.sin(2 * math.pi * np.cumsum(f) / SR) * np.exp(-t * 16)
    # crack: broadband noise, bright at first then dull
    bright = band_noise(rng, n, 1500, 9000, SR) * np.exp(-t * 25)
    dull = band_noise(rng, n, 150, 2500, SR) * np.exp(-t * 9)
    # crackles: a few short clicks scattered through the tail
    crackle = np.zeros(n)
    for _ in range(14):
        at = int(rng.uniform(0.03, 0.32) * SR)
        k = int(0.004 * SR)
        burst = band_noise(rng, k, 2000, 8000, SR) * np.hanning(k)
        crackle[at:at + k] += burst * rng.uniform(0.2, 0.5) * math.exp(-at / SR * 6)
    x = thump * 0.5 + bright * 1.3 + dull * 0.8 + crackle * 1.5
    # a 1 ms fade-in and a fade-out so neither end clicks
    ramp = int(0.001 * SR)
    x[:ramp] *= np.linspace(0, 1, ramp)
    x *= np.clip((LENGTH - t) / 0.06, 0, 1)
    x = np.tanh(x * 3.0)                  # saturation adds punch, and brightness
    x -= x.mean()
    x /= np.max(np.abs(x))
    stereo = np.stack([x, x], axis=1)       # as the mixer plays it
    gain = 10 ** ((mastering.SHOT_LUFS - mastering.burst_loudness(stereo)) / 20)
    return np.minimum(1.0, mastering.SHOT_PEAK / gain) * gain * x


def build(path):
    pcm = (render() * 32767).round().astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())
