"""Drawing helpers shared by the picture modules.

Pictures are painted as float RGB arrays (0..255) at a multiple of their
final size and box-filtered down, which gives clean anti-aliased edges
without any alpha: the game blits every pixel, so each picture carries its
own background.  The result is snapped to the 16-bit 565 colours the
handheld can show, optionally with an ordered dither so large gradients do
not band; what we save is then exactly what the screen will show.
"""

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

# 4x4 Bayer matrix, values in [0, 1).
_BAYER4 = np.array([[0, 8, 2, 10],
                    [12, 4, 14, 6],
                    [3, 11, 1, 9],
                    [15, 7, 13, 5]], dtype=np.float64) / 16.0


def blank(w, h, colour=(0, 0, 0)):
    a = np.empty((h, w, 3), dtype=np.float64)
    a[:, :] = colour
    return a


def downsample(a, factor):
    """Box-filter an (H*f, W*f, C) array down by an integer factor."""
    if factor == 1:
        return a
    h, w = a.shape[0] // factor, a.shape[1] // factor
    return a.reshape(h, factor, w, factor, -1).mean(axis=(1, 3)).squeeze()


def mask_from_draw(w, h, fn):
    """Run fn(ImageDraw) on a blank 'L' image and return a 0..1 float mask."""
    im = Image.new("L", (w, h), 0)
    fn(ImageDraw.Draw(im))
    return np.asarray(im, dtype=np.float64) / 255.0


def blur(mask, radius):
    im = Image.fromarray(np.clip(mask * 255.0, 0, 255).astype(np.uint8), "L")
    im = im.filter(ImageFilter.GaussianBlur(radius))
    return np.asarray(im, dtype=np.float64) / 255.0


def blur_rgb(a, radius):
    out = np.empty_like(a)
    for c in range(a.shape[2]):
        m = np.clip(a[:, :, c], 0, 255)
        out[:, :, c] = blur(m / 255.0, radius) * 255.0
    return out


def erode(mask, pixels):
    """Shrink a 0..1 mask by roughly `pixels` (min filter)."""
    im = Image.fromarray(np.clip(mask * 255.0, 0, 255).astype(np.uint8), "L")
    size = 2 * int(pixels) + 1
    im = im.filter(ImageFilter.MinFilter(size))
    return np.asarray(im, dtype=np.float64) / 255.0


def dilate(mask, pixels):
    im = Image.fromarray(np.clip(mask * 255.0, 0, 255).astype(np.uint8), "L")
    size = 2 * int(pixels) + 1
    im = im.filter(ImageFilter.MaxFilter(size))
    return np.asarray(im, dtype=np.float64) / 255.0


def paint(a, mask, colour):
    """Composite a solid colour (or per-pixel colour array) through a mask."""
    m = mask[:, :, None]
    a *= (1.0 - m)
    a += m * np.asarray(colour, dtype=np.float64)
    return a


def add_light(a, mask, colour, strength=1.0):
    """Additive glow."""
    a += mask[:, :, None] * np.asarray(colour, dtype=np.float64) * strength
    return a


def shade(height, light=(-0.55, -0.75, 0.9), shininess=40):
    """Lambert and Blinn shading of a height map (in pixels of height).

    Returns (diffuse, specular) arrays in 0..1.  Slopes facing the light
    (top-left by default) come out bright and the opposite ones dark, which
    makes a blurred silhouette read as a bevelled or cut stone.
    """
    gy, gx = np.gradient(height)
    n = np.stack([-gx, -gy, np.ones_like(gx)], axis=-1)
    n /= np.linalg.norm(n, axis=-1, keepdims=True)
    l = np.asarray(light, dtype=np.float64)
    l /= np.linalg.norm(l)
    diffuse = np.clip((n * l).sum(-1), 0.0, 1.0)
    half = l + np.array([0.0, 0.0, 1.0])
    half /= np.linalg.norm(half)
    specular = np.clip((n * half).sum(-1), 0.0, 1.0) ** shininess
    return diffuse, specular


def radial(w, h, cx, cy, r):
    """Distance from (cx, cy) divided by r, as an (h, w) array."""
    y, x = np.mgrid[0:h, 0:w]
    return np.hypot(x + 0.5 - cx, y + 0.5 - cy) / r


def to565(a, dither=False):
    """Snap a float RGB array to colours the 565 screen can show exactly.

    Each channel is reduced to 5/6/5 bits and expanded back the way the
    display does, so loading the PNG and converting it to the screen format
    is lossless.  With dither, a 4x4 ordered pattern hides banding in soft
    gradients; without, values are rounded to nearest.
    """
    a = np.clip(np.asarray(a, dtype=np.float64), 0, 255)
    h, w = a.shape[:2]
    out = np.empty((h, w, 3), dtype=np.uint8)
    if dither:
        t = np.tile(_BAYER4, (h // 4 + 1, w // 4 + 1))[:h, :w]
    for c, bits in enumerate((5, 6, 5)):
        levels = (1 << bits) - 1
        v = a[:, :, c] / 255.0 * levels
        if dither:
            q = np.floor(v + t)
        else:
            q = np.floor(v + 0.5)
        q = np.clip(q, 0, levels).astype(np.int64)
        # expand the way SDL does (bit replication), so >>3 / >>2 gives q back
        if bits == 5:
            e = (q << 3) | (q >> 2)
        else:
            e = (q << 2) | (q >> 4)
        out[:, :, c] = e.astype(np.uint8)
    return out


def save_png(arr_u8, path):
    Image.fromarray(arr_u8, "RGB").save(path, format="PNG", optimize=True)


def save_png_rgba(arr_u8, path):
    Image.fromarray(arr_u8, "RGBA").save(path, format="PNG", optimize=True)


def finish(a, factor=1, dither=False):
    """Downsample a supersampled painting and snap it to the screen colours."""
    return to565(downsample(a, factor), dither)


def text_mask(w, h, xy, text, font_path, size, anchor="la", stretch_x=1.0):
    """Anti-aliased text as a 0..1 mask; stretch_x condenses the lettering."""
    font = ImageFont.truetype(font_path, size)
    if stretch_x == 1.0:
        im = Image.new("L", (w, h), 0)
        ImageDraw.Draw(im).text(xy, text, font=font, fill=255, anchor=anchor)
        return np.asarray(im, dtype=np.float64) / 255.0
    wide = int(w / stretch_x) + 1
    im = Image.new("L", (wide, h), 0)
    ImageDraw.Draw(im).text((xy[0] / stretch_x, xy[1]), text, font=font,
                            fill=255, anchor=anchor)
    im = im.resize((w, h), Image.LANCZOS)
    return np.clip(np.asarray(im, dtype=np.float64) / 255.0, 0, 1)
