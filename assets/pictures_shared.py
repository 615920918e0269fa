"""Pictures both sets share: the explosion frames and the intro card."""

import math

import numpy as np

import gems
import palette as P
from PIL import Image

from imaging import blank, blur, blur_rgb, finish, text_mask

FONT = None  # set by generate.py to the freshly built game font

FRAMES = 12


def _heat(t):
    """Colour of cooling fire: white, yellow, orange, red, then dark red."""
    stops = [P.WHITE, P.QUOP[1], P.QUOP[0], P.QUOP[5], (90, 0, 0)]
    u = min(max(t, 0.0), 0.999) * (len(stops) - 1)
    i = int(u)
    return np.asarray(P.mix(stops[i], stops[i + 1], u - i), dtype=np.float64)


def explosion(frame):
    """Explosion frame 0..11, 16x16 on black, played at 30 fps.

    A white-hot flash with four rays, a shock ring racing outwards and
    cooling from yellow to red, and sparks that outrun the ring with short
    trails.  The last frames are nearly black so the cell empties smoothly.
    """
    s = 8
    n = 16 * s
    t = frame / (FRAMES - 1.0)
    yy, xx = np.mgrid[0:n, 0:n] / float(s) - 8.0 + 0.5 / s
    d = np.hypot(xx, yy)
    a = blank(n, n)
    # flash: a hot core with four rays, gone after a third of the burst
    flash = max(0.0, 1 - t * 2.6)
    core = np.clip(1 - d / (2.0 + 3.5 * t), 0, 1) ** 1.5
    rays = (np.exp(-np.abs(xx) * 2.2) + np.exp(-np.abs(yy) * 2.2)) * \
        np.clip(1 - d / 7.5, 0, 1)
    a += (core * 1.6 + rays * 0.9)[:, :, None] * _heat(t * 0.8) * flash
    # shock ring
    ring_r = 1.5 + 6.0 * t ** 0.55
    width = 0.7 + 1.0 * t
    ring = np.exp(-((d - ring_r) / width) ** 2) * (1 - t) ** 1.2
    a += ring[:, :, None] * _heat(t * 1.3 + 0.15) * 1.25
    # sparks with trails, each at its own speed
    for i in range(10):
        ang = math.radians(i * 36 + (17 if i % 2 else 0))
        speed = 0.8 + 0.35 * ((i * 7) % 5) / 4.0
        r = 1.0 + 8.0 * speed * t ** 0.7
        for j, back in enumerate((0.0, 0.9, 1.8)):
            rr = max(r - back * (0.3 + t), 0)
            sx, sy = rr * math.cos(ang), rr * math.sin(ang)
            spark = np.exp(-((xx - sx) ** 2 + (yy - sy) ** 2) / (0.35 - 0.08 * j))
            a += spark[:, :, None] * _heat(t * 0.9 + 0.1 * j) * \
                (1 - t) ** 0.9 * (1.2 - 0.35 * j)
    return finish(np.clip(a, 0, 255), s)


def _stars(a, count, seed):
    rng = np.random.default_rng(seed)
    h, w = a.shape[:2]
    for _ in range(count):
        x, y = rng.integers(0, w), rng.integers(0, h)
        c = P.QUOP[rng.integers(0, 6)] if rng.random() < 0.3 else P.WHITE
        k = rng.uniform(0.35, 1.0)
        a[y, x] = np.maximum(a[y, x], np.asarray(c) * k)


def intro():
    """Intro card, 320x240, shown for two seconds before the title.

    Deep space with a nebula, a perspective grid floor, the six gems of
    set 1 falling in an arc, and the name in brass.  Gradients are
    dithered to survive the 565 screen.
    """
    s = 2
    W, H = 320 * s, 240 * s
    yy, xx = np.mgrid[0:H, 0:W] / float(s)
    # sky: indigo at the horizon fading to black at the top
    sky = np.clip((yy - 20) / 160.0, 0, 1) ** 1.5
    a = sky[:, :, None] * np.array([40, 16, 70], dtype=np.float64)
    # nebula: blurred noise in purple and blue
    rng = np.random.default_rng(29)
    noise = rng.random((H // 40, W // 40))
    neb = np.asarray(Image.fromarray((noise * 255).astype(np.uint8), "L")
                     .resize((W, H), Image.BICUBIC), dtype=np.float64) / 255.0
    neb = blur(neb, 6 * s) ** 2
    band = np.exp(-((yy - 70 - 25 * np.sin(xx / 60.0)) / 45.0) ** 2)
    a += (neb * band)[:, :, None] * np.array([120, 40, 160]) * 1.4
    a += (np.roll(neb, 60 * s, axis=1) * band)[:, :, None] * np.array([10, 60, 140])
    # perspective floor below the horizon at y=170
    hz = 170.0
    below = yy > hz
    z = np.where(below, 60.0 / np.maximum(yy - hz, 0.5), 0)
    gx = (xx - 160) * z / 12.0
    lines = (np.abs(gx - np.round(gx)) < 0.04 * (1 + z)) | \
            (np.abs(z * 2 - np.round(z * 2)) < 0.05 * z)
    fade = np.clip((yy - hz) / 60.0, 0, 1)
    floor = np.zeros_like(a)
    floor[below] = np.array([20, 6, 40])
    floor[lines & below] = np.array([0, 148, 255])
    floor *= fade[:, :, None]
    a = np.where(below[:, :, None], floor, a)
    # horizon glow
    a += np.exp(-((yy - hz) / 4.0) ** 2)[:, :, None] * np.array([178, 0, 255]) * 0.6
    a = blur_rgb(a, 0.6 * s)
    img = a
    # stars only in the sky
    small = img.reshape(240, s, 320, s, 3).mean(axis=(1, 3))
    sky_only = np.zeros_like(small)
    _stars(sky_only, 160, 7)
    sky_only[170:] = 0
    # gems in an arc, as if flying out of the horizon
    for k in range(6):
        size = 44
        cx = 40 + k * 48
        cy = 150 - 55 * math.sin(math.pi * (k + 0.5) / 6) - 8
        g, m = gems.set1_gem(k + 1, size * s)
        x0, y0 = int(cx - size / 2) * s, int(cy - size / 2) * s
        # soft coloured glow behind each gem
        glow = blur(np.pad(m, size * s // 2), 8 * s)
        gh = glow.shape[0]
        gx0, gy0 = x0 - size * s // 2, y0 - size * s // 2
        sl = img[max(gy0, 0):gy0 + gh, max(gx0, 0):gx0 + gh]
        sl += glow[max(0, -gy0):max(0, -gy0) + sl.shape[0],
                   max(0, -gx0):max(0, -gx0) + sl.shape[1], None] * \
            np.asarray(P.QUOP[k]) * 0.6
        reg = img[y0:y0 + size * s, x0:x0 + size * s]
        reg[:] = reg * (1 - m[:, :, None]) + g
    # the name, in brass with a dark outline and a purple glow
    letters = text_mask(W, H, (W / 2, 168 * s), "QUOPZ", FONT, 54 * s,
                        anchor="ms")
    glow = blur(letters, 6 * s)
    img += glow[:, :, None] * np.array([178, 0, 255]) * 0.9
    outline = np.clip(blur(letters, 1.5 * s) * 4, 0, 1)
    img = img * (1 - outline[:, :, None])
    face_grad = np.clip((yy - 128) / 40.0, 0, 1)
    face = (np.asarray(P.BRASS_LIGHT)[None, None, :] * (1 - face_grad[:, :, None])
            + np.asarray(P.QUOP[0])[None, None, :] * face_grad[:, :, None])
    img = img * (1 - letters[:, :, None]) + face * letters[:, :, None]
    out = img.reshape(240, s, 320, s, 3).mean(axis=(1, 3))
    out = np.maximum(out, sky_only * (out.sum(-1, keepdims=True) < 60))
    return finish(np.clip(out, 0, 255), 1, dither=True)


def pictures():
    out = {"29.png": ("intro card", intro)}
    for f in range(FRAMES):
        out["%d.png" % (14 + f)] = ("explosion frame %d" % f,
                                    (lambda f=f: explosion(f)))
    return out
