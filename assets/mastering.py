"""Levels shared by the music and the shot, and the tools that set them.

The mixer adds the shot to the music sample by sample and clamps the sum
to 16 bits; both play at the same volume.  So the music's peak and the
shot's peak together must stay under full scale, with room for what the
Vorbis encoder adds to the music's peaks.  Within that budget the music
sits at a game's loudness, -16 LUFS, and the shot a little above it.
"""

import math

import numpy as np

SR = 22050
MUSIC_LUFS = -16.0
SHOT_LUFS = -14.0         # its loudest 400 ms, 2 dB over the music
PEAK_BUDGET = 10 ** (-1.0 / 20)   # music peak + shot peak, decoded
SHOT_PEAK = 10 ** (-7.0 / 20)     # the shot is held under this


def _biquad_response(b, a, n):
    """Frequency response of one biquad at the bins of an n-point rfft."""
    z = np.exp(-2j * math.pi * np.fft.rfftfreq(n))
    return (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)


def k_response(n, rate=SR):
    """BS.1770's K-weighting (high shelf, then high-pass) for this rate."""
    f0, gain, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh, vb = 10 ** (gain / 20), 10 ** (gain / 20 * 0.4996667741545416)
    a0 = 1 + k / q + k * k
    shelf = _biquad_response(
        [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0],
        [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0], n)
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    highpass = _biquad_response([1.0, -2.0, 1.0],
                                [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0], n)
    return shelf * highpass


def fast_len(n):
    """Smallest 2^a 3^b 5^c >= n: an FFT of the loop's own length may be a
    large prime's, hundreds of times slower."""
    best = 1 << (n - 1).bit_length()
    p5 = 1
    while p5 < best:
        p35 = p5
        while p35 < best:
            p = p35
            while p < n:
                p *= 2
            best = min(best, p)
            p35 *= 3
        p5 *= 5
    return best


# The K-filter's impulse response, cut where it has long decayed to the
# rounding noise of the arithmetic (200 dB down after 2000 samples).
_IMPULSE = np.fft.irfft(k_response(1 << 16))[:1 << 13]


def _weighted_blocks(x, looping):
    """Mean square of the K-weighted signal in 400 ms blocks every 100 ms.
    A loop is filtered circularly, its tail folded onto its start: the
    steady state a filter reaches while the track repeats."""
    n = len(x)
    if not looping:
        x = np.concatenate([x, np.zeros((int(0.4 * SR), x.shape[1]))])
        n = len(x)
    m = len(_IMPULSE)
    size = fast_len(n + m)
    y = np.fft.irfft(np.fft.rfft(x, size, axis=0) * np.fft.rfft(_IMPULSE, size)[:, None],
                     size, axis=0)
    if looping:
        y[:m] += y[n:n + m]
    y = y[:n]
    block, hop = int(0.4 * SR), int(0.1 * SR)
    sq = (y * y).sum(axis=1)
    if looping:
        sq = np.concatenate([sq, sq[:block]])
        starts = np.arange(0, n, hop)
    else:
        starts = np.arange(0, n - block + 1, hop)
    c = np.concatenate([[0.0], np.cumsum(sq)])
    return (c[starts + block] - c[starts]) / block


def _lufs(p):
    return -0.691 + 10 * np.log10(np.maximum(p, 1e-20))


def loop_loudness(x):
    """Gated integrated loudness of a stereo loop, in LUFS."""
    p = _weighted_blocks(x, True)
    p = p[_lufs(p) > -70]
    p = p[_lufs(p) > _lufs(p.mean()) - 10]
    return float(_lufs(p.mean()))


def burst_loudness(x):
    """Loudness of a short sound: its loudest 400 ms block, in LUFS."""
    return float(_lufs(_weighted_blocks(x, False)).max())


def _running_min(x, width):
    """Circular minimum over [i - width, i + width]."""
    length = 2 * width + 1
    m, span = x, 1                     # m[i]: minimum of x[i .. i + span - 1]
    while span * 2 <= length:
        m = np.minimum(m, np.roll(m, -span))
        span *= 2
    m = np.minimum(m, np.roll(m, -(length - span)))
    return np.roll(m, width)


def _running_mean(x, width):
    """Circular mean over [i - width, i + width]."""
    n = len(x)
    c = np.concatenate([[0.0], np.cumsum(np.concatenate([x[-width:], x, x[:width]]))])
    return (c[2 * width + 1:2 * width + 1 + n] - c[:n]) / (2 * width + 1)


def limit(x, ceiling, hold=0.012):
    """Keep |x| at most ceiling with a smooth gain: the gain each sample
    needs, its minimum over +-hold, averaged over +-hold/2, never more than
    any sample inside the average needs, so no peak passes.  Circular, so a
    loop stays seamless."""
    need = np.minimum(1.0, ceiling / np.maximum(np.abs(x).max(axis=1), 1e-12))
    w = int(hold * SR)
    gain = _running_mean(_running_min(need, w), w // 2)
    return x * gain[:, None]
