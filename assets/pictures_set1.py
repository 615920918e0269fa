"""Picture set 1 ("jewels"): cut gems, brass and night-blue, red velvet.

Each function returns the finished picture as a uint8 RGB array already
snapped to the 565 screen colours.
"""

import math

import numpy as np

import gems
import palette as P
import shapes
import title
from imaging import (blank, blur, finish, mask_from_draw, paint, shade,
                     text_mask)

SS = 8


def quop(kind):
    """Quop kind 1..6 on the board: a 16x16 cut gem on black."""
    return finish(gems.set1_gem(kind, 16 * SS)[0], SS)


def _brass(mask, bevel):
    """A bevelled brass surface over a mask (hi-res)."""
    diffuse, specular = shade(blur(mask, bevel) * bevel * 1.5, shininess=20)
    base = np.asarray(P.BRASS, dtype=np.float64)
    col = base[None, None, :] * (0.25 + 0.95 * diffuse[:, :, None])
    col += specular[:, :, None] * np.asarray(P.BRASS_LIGHT) * 0.8
    return np.clip(col, 0, 255)


def marker(pointing_right):
    """Menu marker: a brass arrow gem beside the chosen entry, on black.

    The left marker points right, at the entry; the right one mirrors it.
    """
    n = 22 * SS
    mask = shapes.arrow_right(n)
    a = _brass(mask, n * 0.05) * mask[:, :, None]
    if not pointing_right:
        a = a[:, ::-1]
    return finish(a, SS)


def logo():
    """Game logo (title, splash, failure screen): 114x68 on black.

    Brass lettering over a line of the six gems.
    """
    w, h, s = 114, 68, 4
    W, H = w * s, h * s
    a = blank(W, H)
    # condensed only so far that the word spans the brass rule under it:
    # the game font is narrow already
    letters = text_mask(W, H, (W / 2, 3 * s), "QUOPZ", FONT, 41 * s,
                        anchor="mt", stretch_x=0.85)
    rim = np.clip(blur(letters, 1.2 * s) * 3.0, 0, 1)
    paint(a, rim, P.BRASS_DARK)
    face = _brass(letters, 2.5 * s)
    # warm top-to-bottom gradient across the lettering
    yy = np.linspace(1.25, 0.85, H)[:, None, None]
    face = np.clip(face * yy, 0, 255)
    a = a * (1 - letters[:, :, None]) + face * letters[:, :, None]
    # a brass rule with pointed ends between the word and the gems
    rule = mask_from_draw(W, H, lambda d: d.polygon(
        [(4 * s, 48 * s), (14 * s, 46.5 * s), (100 * s, 46.5 * s),
         (110 * s, 48 * s), (100 * s, 49.5 * s), (14 * s, 49.5 * s)], fill=255))
    a = a * (1 - rule[:, :, None]) + _brass(rule, 0.8 * s) * rule[:, :, None]
    # six gems under the word, spaced evenly
    gem = 12
    for k in range(6):
        g, m = gems.set1_gem(k + 1, gem * s)
        x = int(round((w - 6 * gem - 5 * 5) / 2 + k * (gem + 5))) * s
        y = (h - gem - 3) * s
        region = a[y:y + gem * s, x:x + gem * s]
        region[:] = region * (1 - m[:, :, None]) + g
    return finish(a, s)


def panel():
    """Side panel, 80x240 at x 240: night-blue plate with brass trim.

    The game writes white labels and numbers over it and frames them with
    translucent white boxes, so every text area sits in a dark sunken well;
    the quops it shows (next quop, and the six counters) are drawn with
    their black backgrounds, so those spots are black gem sockets.
    """
    s = 4
    W, H = 80 * s, 240 * s
    y, x = np.mgrid[0:H, 0:W] / float(s)
    # fine diagonal lattice, like engraved metal, kept subtle
    lattice = (np.abs(((x + y) % 8) - 4) < 0.6) | (np.abs(((x - y) % 8) - 4) < 0.6)
    a = blank(W, H, P.NAVY)
    a[lattice] = np.asarray(P.NAVY_LIGHT) * 0.8
    vignette = 1.0 - 0.25 * ((x - 40) / 40) ** 2
    a *= vignette[:, :, None]

    def rect(x0, y0, x1, y1, r=0):
        return mask_from_draw(W, H, lambda d: d.rounded_rectangle(
            [x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], radius=r * s, fill=255))

    # outer brass frame
    frame = rect(0, 0, 80, 240) - rect(3, 3, 77, 237, 3)
    frame = np.clip(frame, 0, 1)
    a = a * (1 - frame[:, :, None]) + _brass(frame, 1.5 * s) * frame[:, :, None]

    def well(x0, y0, x1, y1):
        nonlocal a
        m = rect(x0, y0, x1, y1, 2)
        inner = np.asarray(P.NAVY_DEEP, dtype=np.float64)
        # sunken: dark upper-left lip, light lower-right lip
        d, _ = shade(blur(1 - m, 1.0 * s) * 2.0 * s)
        col = inner[None, None, :] * (0.6 + 0.8 * d[:, :, None])
        a = a * (1 - m[:, :, None]) + col * m[:, :, None]

    well(4, 4, 76, 96)       # scores, timer and "Next:"
    well(4, 99, 76, 237)     # quop counters

    def socket(x0, y0):
        nonlocal a
        ring = rect(x0 - 2, y0 - 2, x0 + 18, y0 + 18, 2)
        a = a * (1 - ring[:, :, None]) + _brass(ring, 1.0 * s) * ring[:, :, None]
        hole = rect(x0, y0, x0 + 16, y0 + 16)
        paint(a, hole, (0, 0, 0))

    socket(32, 78)
    for r in range(6):
        socket(16, 122 + 19 * r)
    return finish(a, s, dither=True)


_stage_cache = {}


def _stage():
    """Both closed curtains as one 320x240 painting (float, 2x).

    Painted whole so the pelmet's swags and the medallion where the halves
    meet line up exactly; curtain() cuts it in two.
    """
    if "stage" in _stage_cache:
        return _stage_cache["stage"]
    s = 2
    W, H = 320 * s, 240 * s
    y, x = np.mgrid[0:H, 0:W] / float(s)
    # distance from the meeting edge, so the halves are mirror images
    u = np.abs(x - 160)
    # folds get narrower towards the outer edges and sway a little
    phase = (u / 160.0) ** 0.85 * 9.0 * 2 * math.pi + 0.6 * np.sin(y / 70.0 + u / 40.0)
    fold = 0.5 + 0.5 * np.cos(phase)
    light = 0.28 + 0.72 * fold ** 1.6 + 0.25 * fold ** 12
    drop = 1.0 - 0.35 * (y / 240.0)
    a = np.asarray(P.VELVET, dtype=np.float64)[None, None, :] * (light * drop)[:, :, None]
    a[:, :, 0] += 40 * fold ** 12      # velvet sheen is warmer than the body
    # the meeting edge casts a dark seam
    a *= (1 - 0.7 * np.exp(-u / 3.0))[:, :, None]
    # pelmet: eight draped swags, each hanging lowest in its middle
    period = 40.0
    p = (x % period) / period
    hang = 30 + 9 * np.sin(p * math.pi)
    pel = np.clip((hang - y) * s, 0, 1)
    depth = np.clip(y / hang, 0, 1)
    drape = 0.55 + 0.45 * np.cos(depth * math.pi * 3.0) ** 2
    drape *= 0.7 + 0.3 * np.sin(p * math.pi)
    pel_col = np.asarray(P.VELVET, dtype=np.float64)[None, None, :] * \
        (0.55 + 0.5 * drape)[:, :, None]
    a = a * (1 - pel[:, :, None]) + pel_col * pel[:, :, None]
    # brass cord along the swags' lower edge and a rail along the top
    cord = np.clip(1.6 - np.abs(y - hang) * 1.2, 0, 1)
    rail = ((y >= 0) & (y < 4)).astype(np.float64)
    for m in (cord, rail):
        a = a * (1 - m[:, :, None]) + _brass(m, 1.0 * s) * m[:, :, None]
    # hem with a brass trim along the bottom
    hem = ((y > 232) & (y < 236)).astype(np.float64)
    a = a * (1 - hem[:, :, None]) + _brass(hem, 1.0 * s) * hem[:, :, None]
    # medallion where the curtains meet: a brass ring holding the orange gem
    d = np.hypot(x - 160, y - 24)
    ring = np.clip((15 - d) * s, 0, 1)
    a = a * (1 - ring[:, :, None]) + _brass(ring, 2.0 * s) * ring[:, :, None]
    gem = 20
    g, m = gems.set1_gem(1, gem * s)
    x0, y0 = (160 - gem // 2) * s, (24 - gem // 2) * s
    reg = a[y0:y0 + gem * s, x0:x0 + gem * s]
    inner = np.clip((11 - d[y0:y0 + gem * s, x0:x0 + gem * s]) * s, 0, 1)
    reg[:] = reg * (1 - inner[:, :, None]) + g * inner[:, :, None]
    _stage_cache["stage"] = (np.clip(a, 0, 255), s)
    return _stage_cache["stage"]


def curtain(left):
    """Stage curtain half, 160x240: red velvet under a draped pelmet.

    The two halves meet in the middle of the screen, where a brass
    medallion is split between them; each is gathered towards its outer
    edge, so the folds narrow away from the centre.
    """
    a, s = _stage()
    half = a[:, :160 * s] if left else a[:, 160 * s:]
    return finish(half, s, dither=True)


def title_first():
    """First title picture: the six gems in a ring, which the O knocks away."""
    s = 4
    w, h = 124, 124
    a = blank(w * s, h * s)
    gem = 36
    cx, cy, r = w / 2, h / 2, 42
    for k in range(6):
        ang = math.radians(-90 + k * 60)
        gx = int(round(cx + r * math.cos(ang) - gem / 2)) * s
        gy = int(round(cy + r * math.sin(ang) - gem / 2)) * s
        g, m = gems.set1_gem(k + 1, gem * s)
        region = a[gy:gy + gem * s, gx:gx + gem * s]
        region[:] = region * (1 - m[:, :, None]) + g
    return finish(a, s)


def title_o():
    """Second title picture: a brass-framed night-blue plaque holding the O
    of QUOPZ, a ring cut from all six gems.

    The game blits it whole over the black title screen and, once the intro
    has painted it in, over the closed curtain, so it is a sign with its own
    frame rather than a patch of black.  "QU" and "PZ" are written across
    its left and right edges; the O's size and place come from the font
    (see title.layout) so the three spell the name.
    """
    s = 4
    w, h = title.picture_size(FONT)
    ocx, ocy, rx, ry = title.layout(FONT)
    W, H = w * s, h * s
    yy, xx = np.mgrid[0:H, 0:W] / float(s)

    def rect(x0, y0, x1, y1, r=0):
        return mask_from_draw(W, H, lambda d: d.rounded_rectangle(
            [x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], radius=r * s, fill=255))

    # the field: the side panel's engraved lattice, darker, so white
    # letters stand out on it, with warm light falling on the O
    lattice = (np.abs(((xx + yy) % 8) - 4) < 0.6) | \
        (np.abs(((xx - yy) % 8) - 4) < 0.6)
    a = blank(W, H, P.NAVY_DEEP)
    a[lattice] = np.asarray(P.NAVY) * 0.9
    d = np.hypot((xx - ocx) / 1.3, yy - ocy)
    a += (np.clip(1 - d / 60.0, 0, 1) ** 2)[:, :, None] * np.asarray((110, 70, 30))
    # a bevelled brass frame, its outer edge dark so it holds against red
    # velvet, and a fine brass line inside it like the pelmet's cord
    frame = np.clip(rect(0, 0, w, h) - rect(5, 5, w - 5, h - 5, 2), 0, 1)
    a = a * (1 - frame[:, :, None]) + _brass(frame, 1.5 * s) * frame[:, :, None]
    edge = np.clip(rect(0, 0, w, h) - rect(1, 1, w - 1, h - 1), 0, 1)
    paint(a, edge, P.BRASS_DARK)
    cord = np.clip(rect(8, 8, w - 8, h - 8, 2) - rect(9, 9, w - 9, h - 9, 2), 0, 1)
    a = a * (1 - cord[:, :, None]) + _brass(cord, 0.5 * s) * cord[:, :, None]
    # the curtain medallion in small on each corner: a brass ring and a gem
    gem = 8
    for k, (cx, cy) in enumerate(((5, 5), (w - 5, 5), (5, h - 5), (w - 5, h - 5))):
        dc = np.hypot(xx - cx, yy - cy)
        ring = np.clip((6.5 - dc) * s, 0, 1)
        a = a * (1 - ring[:, :, None]) + _brass(ring, 1.0 * s) * ring[:, :, None]
        g, m = gems.set1_gem((1, 2, 4, 3)[k], gem * s)
        x0, y0 = int((cx - gem / 2) * s), int((cy - gem / 2) * s)
        reg = a[y0:y0 + gem * s, x0:x0 + gem * s]
        reg[:] = reg * (1 - m[:, :, None]) + g
    # the O, its six stones split by dark seams
    ring = title.o_mask(xx, yy, ocx, ocy, rx, ry, s)
    ang = (np.degrees(np.arctan2((yy - ocy) / ry, (xx - ocx) / rx)) + 90 + 30) % 360
    seg = (ang // 60).astype(int)
    colour = np.asarray(P.QUOP, dtype=np.float64)[seg]
    seam = np.abs(((ang + 30) % 60) - 30) < 4.0
    diffuse, specular = shade(blur(ring, 2.5 * s) * 8 * s)
    body = colour * (0.25 + 1.0 * diffuse[:, :, None]) + specular[:, :, None] * 230
    body[seam] *= 0.35
    a = a * (1 - ring[:, :, None]) + np.clip(body, 0, 255) * ring[:, :, None]
    # a glint where the light catches the stone
    gx, gy = ocx - 0.62 * rx, ocy - 0.72 * ry
    ax, ay = np.abs(xx - gx), np.abs(yy - gy)
    arms = (np.clip(1 - ax / 0.8, 0, 1) * np.clip(1 - ay / 6, 0, 1)
            + np.clip(1 - ay / 0.8, 0, 1) * np.clip(1 - ax / 6, 0, 1))
    core = np.clip(1 - np.hypot(ax, ay) / 2.0, 0, 1)
    a += (np.clip(arms + core, 0, 1) * 255)[:, :, None] * np.asarray((1.0, 0.95, 0.8))
    return finish(np.clip(a, 0, 255), s, dither=True)


FONT = None  # set by generate.py to the freshly built game font


def pictures():
    """File name -> (role, maker) for every set-1 picture."""
    out = {
        "1.png": ("logo (title, splash, failure screen)", logo),
        "3.png": ("menu marker, left of entry", lambda: marker(True)),
        "4.png": ("menu marker, right of entry", lambda: marker(False)),
        "5.png": ("side panel", panel),
        "12.png": ("curtain, left half", lambda: curtain(True)),
        "13.png": ("curtain, right half", lambda: curtain(False)),
        "26.png": ("title picture 1 (pushed away)", title_first),
        "27.png": ("title picture 2 (the O)", title_o),
    }
    for k in range(1, 7):
        out["%d.png" % (5 + k)] = ("quop kind %d (%s %s)" % (
            k, ["orange", "yellow", "green", "blue", "purple", "red"][k - 1],
            gems.SET1_NAMES[k - 1]), (lambda k=k: quop(k)))
    return out
