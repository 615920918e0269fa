"""Where the game puts the title letters around the second title picture.

The intro centres the second picture at (x2, y2) and writes "QU" at
x2 - 55 and "PZ" at x2 + 100 with the 80-point face, tops at y2 + 34.  The
picture is the O between them, so its size and the O's place inside it
follow from the font's real metrics; both title modules and the contact
sheet's mock use these numbers.
"""

import numpy as np
from PIL import ImageFont

QU_DX = -55
PZ_DX = 100
TEXT_DY = 34
SIZE = 80

# Chosen so the whole word QU-O-PZ is centred on the 320-wide screen and
# the O sits centred on the capitals: see layout() for the derivation.
PICTURE_W = 162
PICTURE_H = 160


def _ink(font, text):
    """Ink box (x0, y0, x1, y1) of text drawn with its origin at (0, 0)."""
    import numpy as np
    from PIL import Image, ImageDraw
    im = Image.new("L", (400, 200), 0)
    ImageDraw.Draw(im).text((100, 50), text, font=font, fill=255)
    a = np.asarray(im) > 96
    ys, xs = np.nonzero(a)
    return xs.min() - 100, ys.min() - 50, xs.max() + 1 - 100, ys.max() + 1 - 50


def layout(font_path):
    """Return (o_cx, o_cy, o_rx, o_ry) of the O inside the picture.

    The O is centred between the ink of the U and the P, vertically on the
    middle of the capitals, and as large as the gap allows with a few
    pixels tucked under the neighbouring letters (drawn on top) so the
    word reads as one.
    """
    font = ImageFont.truetype(font_path, SIZE)
    ascent, _ = font.getmetrics()
    u_right = QU_DX + _ink(font, "QU")[2]
    p_left = PZ_DX + _ink(font, "PZ")[0]
    cap_top = TEXT_DY + _ink(font, "H")[1]
    baseline = TEXT_DY + ascent
    o_cx = (u_right + p_left) / 2.0
    o_cy = (cap_top + baseline) / 2.0
    # as tall as a round capital (caps plus overshoot), as wide as the gap
    # with a pixel or two tucked under the neighbours
    o_ry = (baseline - cap_top) / 2.0 + 2.0
    o_rx = (p_left - u_right) / 2.0 + 2.0
    return o_cx, o_cy, o_rx, o_ry


def o_mask(xx, yy, cx, cy, rx, ry, ss, stroke=(0.52, 0.66)):
    """Anti-aliased elliptical ring for the O; stroke = (side, top) as a
    fraction of the radii that stays solid, like a bold letter's O whose
    sides are heavier than its top and bottom."""
    def inside(ax, ay):
        e = np.hypot((xx - cx) / ax, (yy - cy) / ay)
        return np.clip((1.0 - e) * min(ax, ay) * ss + 0.5, 0, 1)
    return inside(rx, ry) * (1 - inside(rx * stroke[0], ry * stroke[1]))


def mock(picture, font_path, background=None):
    """The final title frame as the game draws it, over an optional
    background standing in for the starfield."""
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
