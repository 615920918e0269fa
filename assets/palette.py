"""Colours shared by every picture.

The quop colours are the ones the game uses for its starfield and effects,
so the pictures must use exactly these as their base colours: a purple star
should look like it came off a purple quop.
"""

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)

# Quop kinds 1..6, index 0 is kind 1.
QUOP = [
    (255, 116, 0),    # 1 orange
    (255, 200, 0),    # 2 yellow
    (76, 225, 0),     # 3 green
    (0, 148, 255),    # 4 blue
    (178, 0, 255),    # 5 purple
    (255, 0, 0),      # 6 red
]

# Set 1: night-blue panel with brass trim, red velvet curtains.
NAVY_DEEP = (10, 14, 38)
NAVY = (24, 32, 74)
NAVY_LIGHT = (58, 72, 140)
BRASS_DARK = (110, 72, 18)
BRASS = (214, 160, 52)
BRASS_LIGHT = (255, 232, 150)
VELVET = (150, 10, 24)

# Set 2: arcade cabinet steel with hazard yellow and phosphor green.
STEEL_DARK = (28, 32, 36)
STEEL = (78, 86, 94)
STEEL_LIGHT = (150, 160, 168)
HAZARD = (255, 200, 0)
PHOSPHOR = (60, 255, 120)


def mix(a, b, t):
    """Blend colour a towards b by t (0..1)."""
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def scale(c, k):
    return tuple(max(0, min(255, int(round(x * k)))) for x in c)
