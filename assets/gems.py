"""The two quop styles, usable at any size.

Set 1 quops are cut gems: a bevelled silhouette with a raised table facet,
lit from the top left with a specular glint.  Set 2 quops are flat
arcade sprites: hard pixel edges, one flat colour, a dark inner outline,
a light upper-left edge and a single shine pixel.  Both are painted on
black, because that is what the board is.
"""

import numpy as np

import shapes
from palette import QUOP
from imaging import blur, erode, shade

# Silhouette per kind (1..6) for each set.  Within a set every kind differs
# in outline as well as colour, so colour-blind players can still tell them
# apart; between sets the outlines differ too, so the sets feel different.
SET1_SHAPES = [shapes.circle, shapes.diamond, shapes.triangle,
               shapes.rounded_square, shapes.star, shapes.hexagon]
SET1_NAMES = ["round", "diamond", "triangle", "square", "star", "hexagon"]

SET2_SHAPES = [shapes.ring, shapes.sparkle, shapes.plus, shapes.drop,
               shapes.crescent, shapes.heart]
SET2_NAMES = ["ring", "sparkle", "cross", "drop", "moon", "heart"]


def table_facet(shape_fn, n, k=0.58):
    """The flat top of a cut stone: the same outline shrunk about its
    centroid (an erosion would square off round stones)."""
    big = shape_fn(n)
    m = int(round(n * k))
    small = shape_fn(m)
    ys, xs = np.mgrid[0:n, 0:n]
    cy_b, cx_b = (big * ys).sum() / big.sum(), (big * xs).sum() / big.sum()
    ys, xs = np.mgrid[0:m, 0:m]
    cy_s, cx_s = (small * ys).sum() / small.sum(), (small * xs).sum() / small.sum()
    oy, ox = int(round(cy_b - cy_s)), int(round(cx_b - cx_s))
    out = np.zeros((n, n))
    out[oy:oy + m, ox:ox + m] = small
    return out


def cut_gem(mask, colour, top=None, bevel=None):
    """Paint a cut gem of the given silhouette mask (any size) on black.

    top is the table facet's mask (see table_facet); without one the
    silhouette is simply eroded.
    """
    n = mask.shape[0]
    bevel = bevel if bevel is not None else n * 0.07
    if top is None:
        top = erode(mask, n * 0.16)
    height = (blur(mask, bevel) * bevel * 1.4
              + blur(top, bevel * 0.5) * bevel * 0.5)
    diffuse, specular = shade(height)
    base = np.asarray(colour, dtype=np.float64)
    # vertical gradient: gems look lit from above
    yy = np.linspace(1.15, 0.75, n)[:, None, None]
    body = base[None, None, :] * (0.22 + 1.05 * diffuse[:, :, None]) * yy
    # the table facet reflects a bit of sky
    body += top[:, :, None] * 25.0
    body += specular[:, :, None] * 255.0 * 0.9
    # a soft glint on the upper left of the table
    yg, xg = np.mgrid[0:n, 0:n] / float(n)
    glint = np.clip(1.0 - np.hypot((xg - 0.36) / 0.16, (yg - 0.30) / 0.10),
                    0, 1) ** 1.5
    body += (glint * top)[:, :, None] * 150.0
    return np.clip(body, 0, 255) * mask[:, :, None]


def flat_sprite(mask16, colour):
    """Pixel-art sprite from a hard 16x16 (or any small) 0/1 mask, on black."""
    m = (mask16 > 0.5)
    h, w = m.shape
    base = np.asarray(colour, dtype=np.float64)
    out = np.zeros((h, w, 3))
    pad = np.pad(m, 1)
    # outline: shape pixels with a 4-neighbour outside the shape
    edge = m & ~(pad[0:h, 1:w + 1] & pad[2:h + 2, 1:w + 1]
                 & pad[1:h + 1, 0:w] & pad[1:h + 1, 2:w + 2])
    out[m] = base
    out[edge] = base * 0.45
    # a light band just inside the upper-left outline
    inner = m & ~edge
    pad2 = np.pad(inner, 1)
    up = pad2[0:h, 1:w + 1]
    left = pad2[1:h + 1, 0:w]
    lit = inner & (~up | ~left)
    out[lit] = base + (255 - base) * 0.55
    # dark band inside the lower-right outline
    down = pad2[2:h + 2, 1:w + 1]
    right = pad2[1:h + 1, 2:w + 2]
    shadow = inner & (~down | ~right) & ~lit
    out[shadow] = base * 0.72
    # one white shine pixel near the top left, like a cartridge-era sprite
    ys, xs = np.nonzero(inner)
    if len(ys):
        i = np.argmin(ys + xs)
        y, x = ys[i], xs[i]
        if y + 1 < h and x + 1 < w and inner[y + 1, x + 1]:
            y, x = y + 1, x + 1
        out[y, x] = 255.0
    return out


def set1_gem(kind, n):
    """Kind 1..6 as a set-1 gem painted n pixels square; returns
    (painting, mask) for compositing."""
    shape = SET1_SHAPES[kind - 1]
    mask = shape(n)
    return cut_gem(mask, QUOP[kind - 1], table_facet(shape, n)), mask


def set2_mask(kind, size=16):
    """Hard-edged silhouette for set 2, thresholded from a fine mask."""
    fine = SET2_SHAPES[kind - 1](size * 8)
    cov = fine.reshape(size, 8, size, 8).mean(axis=(1, 3))
    return (cov > 0.5).astype(np.float64)
