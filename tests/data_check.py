#!/usr/bin/python3
"""Check a generated data folder against what the game relies on.

    /usr/bin/python3 tests/data_check.py build/data

Exits non-zero, listing every problem, if a file is missing or has the
wrong size, format or contents for the way the game loads it, if the font
no longer fits the texts into the places the game draws them, or if the
music and the shot miss their levels, loudness and lengths (sound_check.py,
whose figures it prints).
"""

import ctypes
import os
import re
import struct
import sys
import wave

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont
from PIL import Image

import sound_check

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
    (_files([26, 41]), _fits, True),                                   # title, first
    (_files([27, 42]), _fits, False),                                  # title plaques
    (_files([29]), (320, 240), False),                                 # intro
]

# The characters that draw the console's controls, and the glyph DejaVu
# has for each; the game font must map them to new glyphs instead.
SYMBOLS = {";": "semicolon", "<": "less", ">": "greater", "*": "asterisk",
           "[": "bracketleft", "~": "asciitilde", "{": "braceleft",
           "`": "grave"}

# Texts the game draws at fixed places, measured with SDL_ttf as the game
# renders them.  Menu entries at 18 px, with their highlight width: the
# highlight starts at the entry's x and its right-hand marker stands at
# x + width, so the label must end by then; an option entry is checked with
# every value it can show.
MENU_ENTRIES = (
    [("Single Player", 120), ("Multi-Player", 110), ("High Scores", 101),
     ("Options", 65), ("Quit", 38), ("Timer Mode", 95), ("FreePlay", 75),
     ("Fixed Timer", 103), ("Relative Timer", 128)]
    + [("Players: %d" % n, 95) for n in range(2, 7)]
    + [("Quop Speed: %d" % n, 120) for n in range(1, 4)])
# A label much narrower than its highlight sits visibly off-centre in it.
MENU_FILL = 0.8

# High-score lines at 18 px: label and value from a fixed x, with the
# highlight width the line was laid out for; a small value ends about there,
# a five-digit one still on the screen.
HIGH_SCORE_LINES = [
    ("Overall High Score: ", 57, 206), ("Highest Score in 1 Shot: ", 34, 252),
    ("Longest Time In Rel.Timer: ", 21, 278), ("HighScore without Missing: ", 25, 270),
    ("Most Sets in 1 Shot: ", 55, 210), ("Most Quops in 1 Shot: ", 51, 218),
    ("Highscore in Rel.Timer: ", 48, 224)]

# Other lines, as (text, face size in pixels, widest rendering that stays in
# place).
LINES = [
    # the tutorial's band spans the screen and its lines start at x 3
    ("message.  Using > * [ ~ { ` , you can control", 14, 316),
    ("Whenever you score points, some time is added", 14, 316),
    ("to the clock.  If you run out of time, you lose!", 14, 316),
    ("you can press START to skip to the next one.", 14, 316),
    ("In the game, [ ~ { `  will move the quop.  ", 14, 316),
    # the results screen: the footer at x 15, the players' scores at x 22
    ("Press <  to continue, SELECT to view game", 14, 305),
    ("1P: 120 2P: 100 3P: 100 4P: 100 5P: 100 6P: 100", 14, 298),
    # a message box is 6 pixels wider than its message and must fit the screen
    ("Get as many points as you can in 1 Minute", 14, 314),
    ("Congratulations, youve completed Quopz!", 14, 314),
]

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
        g = font["glyf"][glyph]
        if abs((g.xMax - g.xMin) - (g.yMax - g.yMin)) > 0.02 * (g.yMax - g.yMin):
            errors.append("1.ttf: %r is %dx%d units, no longer round"
                          % (ch, g.xMax - g.xMin, g.yMax - g.yMin))
    # the originals stay, since accented letters are built from them
    if "grave" not in font.getGlyphOrder() or cmap.get(0xE0) is None:
        errors.append("1.ttf: lost the grave accent or a-grave")
    for name in ("FONT-LICENSE.txt",):
        if not os.path.exists(os.path.join(folder, name)):
            errors.append("%s: missing (the font's licence must ship with it)" % name)


class _TextMeasure:
    """Widths of rendered texts from SDL_ttf itself, hinting and all."""

    def __init__(self, path):
        self.lib = ctypes.CDLL("libSDL_ttf-2.0.so.0")
        self.lib.TTF_OpenFont.restype = ctypes.c_void_p
        self.lib.TTF_OpenFont.argtypes = [ctypes.c_char_p, ctypes.c_int]
        self.lib.TTF_CloseFont.argtypes = [ctypes.c_void_p]
        self.lib.TTF_SizeText.argtypes = [ctypes.c_void_p, ctypes.c_char_p,
                                          ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
        if self.lib.TTF_Init() != 0:
            raise OSError("TTF_Init failed")
        self.path = path
        self.faces = {}

    def width(self, text, size):
        if size not in self.faces:
            face = self.lib.TTF_OpenFont(self.path.encode(), size)
            if not face:
                raise OSError("SDL_ttf cannot open %s at %d px" % (self.path, size))
            self.faces[size] = face
        w, h = ctypes.c_int(), ctypes.c_int()
        if self.lib.TTF_SizeText(self.faces[size], text.encode("latin-1"),
                                 ctypes.byref(w), ctypes.byref(h)) != 0:
            raise OSError("SDL_ttf cannot measure %r" % text)
        return w.value

    def close(self):
        for face in self.faces.values():
            self.lib.TTF_CloseFont(face)
        self.lib.TTF_Quit()


def check_text_fit(folder, errors):
    path = os.path.join(folder, "1.ttf")
    if not os.path.exists(path):
        return                      # check_font reports it
    try:
        measure = _TextMeasure(path)
    except OSError as e:
        errors.append("1.ttf: cannot measure texts with SDL_ttf (%s)" % e)
        return
    try:
        for text, box in MENU_ENTRIES:
            w = measure.width(text, 18)
            if w > box:
                errors.append("1.ttf: menu entry %r is %d px wide at 18 px, past its "
                              "%d px highlight" % (text, w, box))
            elif w < MENU_FILL * box:
                errors.append("1.ttf: menu entry %r is %d px wide at 18 px, off-centre "
                              "in its %d px highlight" % (text, w, box))
        for label, x, box in HIGH_SCORE_LINES:
            w = measure.width(label + "0", 18)
            if not MENU_FILL * box <= w <= box:
                errors.append("1.ttf: high-score line %r is %d px wide at 18 px, laid "
                              "out for %d px" % (label + "0", w, box))
            end = x + measure.width(label + "99999", 18)
            if end > 320:
                errors.append("1.ttf: high-score line %r with a five-digit value "
                              "ends at x %d, off the screen" % (label, end))
        for text, size, widest in LINES:
            w = measure.width(text, size)
            if w > widest:
                errors.append("1.ttf: %r is %d px wide at %d px, more than the %d px "
                              "it has" % (text, w, size, widest))
    finally:
        measure.close()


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
        if not 90 <= seconds <= 120:
            errors.append("%s: %.1f s long, expected 90-120 s" % (name, seconds))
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
        for check in (check_pictures, check_font, check_text_fit, check_sounds,
                      sound_check.check, check_save):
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
