"""Where the game puts the title letters around the second title picture.

The intro centres the second picture at (x2, y2) and writes "QU" at
x2 - 55 and "PZ" at x2 + 100 with the 80-point face, tops at y2 + 34.  The
picture is a plaque behind the O between them, so its size and the O's
place inside it follow from the font's real metrics; both title modules and
the contact sheet's mock use these numbers.
"""

import numpy as np
from PIL import ImageFont

QU_DX = -55
PZ_DX = 100
TEXT_DY = 34
SIZE = 80


def _ink(font, text):
    """Ink box (x0, y0, x1, y1) of text drawn with its origin at (0, 0)."""
    from PIL import Image, ImageDraw
    im = Image.new("L", (400, 200), 0)
    ImageDraw.Draw(im).text((100, 50), text, font=font, fill=255)
    a = np.asarray(im) > 96
    ys, xs = np.nonzero(a)
    return xs.min() - 100, ys.min() - 50, xs.max() + 1 - 100, ys.max() + 1 - 50


def _word(font_path):
    """Ink edges of the word in picture coordinates, and the font's own O."""
    font = ImageFont.truetype(font_path, SIZE)
    ascent, _ = font.getmetrics()
    qu, pz, o = _ink(font, "QU"), _ink(font, "PZ"), _ink(font, "O")
    u, p = _ink(font, "U"), _ink(font, "P")
    return {
        "left": QU_DX + qu[0], "right": PZ_DX + pz[2],
        "u_left": QU_DX + qu[2] - (u[2] - u[0]), "u_right": QU_DX + qu[2],
        "p_left": PZ_DX + pz[0], "p_right": PZ_DX + pz[0] + (p[2] - p[0]),
        "cap_top": TEXT_DY + _ink(font, "H")[1], "baseline": TEXT_DY + ascent,
        "o_w": o[2] - o[0], "o_h": o[3] - o[1],
    }


def picture_size(font_path):
    """(w, h) of the second title picture.

    The U starts a few pixels inside the picture's left edge whatever the
    width, so the right edge is put as far beyond the P: the picture frames
    U-O-P alike on both sides and the O sits in its middle.  (The word as a
    whole then lands a few pixels left of the screen's centre, since "QU"
    is wider than "PZ"; no width centres both.)  The height centres the
    capitals on the picture, and so on the screen.
    """
    m = _word(font_path)
    w = m["u_left"] + m["p_right"]
    h = m["cap_top"] + m["baseline"]
    return int(w), int(h)


def layout(font_path):
    """Return (o_cx, o_cy, o_rx, o_ry) of the O inside the picture.

    The O is the font's own round capital: as wide and as tall as its O,
    centred in the gap between the ink of the U and the P and on the middle
    of the capitals.  The gap is wider than that O, so the space is shared
    out evenly on both sides rather than stretching the O to fill it.
    """
    m = _word(font_path)
    o_cx = (m["u_right"] + m["p_left"]) / 2.0
    o_cy = (m["cap_top"] + m["baseline"]) / 2.0
    # half a pixel more than the glyph's ink, whose edge pixels are partly lit
    o_rx = m["o_w"] / 2.0 + 0.5
    o_ry = m["o_h"] / 2.0 + 0.5
    return o_cx, o_cy, o_rx, o_ry


def o_mask(xx, yy, cx, cy, rx, ry, ss, stroke=(0.46, 0.6)):
    """Anti-aliased elliptical ring for the O.

    stroke gives the counter's radii as fractions of the outer ones, (side,
    top); these keep the sides of the tall O about as heavy as its top and
    bottom, like the font's bold O.
    """
    def inside(ax, ay):
        e = np.hypot((xx - cx) / ax, (yy - cy) / ay)
        return np.clip((1.0 - e) * min(ax, ay) * ss + 0.5, 0, 1)
    return inside(rx, ry) * (1 - inside(rx * stroke[0], ry * stroke[1]))


def mock(picture, font_path, background=None):
    """The final title frame as the game draws it, over an optional
    background standing in for the starfield or the closed curtain."""
    from PIL import Image, ImageDraw
    screen = background.copy() if background is not None else \
        Image.new("RGB", (320, 240), (0, 0, 0))
    w, h = picture.size
    x2, y2 = (320 - w) // 2, (240 - h) // 2
    screen.paste(picture, (x2, y2))
    font = ImageFont.truetype(font_path, SIZE)
    d = ImageDraw.Draw(screen)
    d.text((x2 + QU_DX, y2 + TEXT_DY), "QU", font=font, fill=(255, 255, 255))
    d.text((x2 + PZ_DX, y2 + TEXT_DY), "PZ", font=font, fill=(255, 255, 255))
    return screen
