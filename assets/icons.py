"""The desktop icon: four of the game's cut gems on a night-blue tile with a
brass rim, the look of picture set 1.

Painted afresh at every size (supersampled, then box-filtered), so the small
icons stay sharp instead of being shrunk from a big one.  Unlike the game's
pictures the icon has an alpha channel and full colour: the desktop, not the
handheld's 16-bit screen, shows it.
"""

import numpy as np

import gems
import palette as P
from imaging import blur, downsample, mask_from_draw, shade

# The usual hicolor sizes for an application icon.
SIZES = [16, 22, 24, 32, 48, 64, 128, 256]

# Gems by kind, row by row: orange round, yellow diamond, blue square, red
# hexagon, so the outlines differ as much as the colours.
KINDS = [[1, 2], [4, 6]]


def _tile(n, inset=0.0):
    """Mask of the rounded tile, n pixels square with a small margin; inset
    moves the outline inwards by that many pixels."""
    m = n * 0.04 + inset
    return mask_from_draw(n, n, lambda d: d.rounded_rectangle(
        [m, m, n - m - 1, n - m - 1], radius=max(1.0, n * 0.2 - inset), fill=255))


def icon(size):
    """The icon as an (size, size, 4) uint8 RGBA array."""
    s = 8 if size <= 64 else 4
    n = size * s
    tile = _tile(n)
    rim_width = max(1.0, size * 0.05) * s
    inner = _tile(n, rim_width)

    # night-blue face, lighter at the top like the game's panel
    face = np.empty((n, n, 3))
    t = np.linspace(0.0, 1.0, n)[:, None, None]
    face[:] = (np.asarray(P.NAVY_LIGHT) * (1 - t) + np.asarray(P.NAVY_DEEP) * t)
    # brass rim, bevelled
    diffuse, specular = shade(blur(tile, rim_width * 0.6) * rim_width, shininess=20)
    brass = (np.asarray(P.BRASS)[None, None, :] * (0.35 + 0.9 * diffuse[:, :, None])
             + specular[:, :, None] * np.asarray(P.BRASS_LIGHT) * 0.8)
    rgb = brass * (1 - inner[:, :, None]) + face * inner[:, :, None]

    # four gems, each a little under half the face
    gem = int(round(n * 0.36))
    gap = (n - 2 * gem) / 3.0
    for row, kinds in enumerate(KINDS):
        for col, kind in enumerate(kinds):
            painting, mask = gems.set1_gem(kind, gem)
            x = int(round(gap + col * (gem + gap)))
            y = int(round(gap + row * (gem + gap)))
            region = rgb[y:y + gem, x:x + gem]
            region[:] = region * (1 - mask[:, :, None]) + painting

    # colour weighted by coverage before filtering, so edges do not go dark
    alpha = downsample(tile, s)
    colour = downsample(np.clip(rgb, 0, 255) * tile[:, :, None], s)
    colour = colour / np.maximum(alpha, 1e-6)[:, :, None]
    out = np.empty((size, size, 4), dtype=np.uint8)
    out[:, :, :3] = np.clip(np.round(colour), 0, 255).astype(np.uint8)
    out[:, :, 3] = np.clip(np.round(alpha * 255.0), 0, 255).astype(np.uint8)
    return out

