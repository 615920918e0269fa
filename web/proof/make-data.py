#!/usr/bin/env python3
"""Writes the proof's pictures and sounds into a folder (standard library only; the Ogg is
encoded afterwards by oggenc): an RGBA, a palette and an RGB PNG, a short WAV beep, a
WAV tune, and the first save file (as the game ships its first save file)."""
import math
import struct
import sys
import wave
import zlib

out = sys.argv[1]


def png(path, width, height, colour_type, rows, palette=None, transparency=None):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(row) for row in rows)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    if palette:
        data += chunk(b"PLTE", bytes(c for rgb in palette for c in rgb))
    if transparency:
        data += chunk(b"tRNS", bytes(transparency))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)


# RGBA: colour bands with alpha falling from opaque to clear, and a clear border.
rows = []
for y in range(48):
    row = []
    for x in range(64):
        a = 0 if x < 2 or y < 2 or x > 61 or y > 45 else 255 - (x * 255 // 63)
        row += [(x * 4) & 255, (y * 5) & 255, (x * y) & 255, a]
    rows.append(row)
png(f"{out}/picture.png", 64, 48, 6, rows)

# Palette: a ring in 8 colours around a transparent index 0.
palette = [(0, 0, 0)] + [(255 - i * 30, i * 35, 128 + i * 15) for i in range(7)]
rows = []
for y in range(16):
    d = [math.hypot(x - 7.5, y - 7.5) for x in range(16)]
    rows.append([0 if v > 7.5 or v < 3 else 1 + int(v * 10) % 7 for v in d])
png(f"{out}/sprite.png", 16, 16, 3, rows, palette, [0])

# RGB: a smooth gradient that 565 has to round.
rows = [[c for x in range(48) for c in ((x * 5 + y) & 255, (y * 6) & 255, (255 - x * 3) & 255)] for y in range(40)]
png(f"{out}/photo.png", 48, 40, 2, rows)


def wav(path, seconds, tone):
    rate = 22050
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = bytearray()
        for i in range(int(rate * seconds)):
            v = int(9000 * tone(i / rate))
            frames += struct.pack("<hh", v, v)
        w.writeframes(bytes(frames))


wav(f"{out}/beep.wav", 0.15, lambda t: math.sin(2 * math.pi * 880 * t) * (1 - t / 0.15))
notes = [262, 330, 392, 523, 392, 330]
wav(f"{out}/tune.wav", 3.0, lambda t: 0.6 * math.sin(2 * math.pi * notes[int(t * 2) % 6] * t))

open(f"{out}/save.txt", "w").write("0\n")
