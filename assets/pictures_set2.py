"""Picture set 2 ("arcade"): flat pixel sprites, cabinet steel, hazard
stripes and phosphor green.

Everything here is drawn on a coarse pixel grid and enlarged with hard
edges, so the set looks like an old arcade board next to set 1's smooth
jewels.  Each function returns a uint8 RGB array snapped to 565 colours.
"""

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import gems
import palette as P
import shapes
import title
from imaging import blank, to565

FONT = None  # set by generate.py to the freshly built game font


def _nearest(a, k):
    """Enlarge by an integer factor with hard pixel edges."""
    return np.repeat(np.repeat(a, k, axis=0), k, axis=1)


def _outline(mask):
    """One-pixel ring just outside a boolean mask (8-neighbourhood)."""
    h, w = mask.shape
    p = np.pad(mask, 1)
    grown = np.zeros_like(mask)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            grown |= p[1 + dy:1 + dy + h, 1 + dx:1 + dx + w]
    return grown & ~mask


def quop(kind):
    """Quop kind 1..6 on the board: a 16x16 flat sprite on black."""
    return to565(gems.flat_sprite(gems.set2_mask(kind), P.QUOP[kind - 1]))


def marker(pointing_right):
    """Menu marker: green double chevron beside the entry, on black.

    The left marker points right, at the entry; the right one mirrors it.
    """
    fine = shapes.chevrons_right(22 * 8)
    m = fine.reshape(22, 8, 22, 8).mean(axis=(1, 3))
    a = gems.flat_sprite(m, P.PHOSPHOR)
    if not pointing_right:
        a = a[:, ::-1]
    return to565(a)


def _pixel_text(text, size):
    """Text rendered without anti-aliasing: a boolean mask, tightly cropped."""
    font = ImageFont.truetype(FONT, size)
    im = Image.new("1", (size * len(text) * 2, size * 2), 0)
    ImageDraw.Draw(im).text((2, 2), text, font=font, fill=1)
    a = np.asarray(im, dtype=bool)
    ys, xs = np.nonzero(a)
    return a[ys.min():ys.max() + 1, xs.min():xs.max() + 1]


def _arcade_bands(h):
    """Colour per row for arcade lettering: yellow top to red bottom."""
    stops = [P.HAZARD, P.HAZARD, P.QUOP[0], P.QUOP[0], P.QUOP[5]]
    rows = []
    for y in range(h):
        t = y / max(1, h - 1) * (len(stops) - 1)
        i = min(int(t), len(stops) - 2)
        rows.append(P.mix(stops[i], stops[i + 1], t - i))
    return np.asarray(rows, dtype=np.float64)


def logo():
    """Game logo (title, splash, failure screen): 114x68 on black.

    Chunky two-by-three pixel lettering over the six sprites.
    """
    w, h = 114, 68
    a = blank(w, h)
    size = 16
    while 2 * _pixel_text("QUOPZ", size).shape[1] + 2 > w - 2:
        size -= 1
    text = _pixel_text("QUOPZ", size)
    big = np.repeat(np.repeat(text, 3, axis=0), 2, axis=1)
    th, tw = big.shape
    x0, y0 = (w - tw) // 2, 6
    colours = _arcade_bands(th)
    # a deep drop shadow and an outline, like a cabinet marquee
    shadow = np.zeros((h, w), dtype=bool)
    shadow[y0 + 3:y0 + 3 + th, x0 + 2:x0 + 2 + tw] = big[:h - y0 - 3]
    glyph = np.zeros((h, w), dtype=bool)
    glyph[y0:y0 + th, x0:x0 + tw] = big
    a[shadow & ~glyph] = (120, 0, 60)
    a[_outline(glyph) & ~shadow] = (60, 20, 0)
    for y in range(th):
        row = glyph[y0 + y]
        a[y0 + y][row] = colours[y]
    # scanlines across the lettering
    a[y0 + 1:y0 + th:3][glyph[y0 + 1:y0 + th:3]] *= 0.78
    # the six sprites in a row underneath
    for k in range(6):
        x = 3 + k * 18 + 1
        y = h - 16 - 2
        a[y:y + 16, x:x + 16] = gems.flat_sprite(gems.set2_mask(k + 1), P.QUOP[k])
    return to565(a)


def _hazard(h, w, phase=0):
    """Diagonal yellow/black hazard stripes."""
    y, x = np.mgrid[0:h, 0:w]
    on = ((x + y + phase) // 6) % 2 == 0
    a = np.zeros((h, w, 3))
    a[on] = P.HAZARD
    a[~on] = (24, 20, 8)
    return a


def _brushed(h, w, seed):
    """Steel plate: horizontal grain in a few grey levels."""
    rng = np.random.default_rng(seed)
    grain = rng.normal(0, 1, (h, 1)) * 5 + rng.normal(0, 1, (h, w)) * 3
    a = np.empty((h, w, 3))
    a[:, :] = P.STEEL
    a += grain[:, :, None]
    return a


def _rivet(a, x, y):
    a[y - 1:y + 2, x - 1:x + 2] = P.STEEL_DARK
    a[y - 1, x - 1:x + 1] = P.STEEL_LIGHT
    a[y, x - 1] = P.STEEL_LIGHT
    a[y, x] = (200, 208, 214)


def panel():
    """Side panel, 80x240 at x 240: riveted steel with green LCD windows.

    White labels and numbers land in near-black LCD windows, and the quops
    (drawn with their black backgrounds) sit in black sockets with a green
    phosphor edge, so the white boxes the game draws frame them cleanly.
    """
    w, h = 80, 240
    a = _brushed(h, w, 43)
    # hazard stripe down the edge that faces the board
    a[:, 0:4] = _hazard(h, 4)
    a[:, 4] = P.STEEL_DARK
    a[:, 79] = P.STEEL_DARK
    a[0, :] = P.STEEL_LIGHT
    a[239, :] = P.STEEL_DARK

    def lcd(x0, y0, x1, y1):
        a[y0 - 1, x0 - 1:x1 + 1] = P.STEEL_DARK     # sunken bezel
        a[y0 - 1:y1 + 1, x0 - 1] = P.STEEL_DARK
        a[y1, x0 - 1:x1 + 1] = P.STEEL_LIGHT
        a[y0 - 1:y1 + 1, x1] = P.STEEL_LIGHT
        win = a[y0:y1, x0:x1]
        win[:] = (6, 20, 12)
        win[::2] = (10, 28, 16)                    # faint scanlines

    lcd(6, 4, 77, 97)          # scores, timer, "Next:"
    lcd(6, 99, 77, 238)        # quop counters

    def socket(x0, y0):
        a[y0 - 1:y0 + 17, x0 - 1:x0 + 17] = P.scale(P.PHOSPHOR, 0.55)
        a[y0:y0 + 16, x0:x0 + 16] = 0

    socket(32, 78)
    for r in range(6):
        socket(16, 122 + 19 * r)
    return to565(np.clip(a, 0, 255))


def door(left):
    """Blast door half, 160x240, closing with its partner in the middle.

    Riveted steel with ribs, a hazard band along the meeting edge and half
    of a round lock that only looks whole when both doors are shut.
    """
    w, h = 160, 240
    a = _brushed(h, w, 39 if left else 40)
    y, x = np.mgrid[0:h, 0:w]
    u = (159 - x) if left else x           # distance from the meeting edge
    # horizontal ribs every 30 rows
    rib = (y % 30)
    a[rib == 0] = P.STEEL_LIGHT
    a[rib == 1] = P.scale(P.STEEL, 1.15)
    a[rib == 28] = P.scale(P.STEEL, 0.7)
    a[rib == 29] = P.STEEL_DARK
    # hazard band along the meeting edge
    band = (u >= 2) & (u < 14)
    haz = _hazard(h, w, phase=0 if left else 3)
    a[band] = haz[band]
    a[(u < 2)] = P.STEEL_DARK
    a[(u == 14)] = P.STEEL_DARK
    a[(u == 15)] = P.STEEL_LIGHT
    # rivets along the outer edge and between the ribs
    for ry in range(15, h, 30):
        for rx in (8, 150):
            _rivet(a, rx if left else w - 1 - rx, ry)
    # outer frame
    a[:, (0 if left else w - 1)] = P.STEEL_DARK
    # half of the lock wheel, centred on the seam
    cy = 120
    d = np.hypot(u + 0.5, y - cy)
    a[(d < 42) & (d >= 38)] = P.STEEL_DARK
    a[(d < 38)] = P.scale(P.STEEL, 0.8)
    a[(d < 36) & (d >= 33)] = P.HAZARD
    a[(d < 33)] = P.STEEL_DARK
    a[(d < 31)] = P.scale(P.STEEL, 0.9)
    # lock spokes
    ang = np.degrees(np.arctan2(y - cy, u + 0.5))
    spoke = (np.abs(((ang + 15) % 60) - 30) < 6) & (d < 30) & (d > 10)
    a[spoke] = P.STEEL_LIGHT
    a[(d < 10)] = P.PHOSPHOR
    a[(d < 7)] = P.scale(P.PHOSPHOR, 0.5)
    return to565(np.clip(a, 0, 255))


def title_first():
    """First title picture: a heap of giant sprites for the O to shove off."""
    k = 3
    w, h = 3 * 18 * k - 2 * k, 2 * 18 * k
    a = blank(w, h)
    order = [4, 1, 6, 3, 5, 2]
    for i, kind in enumerate(order):
        row, col = divmod(i, 3)
        s = gems.flat_sprite(gems.set2_mask(kind), P.QUOP[kind - 1])
        big = _nearest(s, k)
        x = col * 18 * k
        y = row * 18 * k
        a[y:y + 16 * k, x:x + 16 * k] = big
    return to565(a)


def title_o():
    """Second title picture: a riveted steel monitor whose dark screen holds
    the O of QUOPZ, a six-colour ring drawn like a quop sprite.

    The game blits it whole over the black title screen and, once the intro
    has painted it in, over the closed blast doors, so it is a piece of the
    cabinet rather than a patch of black.  "QU" and "PZ" are written across
    its left and right edges; the O is sized and placed from the font like
    set 1's (see title.layout).
    """
    w, h = title.picture_size(FONT)
    ocx, ocy, rx, ry = title.layout(FONT)
    a = _brushed(h, w, 41)
    # raised steel bezel, lit top and left, inside a dark seam that parts it
    # from the doors' own steel
    a[1, 1:w - 1] = P.STEEL_LIGHT
    a[1:h - 1, 1] = P.STEEL_LIGHT
    a[h - 2, 1:w - 1] = P.scale(P.STEEL, 0.7)
    a[1:h - 1, w - 2] = P.scale(P.STEEL, 0.7)
    a[[0, h - 1], :] = P.STEEL_DARK
    a[:, [0, w - 1]] = P.STEEL_DARK
    # the screen, sunk into the bezel, with the panel's faint scanlines
    b = 8
    a[b - 1, b - 1:w - b + 1] = P.STEEL_DARK
    a[b - 1:h - b + 1, b - 1] = P.STEEL_DARK
    a[h - b, b - 1:w - b + 1] = P.STEEL_LIGHT
    a[b - 1:h - b + 1, w - b] = P.STEEL_LIGHT
    screen = a[b:h - b, b:w - b]
    screen[:] = (6, 20, 12)
    screen[::2] = (10, 28, 16)
    for x in (4, w // 2, w - 5):
        for y in (4, h - 5):
            _rivet(a, x, y)
    # the O as a sprite of its own: hard-edged, outlined and lit like a quop
    yy, xx = np.mgrid[0:h, 0:w] + 0.5
    ring = title.o_mask(xx, yy, ocx, ocy, rx, ry, 1.0) > 0.5
    ang = (np.degrees(np.arctan2((yy - ocy) / ry, (xx - ocx) / rx)) + 120) % 360
    cols = np.asarray(P.QUOP, dtype=np.float64)[(ang // 60).astype(int)]
    sprite = gems.flat_sprite(ring.astype(float), (255, 255, 255)) / 255.0
    o = cols * sprite
    o[1::2] *= 0.85                          # scanlines
    a[ring] = o[ring]
    # a few pixel twinkles above and below the word, like an attract mode
    for (px, py, c) in ((w // 2 - 30, 20, 1), (w // 2 + 34, 15, 3),
                        (w // 2 + 24, h - 19, 4), (w // 2 - 40, h - 16, 5),
                        (w // 2 + 3, 12, 0)):
        col = np.asarray(P.QUOP[c], dtype=np.float64)
        a[py, px - 2:px + 3] = col * 0.6
        a[py - 2:py + 3, px] = col * 0.6
        a[py, px] = (255, 255, 255)
    return to565(np.clip(a, 0, 255))


def pictures():
    """File name -> (role, maker) for every set-2 picture."""
    out = {
        "36.png": ("logo (title, splash, failure screen)", logo),
        "37.png": ("menu marker, left of entry", lambda: marker(True)),
        "38.png": ("menu marker, right of entry", lambda: marker(False)),
        "43.png": ("side panel", panel),
        "39.png": ("blast door, left half", lambda: door(True)),
        "40.png": ("blast door, right half", lambda: door(False)),
        "41.png": ("title picture 1 (pushed away)", title_first),
        "42.png": ("title picture 2 (the O)", title_o),
    }
    for k in range(1, 7):
        out["%d.png" % (29 + k)] = ("quop kind %d (%s %s)" % (
            k, ["orange", "yellow", "green", "blue", "purple", "red"][k - 1],
            gems.SET2_NAMES[k - 1]), (lambda k=k: quop(k)))
    return out
