"""Silhouettes for the quops and markers, as 0..1 masks of any size.

Every function takes the mask size n (square, in pixels) and returns an
(n, n) float array.  Shapes are laid out in a unit box (0..1) so the same
outline serves a 16-pixel quop painted at 8x and a 60-pixel title gem.
"""

import math

import numpy as np

from imaging import mask_from_draw


def _poly(n, pts):
    pts = [(x * n, y * n) for x, y in pts]
    return mask_from_draw(n, n, lambda d: d.polygon(pts, fill=255))


def _regular(cx, cy, r, sides, rot=-90.0):
    return [(cx + r * math.cos(math.radians(rot + i * 360.0 / sides)),
             cy + r * math.sin(math.radians(rot + i * 360.0 / sides)))
            for i in range(sides)]


def _star_pts(cx, cy, r_out, r_in, points, rot=-90.0):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def circle(n, r=0.44):
    y, x = np.mgrid[0:n, 0:n]
    d = np.hypot((x + 0.5) / n - 0.5, (y + 0.5) / n - 0.5)
    return np.clip((r - d) * n + 0.5, 0, 1)


def ring(n, r=0.45, hole=0.2):
    y, x = np.mgrid[0:n, 0:n]
    d = np.hypot((x + 0.5) / n - 0.5, (y + 0.5) / n - 0.5)
    return np.clip((r - d) * n + 0.5, 0, 1) * np.clip((d - hole) * n + 0.5, 0, 1)


def rounded_square(n, half=0.40, corner=0.1):
    a, b = 0.5 - half, 0.5 + half
    box = [a * n, a * n, b * n - 1, b * n - 1]
    return mask_from_draw(n, n, lambda d: d.rounded_rectangle(
        box, radius=corner * n, fill=255))


def diamond(n, rx=0.40, ry=0.47):
    return _poly(n, [(0.5, 0.5 - ry), (0.5 + rx, 0.5), (0.5, 0.5 + ry),
                     (0.5 - rx, 0.5)])


def triangle(n, up=True):
    if up:
        pts = [(0.5, 0.04), (0.97, 0.90), (0.03, 0.90)]
    else:
        pts = [(0.03, 0.10), (0.97, 0.10), (0.5, 0.96)]
    return _poly(n, pts)


def star(n, points=5, r_out=0.50, r_in=0.22, cy=0.54):
    return _poly(n, _star_pts(0.5, cy, r_out, r_in, points))


def sparkle(n):
    """Four-pointed star with concave sides."""
    return _poly(n, _star_pts(0.5, 0.5, 0.52, 0.21, 4))


def hexagon(n, r=0.49):
    return _poly(n, _regular(0.5, 0.5, r, 6))


def plus(n, arm=0.17):
    a, b = 0.5 - arm, 0.5 + arm
    m = _poly(n, [(a, 0.05), (b, 0.05), (b, 0.95), (a, 0.95)])
    m = np.maximum(m, _poly(n, [(0.05, a), (0.95, a), (0.95, b), (0.05, b)]))
    return m


def heart(n):
    pts = []
    for i in range(200):
        t = 2 * math.pi * i / 200
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t)
              - math.cos(4 * t))
        pts.append((0.5 + x / 34.0, 0.47 + y / 34.0))
    return _poly(n, pts)


def drop(n):
    """Tear drop, point up: a circle joined to its two tangents from the tip."""
    cx, cy, r, tip = 0.5, 0.63, 0.335, 0.03
    ang = math.acos(r / (cy - tip))
    t1 = (cx + r * math.sin(ang), cy - r * math.cos(ang))
    t2 = (cx - r * math.sin(ang), cy - r * math.cos(ang))
    return np.maximum(circle_at(n, cx, cy, r), _poly(n, [(cx, tip), t1, t2]))


def circle_at(n, cx, cy, r):
    y, x = np.mgrid[0:n, 0:n]
    d = np.hypot((x + 0.5) / n - cx, (y + 0.5) / n - cy)
    return np.clip((r - d) * n + 0.5, 0, 1)


def crescent(n):
    y, x = np.mgrid[0:n, 0:n]
    u, v = (x + 0.5) / n, (y + 0.5) / n
    outer = np.clip((0.46 - np.hypot(u - 0.5, v - 0.5)) * n + 0.5, 0, 1)
    bite = np.clip((0.31 - np.hypot(u - 0.70, v - 0.37)) * n + 0.5, 0, 1)
    return outer * (1 - bite)


def arrow_right(n):
    """Chunky arrow pointing right (menu marker)."""
    return _poly(n, [(0.08, 0.36), (0.50, 0.36), (0.50, 0.12), (0.94, 0.5),
                     (0.50, 0.88), (0.50, 0.64), (0.08, 0.64)])


def chevrons_right(n):
    """Two stacked chevrons pointing right."""
    def chev(x0):
        return [(x0, 0.12), (x0 + 0.22, 0.12), (x0 + 0.50, 0.5),
                (x0 + 0.22, 0.88), (x0, 0.88), (x0 + 0.28, 0.5)]
    return np.maximum(_poly(n, chev(0.02)), _poly(n, chev(0.46)))
