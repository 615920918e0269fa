#!/usr/bin/python3
"""Draw the pictures of the sound in docs/data.md: a spectrogram of one track and
one of the shot, decoded as the game decodes them.

    /usr/bin/python3 scripts/spectrograms.py build/data docs [TRACK]

writes docs/music-spectrogram.png (TRACK, 1 by default, whole, with its
sections named) and docs/shot-spectrogram.png.  Frequency runs up on a
logarithmic scale from 30 Hz to 11 kHz; colour is level in dB below the
picture's loudest point, black 70 dB down.
"""

import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "assets"))

import sound_check               # noqa: E402

RATE = 22050
LOW, HIGH = 30.0, 11025.0
RANGE_DB = 70.0
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NAMES = {"T": "theme", "V": "variation", "B": "bridge", "K": "break", "R": "reprise"}
# black, deep blue, red, orange, pale yellow
COLOURS = np.array([(0, 0, 0), (40, 10, 90), (180, 30, 70), (245, 130, 30),
                    (255, 250, 190)], dtype=float)


def _colour(level):
    """level 0..1 to RGB through COLOURS."""
    pos = np.clip(level, 0, 1) * (len(COLOURS) - 1)
    i = np.minimum(pos.astype(int), len(COLOURS) - 2)
    f = (pos - i)[..., None]
    return (COLOURS[i] * (1 - f) + COLOURS[i + 1] * f).astype(np.uint8)


def spectrogram(mono, width, height, window):
    """width columns of log-frequency bins, dB relative to the loudest."""
    hop = max(1, (len(mono) - window) // (width - 1))
    starts = np.arange(width) * hop
    pad = np.concatenate([mono, np.zeros(window)])
    frames = np.stack([pad[s:s + window] for s in starts]) * np.hanning(window)
    power = np.abs(np.fft.rfft(frames, axis=1)) ** 2
    freqs = np.fft.rfftfreq(window, 1.0 / RATE)
    edges = LOW * (HIGH / LOW) ** (np.arange(height + 1) / height)
    rows = np.empty((height, width))
    for r in range(height):
        sel = (freqs >= edges[r]) & (freqs < edges[r + 1])
        if not sel.any():           # narrower than a bin: the nearest bin
            sel = np.abs(freqs - math.sqrt(edges[r] * edges[r + 1])).argmin()
            rows[r] = power[:, sel]
        else:
            rows[r] = power[:, sel].mean(axis=1)
    db = 10 * np.log10(rows + 1e-20)
    return (db - db.max() + RANGE_DB) / RANGE_DB


def picture(mono, seconds, title, marks, path, width=960, height=260, window=1024,
            line_hz=None):
    left, top, bottom = 54, 28, 34
    img = Image.new("RGB", (left + width + 12, top + height + bottom), (255, 255, 255))
    level = spectrogram(mono, width, height, window)[::-1]
    img.paste(Image.fromarray(_colour(level)), (left, top))
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(FONT, 12)
    draw.text((left, 6), title, fill=(0, 0, 0), font=font)

    def y_of(hz):
        return top + height - height * math.log(hz / LOW) / math.log(HIGH / LOW)

    for hz, label in ((100, "100 Hz"), (300, "300"), (1000, "1 k"), (3000, "3 k"),
                      (10000, "10 k")):
        y = y_of(hz)
        draw.line((left - 4, y, left, y), fill=(0, 0, 0))
        draw.text((2, y - 7), label, fill=(0, 0, 0), font=font)
    if line_hz:
        y = y_of(line_hz)
        for x in range(left, left + width, 8):
            draw.line((x, y, x + 3, y), fill=(255, 255, 255))
    for t, label in marks:
        x = left + width * t / seconds
        draw.line((x, top + height, x, top + height + 4), fill=(0, 0, 0))
        draw.text((x + 2, top + height + 6), label, fill=(0, 0, 0), font=font)
    img.save(path, optimize=True)


def main(argv):
    if len(argv) not in (3, 4):
        print("usage: spectrograms.py DATA_FOLDER OUT_FOLDER [TRACK]", file=sys.stderr)
        return 2
    data, out = argv[1], argv[2]
    index = int(argv[3]) if len(argv) == 4 else 1
    import music                 # the sections' names and places, for the labels
    track = music.TRACKS[index - 1]
    rate, x = sound_check._Vorbisfile().decode(os.path.join(data, "%d.ogg" % index))
    mono = x.mean(axis=1) / 32768.0
    seconds = len(mono) / rate
    section = music.SECTION_BARS * 4 * 60.0 / track.bpm
    marks = [(i * section, "%d s %s" % (round(i * section), NAMES[letter]))
             for i, letter in enumerate(track.form())]
    picture(mono, seconds, "%d.ogg (%s, %g bpm): %.0f s before it repeats"
            % (index, track.name, track.bpm, seconds), marks,
            os.path.join(out, "music-spectrogram.png"))
    shot = sound_check.read_shot(os.path.join(data, "1.wav"))[:, 0] / 32768.0
    seconds = len(shot) / RATE
    picture(shot, seconds, "1.wav, the shot: the thump, and the crack above 300 Hz (dotted)",
            [(t, "%d ms" % round(t * 1000)) for t in np.arange(0, seconds, 0.05)],
            os.path.join(out, "shot-spectrogram.png"), width=480, window=512,
            line_hz=300)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
