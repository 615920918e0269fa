#!/usr/bin/python3
"""Check a generated data folder against what the game relies on.

    /usr/bin/python3 tests/data_check.py build/data

Exits non-zero, listing every problem, if a file is missing or has the
wrong size, format or contents for the way the game loads it.
"""

import os
import re
import struct
import sys
import wave

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont
from PIL import Image

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"

def _logo(w, h):
    if not 104 <= w <= 124 or h > 80:
        return "logo must be about 114 wide and at most 80 high"
    return None


def _marker(w, h):
    return None if w >= 22 and h >= 22 else "marker must be at least 22x22"


def _fits(w, h):
    return None if w <= 320 and h <= 240 else "larger than the screen"


def _files(numbers):
    return ["%d.png" % n for n in numbers]


# (files, rule, whether the picture sits on black): rule is (w, h) for an
# exact size or a function of (w, h) returning an error text or None.
PICTURES = [
    (_files(range(6, 12)) + _files(range(30, 36)), (16, 16), True),   # quops
    (_files(range(14, 26)), (16, 16), True),                           # explosion
    (_files([12, 13, 39, 40]), (160, 240), False),                     # curtains
    (_files([5, 43]), (80, 240), False),                               # panels
    (_files([3, 4, 37, 38]), _marker, True),                           # markers
    (_files([1, 36]), _logo, True),                                    # logos
    (_files([26, 27, 41, 42]), _fits, True),                           # title
    (_files([29]), (320, 240), False),                                 # intro
]

# The characters that draw the console's controls, and the glyph DejaVu
# has for each; the game font must map them to new glyphs instead.
SYMBOLS = {";": "semicolon", "<": "less", ">": "greater", "*": "asterisk",
           "[": "bracketleft", "~": "asciitilde", "{": "braceleft",
           "`": "grave"}

MUSIC = ["%d.ogg" % n for n in range(1, 7)]
SAVE_LINES = 38


def check_pictures(folder, errors):
    for files, rule, on_black in PICTURES:
        for name in files:
            path = os.path.join(folder, name)
            if not os.path.exists(path):
                errors.append("%s: missing" % name)
                continue
            try:
                im = Image.open(path)
                im.load()
            except Exception as e:      # noqa: BLE001 - report any decode error
                errors.append("%s: not a readable PNG (%s)" % (name, e))
                continue
            # the game converts pictures without alpha or colour key, so
            # transparent areas would come out as whatever colour they hide
            if "A" in im.mode or "transparency" in im.info:
                errors.append("%s: has transparency (mode %s); pictures must "
                              "be opaque" % (name, im.mode))
            w, h = im.size
            if isinstance(rule, tuple) and (w, h) != rule:
                errors.append("%s: %dx%d, expected %dx%d" % ((name, w, h) + rule))
            elif callable(rule) and rule(w, h):
                errors.append("%s: %dx%d: %s" % (name, w, h, rule(w, h)))
            if on_black:
                rgb = im.convert("RGB")
                corners = [rgb.getpixel(p) for p in
                           ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1))]
                if any(c != (0, 0, 0) for c in corners):
                    errors.append("%s: corners %s, expected a black background"
                                  % (name, corners))


def _outline(font, glyph):
    pen = RecordingPen()
    font.getGlyphSet()[glyph].draw(pen)
    return pen.value


def check_font(folder, errors):
    path = os.path.join(folder, "1.ttf")
    if not os.path.exists(path):
        errors.append("1.ttf: missing")
        return
    font = TTFont(path)
    names = " ".join(r.toUnicode() for r in font["name"].names
                     if r.nameID in (1, 3, 4, 6, 16))
    for banned in ("DejaVu", "Bitstream", "Vera"):
        if banned.lower() in names.lower():
            errors.append("1.ttf: font name still says %r (%s)" % (banned, names))
    cmap = font.getBestCmap()
    original = TTFont(DEJAVU) if os.path.exists(DEJAVU) else None
    digit = font["hmtx"][cmap[ord("0")]][0]
    for ch, old_name in SYMBOLS.items():
        glyph = cmap.get(ord(ch))
        if glyph is None:
            errors.append("1.ttf: %r is not mapped" % ch)
            continue
        if glyph == old_name:
            errors.append("1.ttf: %r still maps to DejaVu's %s" % (ch, old_name))
        outline = _outline(font, glyph)
        if not outline:
            errors.append("1.ttf: %r maps to an empty glyph" % ch)
        if original is not None and outline == _outline(original, old_name):
            errors.append("1.ttf: %r has DejaVu's own outline" % ch)
        if font["hmtx"][glyph][0] <= digit:
            errors.append("1.ttf: %r is no wider than a digit" % ch)
    # the originals stay, since accented letters are built from them
    if "grave" not in font.getGlyphOrder() or cmap.get(0xE0) is None:
        errors.append("1.ttf: lost the grave accent or a-grave")
    for name in ("FONT-LICENSE.txt",):
        if not os.path.exists(os.path.join(folder, name)):
            errors.append("%s: missing (the font's licence must ship with it)" % name)


def _vorbis_info(path):
    """(channels, rate, seconds) from the Ogg/Vorbis headers and last page."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"OggS":
        raise ValueError("not an Ogg stream")
    segments = data[26]
    body = 27 + segments
    packet = data[body:body + 30]
    if packet[:7] != b"\x01vorbis":
        raise ValueError("first packet is not a Vorbis identification header")
    channels = packet[11]
    rate = struct.unpack("<I", packet[12:16])[0]
    last = data.rfind(b"OggS")
    granule = struct.unpack("<q", data[last + 6:last + 14])[0]
    return channels, rate, granule / float(rate)


def check_sounds(folder, errors):
    for name in MUSIC:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            errors.append("%s: missing" % name)
            continue
        try:
            channels, rate, seconds = _vorbis_info(path)
        except ValueError as e:
            errors.append("%s: %s" % (name, e))
            continue
        if (channels, rate) != (2, 22050):
            errors.append("%s: %d channels at %d Hz, expected stereo 22050 Hz"
                          % (name, channels, rate))
        if not 20 <= seconds <= 60:
            errors.append("%s: %.1f s long, expected 20-60 s" % (name, seconds))
    path = os.path.join(folder, "1.wav")
    try:
        with wave.open(path) as w:
            seconds = w.getnframes() / float(w.getframerate())
            if (w.getframerate(), w.getsampwidth()) != (22050, 2) or \
                    w.getnchannels() not in (1, 2):
                errors.append("1.wav: %d Hz, %d bytes, %d channels; expected "
                              "22050 Hz 16-bit" % (w.getframerate(),
                                                   w.getsampwidth(), w.getnchannels()))
            if not 0.3 <= seconds <= 0.6:
                errors.append("1.wav: %.2f s long, expected 0.3-0.6 s" % seconds)
    except (OSError, wave.Error, EOFError) as e:
        errors.append("1.wav: %s" % e)


def check_save(folder, errors):
    path = os.path.join(folder, "2.png")
    if not os.path.exists(path):
        errors.append("2.png: missing (the default save file)")
        return
    with open(path, "rb") as f:
        text = f.read().decode("ascii", "replace")
    lines = text.split("\n")
    if lines[-1] != "":
        errors.append("2.png: last line does not end with a newline")
    lines = lines[:-1]
    if len(lines) != SAVE_LINES:
        errors.append("2.png: %d lines, expected %d" % (len(lines), SAVE_LINES))
    bad = [i + 1 for i, l in enumerate(lines) if not re.fullmatch(r"-?\d+", l)]
    if bad:
        errors.append("2.png: lines %s are not decimal integers" % bad)


def main(argv):
    if len(argv) != 2:
        print("usage: data_check.py DATA_FOLDER", file=sys.stderr)
        return 2
    folder = argv[1]
    errors = []
    if not os.path.isdir(folder):
        errors.append("%s: no such folder" % folder)
    else:
        for check in (check_pictures, check_font, check_sounds, check_save):
            check(folder, errors)
    for e in errors:
        print("FAIL " + e)
    if errors:
        print("data check: %d problem(s) in %s" % (len(errors), folder))
        return 1
    print("data check: %s is complete" % folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
