"""Overview pictures for the docs, not shipped with the game.

contact-sheet.png: every picture of both sets and the shared ones, each
labelled with its file name and role and shown at 1x and 3x, followed by
mock-ups of how the game combines them (title frame, closed curtains
with the title the intro leaves on them, panel with its labels).
button-symbols.png: the eight control symbols of the font at 14 and 80
points, with the character that produces each.
"""

import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import title

LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BG = (40, 44, 52)
FG = (230, 230, 230)
MAX_W = 1500
GAP = 12


def _tile(label, role, im, font):
    """Label over the picture at 1x and 3x."""
    big = im.resize((im.width * 3, im.height * 3), Image.NEAREST)
    w = max(im.width + GAP + big.width, int(font.getlength(label)) + 4,
            int(font.getlength(role)) + 4)
    h = 34 + big.height
    t = Image.new("RGB", (w, h), BG)
    d = ImageDraw.Draw(t)
    d.text((0, 0), label, font=font, fill=(255, 255, 255))
    d.text((0, 15), role, font=font, fill=(170, 170, 170))
    t.paste(im, (0, 34))
    t.paste(big, (im.width + GAP, 34))
    return t


def _shelf(tiles, heading, font_big):
    """Pack tiles left to right into rows under a heading."""
    rows, row, x = [], [], 0
    for t in tiles:
        if row and x + t.width > MAX_W:
            rows.append(row)
            row, x = [], 0
        row.append(t)
        x += t.width + GAP * 2
    if row:
        rows.append(row)
    height = 30 + sum(max(t.height for t in r) + GAP * 2 for r in rows)
    out = Image.new("RGB", (MAX_W, height), BG)
    ImageDraw.Draw(out).text((0, 4), heading, font=font_big, fill=FG)
    y = 30
    for r in rows:
        x = 0
        for t in r:
            out.paste(t, (x, y))
            x += t.width + GAP * 2
        y += max(t.height for t in r) + GAP * 2
    return out


def _panel_mock(panel, quops, font_path):
    """The panel with the labels, boxes and quops the game draws on it."""
    p = panel.convert("RGBA")
    ov = Image.new("RGBA", p.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(ov)
    boxes = [(5, 20, 75, 34), (5, 50, 75, 64), (5, 100, 75, 236), (45, 103, 73, 117)]
    boxes += [(45, 123 + 19 * r, 73, 137 + 19 * r) for r in range(6)]
    for b in boxes:
        d.rectangle(b, outline=(255, 255, 255, 175))
    p = Image.alpha_composite(p, ov).convert("RGB")
    d = ImageDraw.Draw(p)
    f = ImageFont.truetype(font_path, 12)
    for xy, text in (((6, 6), "High Score:"), ((8, 21), "12340"),
                     ((6, 36), "Time Left:"), ((8, 51), "2:15"),
                     ((6, 64), "Next:"), ((6, 103), "Quopz:"), ((48, 104), "57")):
        d.text(xy, text, font=f, fill=(255, 255, 255))
    p.paste(quops[2], (32, 78))
    for r in range(6):
        p.paste(quops[r], (16, 122 + 19 * r))
        d.text((48, 124 + 19 * r), str(3 + 5 * r), font=f, fill=(255, 255, 255))
    return p


def _starfield():
    rng = np.random.default_rng(5)
    a = np.zeros((240, 320, 3), np.uint8)
    for _ in range(120):
        a[rng.integers(240), rng.integers(320)] = rng.integers(90, 255)
    return Image.fromarray(a)


def contact_sheet(data_dir, catalogue, path, font_path):
    """catalogue: list of (heading, {file: role}) in display order."""
    font = ImageFont.truetype(LABEL_FONT, 12)
    font_big = ImageFont.truetype(LABEL_FONT, 18)
    parts = []

    def load(name):
        return Image.open(os.path.join(data_dir, name)).convert("RGB")

    for heading, files in catalogue:
        tiles = [_tile(name, role, load(name), font) for name, role in files.items()]
        parts.append(_shelf(tiles, heading, font_big))
    # how the pieces come together on screen
    mocks = []
    stars = _starfield()
    for label, o_pic, curtains, panel, quops in (
            ("set 1", "27.png", ("12.png", "13.png"), "5.png", range(6, 12)),
            ("set 2", "42.png", ("39.png", "40.png"), "43.png", range(30, 36))):
        frame = title.mock(load(o_pic), font_path, stars)
        closed = Image.new("RGB", (320, 240))
        closed.paste(load(curtains[0]), (0, 0))
        closed.paste(load(curtains[1]), (160, 0))
        # after the intro every wipe closes on the curtains with the title
        closed = title.mock(load(o_pic), font_path, closed)
        pm = _panel_mock(load(panel), [load("%d.png" % q) for q in quops], font_path)
        for what, im in (("title frame, " + label, frame),
                         ("curtains closed, title on them, " + label, closed),
                         ("panel in play, " + label, pm)):
            t = Image.new("RGB", (im.width * 2, im.height * 2 + 18), BG)
            ImageDraw.Draw(t).text((0, 0), what + " (2x)", font=font, fill=FG)
            t.paste(im.resize((im.width * 2, im.height * 2), Image.NEAREST), (0, 18))
            mocks.append(t)
    parts.append(_shelf(mocks, "On screen", font_big))
    sheet = Image.new("RGB", (MAX_W, sum(p.height for p in parts)), BG)
    y = 0
    for p in parts:
        sheet.paste(p, (0, y))
        y += p.height
    sheet.save(path, optimize=True)


def button_symbols(font_path, symbols, path):
    """symbols: {character: glyph name}."""
    label = ImageFont.truetype(LABEL_FONT, 11)
    f14 = ImageFont.truetype(font_path, 14)
    f80 = ImageFont.truetype(font_path, 80)
    cell = 104
    w, h = cell * len(symbols) + 16, 150
    im = Image.new("RGB", (w, h), (16, 20, 40))
    d = ImageDraw.Draw(im)
    text14 = "  ".join(symbols)
    d.text((8, 6), "14 pt:", font=label, fill=FG)
    d.text((50, 4), text14, font=f14, fill=(255, 255, 255))
    d.text((260, 6), "in a sentence: Press ; to drop, < to go back, [ ~ { ` to move",
           font=label, fill=FG)
    d.text((260, 22), "Press ; to drop, < to go back, [ ~ { ` to move",
           font=f14, fill=(255, 255, 255))
    for i, (ch, name) in enumerate(symbols.items()):
        x = 8 + i * cell
        d.text((x, 36), ch, font=f80, fill=(255, 255, 255))
        d.text((x, 132), "'%s'  %s" % (ch, name.split(".", 1)[1]), font=label, fill=FG)
    im.save(path, optimize=True)
