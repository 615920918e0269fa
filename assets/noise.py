"""Band-limited noise, shared by the drums and the explosion sound."""

import numpy as np


def band_noise(rng, n, lo, hi, rate):
    """n samples of white noise kept between lo and hi Hz, scaled to a peak of 1."""
    x = rng.standard_normal(n)
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(n, 1.0 / rate)
    spectrum *= (f >= lo) & (f <= hi)
    y = np.fft.irfft(spectrum, n)
    return y / (np.max(np.abs(y)) + 1e-9)
