#!/usr/bin/python3
"""Measure the built music and shot sound as a player hears them.

    /usr/bin/python3 tests/sound_check.py build/data

The tracks are decoded by libvorbisfile's ov_read, as SDL_mixer's music
player decodes them, and the shot read from its WAV and doubled to both
channels, as the mixer plays a mono chunk.  Every figure is computed here,
from the decoded samples alone, and printed; the goals are asserted against
these figures.  tests/data_check.py runs the same checks with the others.

  worst mix     a shot started every MIX_STEP samples (about 1 ms) of every
                track, looped, both at mixer volume 128: each sample scaled
                by volume/128 with C's truncation, summed, as SDL_MixAudio
                does before it clamps to 16 bits; the largest sum must stay
                within 16 bits (it is printed in dBFS of the sum)
  loudness      BS.1770-4 integrated loudness (K-weighting designed at
                22050 Hz, 400 ms blocks every 100 ms, -70 LUFS and -10 LU
                gates), of the track as heard looping: filtered over two
                laps, blocks taken round the seam
  spread        the largest difference between the loudness of tracks 1-5
                (the game chooses among those five; 6.ogg is never chosen)
  shot          its share of energy above 300 Hz, and its loudness (BS.1770
                over its first 400 ms, its loudest block) over the music's
  length        seconds before the loop repeats, and no shorter period:
                the normalised circular autocorrelation of the whole track
                at any lag of a second or more stays well below 1
  seam          the step from the last sample to the first, against the
                steps inside the track (its percentile among them)
"""

import ctypes
import math
import os
import sys
import wave

import numpy as np
from scipy.signal import lfilter

RATE = 22050
MUSIC = ["%d.ogg" % n for n in range(1, 7)]
CHOSEN = 5                           # the game chooses among the first five
MIX_STEP = 22                        # shot offsets 1.0 ms apart
FULL = 32767

LUFS_TARGET = -16.0
LUFS_TOLERANCE = 1.0
SPREAD_MAX = 1.0
SHOT_OVER_MUSIC = (0.0, 4.0)
SHOT_HIGH_SHARE = 1.0 / 3.0
HIGH_FROM_HZ = 300.0
MIN_SECONDS = 90.0
MAX_SELF_SIMILARITY = 0.9            # a track repeated whole would be ~1.0
SEAM_PERCENTILE = 99.0


# ---------------------------------------------------------------- decoding

class _Vorbisfile:
    def __init__(self):
        self.lib = ctypes.CDLL("libvorbisfile.so.3")
        self.lib.ov_fopen.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
        self.lib.ov_read.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int,
                                     ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                     ctypes.POINTER(ctypes.c_int)]
        self.lib.ov_read.restype = ctypes.c_long
        self.lib.ov_info.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.lib.ov_info.restype = ctypes.POINTER(_VorbisInfo)
        self.lib.ov_clear.argtypes = [ctypes.c_void_p]

    def decode(self, path):
        """(rate, int16 array of frames x channels), as ov_read hands it over."""
        vf = ctypes.create_string_buffer(16384)    # OggVorbis_File is under 1 kB
        if self.lib.ov_fopen(path.encode(), vf) != 0:
            raise ValueError("libvorbisfile cannot open it")
        try:
            info = self.lib.ov_info(vf, -1).contents
            channels, rate = info.channels, info.rate
            chunks = []
            buf = ctypes.create_string_buffer(65536)
            section = ctypes.c_int()
            while True:
                got = self.lib.ov_read(vf, buf, len(buf), 0, 2, 1, ctypes.byref(section))
                if got < 0:
                    raise ValueError("ov_read failed (%d)" % got)
                if got == 0:
                    break
                chunks.append(buf.raw[:got])
        finally:
            self.lib.ov_clear(vf)
        pcm = np.frombuffer(b"".join(chunks), dtype="<i2").astype(np.int64)
        return rate, pcm.reshape(-1, channels)


class _VorbisInfo(ctypes.Structure):
    _fields_ = [("version", ctypes.c_int), ("channels", ctypes.c_int),
                ("rate", ctypes.c_long)]


def read_shot(path):
    """The shot as the mixer plays it on a stereo device: int samples x 2."""
    with wave.open(path) as w:
        if (w.getframerate(), w.getsampwidth()) != (RATE, 2):
            raise ValueError("not 22050 Hz 16-bit")
        pcm = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.int64)
        pcm = pcm.reshape(-1, w.getnchannels())
    if pcm.shape[1] == 1:
        pcm = np.repeat(pcm, 2, axis=1)
    return pcm


# ---------------------------------------------------------------- loudness

def k_weighting(rate):
    """The two BS.1770 stages, a high shelf and a high-pass, as (b, a)
    pairs designed for this rate from their analogue prototypes."""
    f0, gain, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10 ** (gain / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ([(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
              (vh - vb * k / q + k * k) / a0],
             [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    highpass = ([1.0, -2.0, 1.0], [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    return shelf, highpass


def _weighted(x, rate):
    shelf, highpass = k_weighting(rate)
    y = lfilter(shelf[0], shelf[1], x, axis=0)
    return lfilter(highpass[0], highpass[1], y, axis=0)


def _block_power(y, rate, looping):
    """Mean square per 400 ms block, every 100 ms, summed over channels."""
    block, hop = int(0.4 * rate), int(0.1 * rate)
    energy = np.concatenate([np.zeros((1, y.shape[1])), np.cumsum(y * y, axis=0)])
    if looping:
        # blocks run round the seam: the track's start follows its end
        energy = np.concatenate([energy, energy[-1] + energy[1:block + 1]])
        starts = np.arange(0, len(y), hop)
    else:
        starts = np.arange(0, len(y) - block + 1, hop)
    return ((energy[starts + block] - energy[starts]) / block).sum(axis=1)


def _lufs(power):
    return -0.691 + 10 * np.log10(np.maximum(power, 1e-20))


def integrated_loudness(x, rate):
    """x in full-scale units (1.0 = 32768), looping."""
    lap = _weighted(np.concatenate([x, x]), rate)[len(x):]   # the filters' state settled
    power = _block_power(lap, rate, looping=True)
    power = power[_lufs(power) > -70]
    relative = _lufs(power.mean()) - 10
    return float(_lufs(power[_lufs(power) > relative].mean()))


def shot_loudness(shot, rate):
    """The shot's loudest 400 ms block (its first), silence after it."""
    x = np.concatenate([shot, np.zeros((int(0.4 * rate), shot.shape[1]))])
    return float(_lufs(_block_power(_weighted(x, rate), rate, looping=False)).max())


# ---------------------------------------------------------------- figures

def worst_mix(music, shot, volume_music=128, volume_shot=128):
    """(largest |sum| before the clamp, clipped offsets, offsets) over every
    shot offset MIX_STEP apart, the shot running on round the loop's seam."""
    def scaled(x, v):                           # ADJUST_VOLUME: (s * v) / 128 in C
        return np.sign(x) * (np.abs(x) * v // 128)
    m, s = scaled(music, volume_music), scaled(shot, volume_shot)
    starts = np.arange(0, len(m), MIX_STEP)
    ring = np.concatenate([m, m[:len(s)]])
    worst = np.zeros(len(starts), dtype=np.int64)
    peak_m = np.abs(m).max()
    # the shot samples in order of size: once even the music's peak added
    # to one can neither clip nor beat the worst so far, none after it can
    order = np.argsort(-np.abs(s).max(axis=1), kind="stable")
    for k in order:
        bound = peak_m + np.abs(s[k]).max()
        if bound <= FULL and bound <= worst.max():
            break
        for c in range(2):
            worst = np.maximum(worst, np.abs(ring[starts + k, c] + s[k, c]))
    return int(worst.max()), int((worst > FULL).sum()), len(starts)


def dbfs(v):
    return 20 * math.log10(max(v, 1) / 32768.0)


def high_share(shot):
    spectrum = np.abs(np.fft.rfft(shot[:, 0].astype(float))) ** 2
    f = np.fft.rfftfreq(len(shot), 1.0 / RATE)
    return float(spectrum[f > HIGH_FROM_HZ].sum() / spectrum.sum())


def _fast_size(n):
    """A power of two times 1, 3 or 5, at least n: the FFT of a loop's own
    length may be a large prime's, many times slower."""
    return min(m << max(0, (n - 1) // m).bit_length() for m in (1, 3, 5))


def self_similarity(x):
    """Largest normalised circular autocorrelation at a lag of 1 s or more:
    the linear one, padded, folded round the loop (c[k] = r[k] + r[n - k])."""
    n = len(x)
    y = x.astype(float) - x.mean(axis=0)
    spectrum = np.fft.rfft(y, _fast_size(2 * n), axis=0)
    r = np.fft.irfft((np.abs(spectrum) ** 2).sum(axis=1), _fast_size(2 * n))[:n + 1]
    corr = r[:n] + r[n:0:-1]
    corr /= corr[0]
    return float(corr[RATE:n - RATE + 1].max())


def seam(x):
    """(step over the seam, its percentile among the track's own steps)."""
    steps = np.abs(np.diff(x, axis=0)).max(axis=1)
    jump = int(np.abs(x[0] - x[-1]).max())
    return jump, float((steps < jump).mean() * 100)


def measure(folder):
    vf = _Vorbisfile()
    shot = read_shot(os.path.join(folder, "1.wav"))
    shot_f = shot / 32768.0
    figures = {"shot_peak": dbfs(np.abs(shot).max()),
               "shot_high": high_share(shot),
               "shot_lufs": shot_loudness(shot_f, RATE),
               "tracks": []}
    for name in MUSIC:
        rate, x = vf.decode(os.path.join(folder, name))
        worst, clipped, offsets = worst_mix(x, shot)
        lufs = integrated_loudness(x / 32768.0, rate)
        jump, rank = seam(x)
        figures["tracks"].append({
            "name": name, "rate": rate, "channels": x.shape[1],
            "seconds": len(x) / rate, "peak": dbfs(np.abs(x).max()),
            "lufs": lufs, "worst": worst, "clipped": clipped, "offsets": offsets,
            "shot_over": figures["shot_lufs"] - lufs,
            "similarity": self_similarity(x), "seam": jump, "seam_rank": rank,
            "bytes": os.path.getsize(os.path.join(folder, name))})
    return figures


def report(figures):
    print("shot: peak %.1f dBFS, loudness %.1f LUFS (first 400 ms), %.0f %% of its "
          "energy above %d Hz" % (figures["shot_peak"], figures["shot_lufs"],
                                   100 * figures["shot_high"], HIGH_FROM_HZ))
    print("track  length  peak dBFS  LUFS   shot over  worst mix dBFS  clipping offsets"
          "  self-similarity  seam (percentile)  size")
    for t in figures["tracks"]:
        print("%-6s %5.1f s  %6.1f   %6.1f   %+5.1f dB   %+6.2f        %6d/%-6d"
              "      %.2f         %5d (%4.1f)     %d kB"
              % (t["name"], t["seconds"], t["peak"], t["lufs"], t["shot_over"],
                 dbfs(t["worst"]), t["clipped"], t["offsets"], t["similarity"],
                 t["seam"], t["seam_rank"], round(t["bytes"] / 1000)))
    chosen = [t["lufs"] for t in figures["tracks"][:CHOSEN]]
    print("loudness spread of tracks 1-%d: %.2f dB; music %d kB in all"
          % (CHOSEN, max(chosen) - min(chosen),
             round(sum(t["bytes"] for t in figures["tracks"]) / 1000)))


def problems(figures):
    errors = []
    if figures["shot_high"] < SHOT_HIGH_SHARE:
        errors.append("1.wav: %.0f %% of its energy above %d Hz, less than a third"
                      % (100 * figures["shot_high"], HIGH_FROM_HZ))
    for t in figures["tracks"]:
        name = t["name"]
        if t["worst"] > FULL:
            errors.append("%s: a shot over it sums to %+.2f dBFS, past full scale, at "
                          "%d of %d offsets" % (name, dbfs(t["worst"]), t["clipped"],
                                                t["offsets"]))
        if abs(t["lufs"] - LUFS_TARGET) > LUFS_TOLERANCE:
            errors.append("%s: %.1f LUFS, expected %.0f +- %.0f"
                          % (name, t["lufs"], LUFS_TARGET, LUFS_TOLERANCE))
        lo, hi = SHOT_OVER_MUSIC
        if not lo <= t["shot_over"] <= hi:
            errors.append("%s: the shot is %+.1f dB over it, expected %.0f to %.0f dB"
                          % (name, t["shot_over"], lo, hi))
        if t["seconds"] < MIN_SECONDS:
            errors.append("%s: %.1f s before it repeats, expected at least %.0f s"
                          % (name, t["seconds"], MIN_SECONDS))
        if t["similarity"] > MAX_SELF_SIMILARITY:
            errors.append("%s: repeats itself within the loop (autocorrelation %.2f)"
                          % (name, t["similarity"]))
        if t["seam_rank"] > SEAM_PERCENTILE:
            errors.append("%s: the step over the seam (%d) is larger than %.0f %% of "
                          "the track's own" % (name, t["seam"], SEAM_PERCENTILE))
    chosen = [t["lufs"] for t in figures["tracks"][:CHOSEN]]
    if max(chosen) - min(chosen) > SPREAD_MAX:
        errors.append("tracks 1-%d spread %.2f dB in loudness, more than %.0f dB"
                      % (CHOSEN, max(chosen) - min(chosen), SPREAD_MAX))
    return errors


def meter_problems():
    """The loudness meter against answers known without it: a 1 kHz sine
    at -23 dBFS in both channels reads -23 LUFS, and stays so when quieter
    stretches join it that the gates must drop (-80 under the absolute
    gate, -40 under the relative one)."""
    t = np.arange(10 * RATE) / RATE
    tone = np.repeat(np.sin(2 * math.pi * 1000 * t)[:, None], 2, axis=1)
    cases = [("a -23 dBFS sine", tone * 10 ** (-23 / 20)),
             ("with -80 dBFS beside it", np.concatenate([tone * 10 ** (-23 / 20),
                                                         tone * 10 ** (-80 / 20)])),
             ("with -40 dBFS beside it", np.concatenate([tone * 10 ** (-23 / 20),
                                                         tone * 10 ** (-40 / 20)]))]
    errors = []
    for name, x in cases:
        lufs = integrated_loudness(x, RATE)
        if abs(lufs + 23) > 0.1:
            errors.append("loudness meter: %s reads %.2f LUFS, not -23" % (name, lufs))
    return errors


def check(folder, errors):
    """The data check's entry: print the figures, add what misses a goal."""
    meter = meter_problems()
    if meter:
        errors.extend(meter)
        return
    missing = [n for n in MUSIC + ["1.wav"] if not os.path.exists(os.path.join(folder, n))]
    if missing:
        return                                  # the file checks report them
    try:
        figures = measure(folder)
    except (OSError, ValueError, wave.Error, EOFError) as e:
        errors.append("sound figures: %s" % e)
        return
    report(figures)
    errors.extend(problems(figures))


def main(argv):
    if len(argv) != 2:
        print("usage: sound_check.py DATA_FOLDER", file=sys.stderr)
        return 2
    errors = []
    check(argv[1], errors)
    for e in errors:
        print("FAIL " + e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
