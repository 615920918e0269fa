"""The fresh save file, 2.png (plain text despite its name).

One decimal number per line, in the order the game reads them.  Written
only when the output folder has none, so rebuilding never wipes a
player's scores and unlocked levels.
"""

import os

SETTINGS = [
    ("overallHighScore", 0),
    ("quopSpeed", 4),
    ("quopSet", 1),
    ("volume", 96),
    ("spareVolume", 96),
    ("bestShotScore", 0),
    ("longestRelTimer", 0),
    ("noMissHighScore", 0),
    ("mostSetsInShot", 0),
    ("mostQuopsInShot", 0),
    ("relTimerHighScore", 0),
    ("fixedTimerHighScore", 0),
    ("reservedValue", 0),
]

CHALLENGE_LEVELS = 25
OPEN, LOCKED = 1, 0


def contents():
    values = [v for _, v in SETTINGS]
    # the first challenge level starts open, the rest are earned
    values += [OPEN] + [LOCKED] * (CHALLENGE_LEVELS - 1)
    return "".join("%d\n" % v for v in values)


def build(path):
    """Write the default save unless one exists; returns True if written."""
    if os.path.exists(path):
        return False
    with open(path, "w", newline="\n") as f:
        f.write(contents())
    return True


def write(path):
    """Write the default save, replacing whatever is there: for the copy an
    install ships, never for a player's own file."""
    with open(path, "w", newline="\n") as f:
        f.write(contents())
