"""The game font, 1.ttf: DejaVu Sans Condensed Bold cut down to Latin-1, narrowed,
renamed, with eight extra glyphs for the console controls.

The game writes its help texts with plain Latin-1 strings, so the controls
are drawn by reusing eight ASCII characters that the texts never need.
Their original glyphs stay untouched (the grave accent, for one, is a
component of the accented vowels); only the character map is pointed at the
new glyphs.
"""

import io
import math

from fontTools import subset
from fontTools.misc.roundTools import otRound
from fontTools.pens.reverseContourPen import ReverseContourPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import ttProgram

SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"

FAMILY = "Quopz Sans"
STYLE = "Bold"
POSTSCRIPT = "QuopzSans-Bold"

# character -> new glyph name; the buttons are lettered like the console's.
SYMBOLS = {
    ";": "ctl.button.A",
    "<": "ctl.button.B",
    ">": "ctl.button.X",
    "*": "ctl.button.Y",
    "[": "ctl.stick.up",
    "~": "ctl.stick.down",
    "{": "ctl.stick.left",
    "`": "ctl.stick.right",
}

# The glyphs DejaVu uses for those characters; checked so nothing ever
# silently maps a symbol back onto punctuation.
ORIGINAL_GLYPHS = {";": "semicolon", "<": "less", ">": "greater",
                   "*": "asterisk", "[": "bracketleft", "~": "asciitilde",
                   "{": "braceleft", "`": "grave"}

# Geometry in font units (2048 per em).  A digit advances 1203 once the
# letters are narrowed; the symbols keep their own, wider advance so they do
# not crowd the words around them, and the disc reaches just past baseline and
# cap height, as big as a line of capitals allows, since it has to carry a
# readable letter at 14 px.
ADVANCE = 1850
CENTRE = (ADVANCE / 2.0, 745.0)
RADIUS = 860.0
RING = 175.0          # stroke of the stick's ring
LETTER_CAP = 1150.0   # cap height of the letter knocked out of a button

# Fixed font dates (seconds since 1904) so every build is byte-identical.
FIXED_TIME = 3761282135


def _circle(pen, cx, cy, r, clockwise):
    """A circle as eight all-off-curve quadratic points.

    Off-curve points at r / cos(pi/8) put the implied on-curve midpoints
    exactly on the circle.
    """
    rr = r / math.cos(math.pi / 8)
    angles = [math.pi / 2 + k * math.pi / 4 + math.pi / 8 for k in range(8)]
    if clockwise:
        angles = angles[::-1]
    pts = [(cx + rr * math.cos(a), cy + rr * math.sin(a)) for a in angles]
    pen.qCurveTo(*pts, None)
    pen.closePath()


def _polygon(pen, pts, clockwise):
    area = sum(x0 * y1 - x1 * y0
               for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]))
    # positive shoelace area is counter-clockwise with y up
    if (area < 0) != clockwise:
        pts = pts[::-1]
    pen.moveTo(pts[0])
    for p in pts[1:]:
        pen.lineTo(p)
    pen.closePath()


def _button(glyphset, letter):
    """Solid disc with the font's own capital letter knocked out of it."""
    pen = TTGlyphPen(glyphset)
    cx, cy = CENTRE
    _circle(pen, cx, cy, RADIUS, clockwise=True)
    src = glyphset[letter]
    from fontTools.pens.boundsPen import BoundsPen
    bp = BoundsPen(glyphset)
    src.draw(bp)
    x0, y0, x1, y1 = bp.bounds
    k = LETTER_CAP / (y1 - y0)
    dx = cx - (x0 + x1) / 2.0 * k
    dy = cy - (y0 + y1) / 2.0 * k
    # reversed contours turn the letter into a hole and its counters
    # (the bowls of B, the triangle of A) back into solid islands
    src.draw(TransformPen(ReverseContourPen(pen), (k, 0, 0, k, dx, dy)))
    return pen.glyph()


def _stick(glyphset, direction):
    """A ring (the stick's cap) around a solid arrow for the push direction."""
    pen = TTGlyphPen(glyphset)
    cx, cy = CENTRE
    _circle(pen, cx, cy, RADIUS, clockwise=True)
    _circle(pen, cx, cy, RADIUS - RING, clockwise=False)
    # arrow pointing up, in units around the centre
    arrow = [(0, 530), (430, 40), (160, 40), (160, -520), (-160, -520),
             (-160, 40), (-430, 40)]
    rot = {"up": 0, "left": 90, "down": 180, "right": 270}[direction]
    a = math.radians(rot)
    pts = [(cx + x * math.cos(a) - y * math.sin(a),
            cy + x * math.sin(a) + y * math.cos(a)) for x, y in arrow]
    _polygon(pen, pts, clockwise=True)
    return pen.glyph()


def _make_glyph(glyphset, name):
    kind, what = name.split(".")[1:]
    if kind == "button":
        return _button(glyphset, what)
    return _stick(glyphset, what)


def _latin1_subset(path):
    opts = subset.Options()
    # DejaVu Sans Condensed has no instructions for its glyphs, only the programs
    # shared by the family; they go, and _render_unhinted keeps what they did for
    # this face.
    opts.hinting = False
    opts.glyph_names = True
    opts.legacy_kern = True          # SDL_ttf kerns from the 'kern' table
    opts.name_IDs = ["*"]
    opts.name_languages = ["*"]
    opts.name_legacy = True
    opts.notdef_outline = True
    opts.layout_features = []
    # FontForge's build timestamps, and the OpenType layout: SDL_ttf kerns from 'kern'
    # alone, and positioning left at the old widths would mislead any other renderer.
    opts.drop_tables += ["FFTM", "GPOS", "GSUB", "GDEF"]
    font = TTFont(path)
    sub = subset.Subsetter(opts)
    unicodes = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100))
    sub.populate(unicodes=unicodes)
    sub.subset(font)
    buf = io.BytesIO()
    font.save(buf)
    buf.seek(0)
    return TTFont(buf)


# The game's menus, tutorial lines and message boxes sit at fixed places in boxes of
# fixed widths, made for a narrower face than DejaVu Sans Condensed. The letters are
# narrowed to three quarters and spaced a little wider: the added spacing evens out
# the widths of short labels (narrowing alone, enough to fit "Timer Mode" into its
# box, leaves "Players: 6", laid out for the same width, further short of it) and
# keeps small text legible. The button symbols keep their shape and own advance.
WIDTH_SCALE = 0.76
TRACKING = 120          # font units added to every advance (2048 per em)


def _narrow(font):
    """Scale outlines, advances and kerning horizontally and add the letter spacing.

    Each glyph moves right by half its added spacing, so the spacing falls evenly on
    both sides; glyphs without advance (accents made to be placed) get none.
    """
    glyf, hmtx = font["glyf"], font["hmtx"]
    order = font.getGlyphOrder()
    shift = {}
    for name in order:
        advance = hmtx[name][0]
        shift[name] = TRACKING / 2.0 if advance else 0.0
    for name in order:
        glyph = glyf[name]
        if glyph.isComposite():
            for c in glyph.components:
                # the component arrives already scaled and shifted by its own amount
                c.x = otRound(c.x * WIDTH_SCALE + shift[name] - shift[c.glyphName])
        elif glyph.numberOfContours > 0:
            coords = glyph.coordinates
            for i in range(len(coords)):
                x, y = coords[i]
                coords[i] = (otRound(x * WIDTH_SCALE + shift[name]), y)
    for name in order:
        glyph = glyf[name]
        glyph.recalcBounds(glyf)
        advance = hmtx[name][0]
        if advance:
            advance = otRound(advance * WIDTH_SCALE + TRACKING)
        hmtx[name] = (advance, getattr(glyph, "xMin", 0) if glyph.numberOfContours else 0)
    for table in font["kern"].kernTables:
        for pair, value in table.kernTable.items():
            table.kernTable[pair] = otRound(value * WIDTH_SCALE)


def _render_unhinted(font):
    """Keep FreeType on its TrueType engine, which draws the outlines as they are.

    A TrueType font without any program gets FreeType's auto-hinter instead: it
    rounds letters and symbols up to a pixel wider at these sizes, so the layout
    widths no longer hold, and it bends the stick symbols at 12 px.  The usual
    program of an unhinted font, dropout control and nothing else, avoids that.
    """
    prep = newTable("prep")
    prep.program = ttProgram.Program()
    prep.program.fromAssembly(["PUSHW[ ]", "511", "SCANCTRL[ ]",
                               "PUSHB[ ]", "4", "SCANTYPE[ ]"])
    font["prep"] = prep
    font["maxp"].maxStackElements = max(font["maxp"].maxStackElements, 1)


def _rename(font):
    names = {1: FAMILY, 2: STYLE, 3: "%s %s" % (FAMILY, STYLE),
             4: "%s %s" % (FAMILY, STYLE), 6: POSTSCRIPT, 16: FAMILY,
             17: STYLE}
    table = font["name"]
    for rec in table.names:
        if rec.nameID in names:
            rec.string = names[rec.nameID]
    desc = ("Derived from DejaVu Sans Condensed Bold: Latin-1 subset, narrowed, with "
            "added console control symbols, renamed as its licence requires.")
    table.setName(desc, 10, 3, 1, 0x409)
    table.setName(desc, 10, 1, 0, 0)


# The game draws text at fixed places inside boxes sized for a font whose line starts close
# to the tops of its capitals; DejaVu's ascender leaves room for accented capitals above
# them, which pushes every digit against the bottom of its box. The game has no accented
# capitals, so the line starts just above the tallest glyph it does use.
ASCENT_EM = 0.785  # the button symbols are the tallest glyphs the texts use


def _tighten_ascent(font):
    upm = font["head"].unitsPerEm
    ascent = round(ASCENT_EM * upm)
    font["hhea"].ascent = ascent
    os2 = font["OS/2"]
    os2.sTypoAscender = ascent
    os2.usWinAscent = ascent


def build(out_path, source=SOURCE):
    font = _latin1_subset(source)
    glyphset = font.getGlyphSet()
    new = {}
    for name in SYMBOLS.values():
        new[name] = _make_glyph(glyphset, name)
    # the symbols are drawn from the letters at their full width, then added after
    _narrow(font)
    order = font.getGlyphOrder() + list(new)
    glyf = font["glyf"]
    for name, glyph in new.items():
        glyf.glyphs[name] = glyph
        glyph.recalcBounds(glyf)
        font["hmtx"][name] = (ADVANCE, glyph.xMin)
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    for table in font["cmap"].tables:
        if table.isUnicode():
            for ch, name in SYMBOLS.items():
                table.cmap[ord(ch)] = name
    font["OS/2"].recalcAvgCharWidth(font)
    _render_unhinted(font)
    _tighten_ascent(font)
    _rename(font)
    font.recalcTimestamp = False
    font["head"].created = FIXED_TIME
    font["head"].modified = FIXED_TIME
    font.save(out_path)
