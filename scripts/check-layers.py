#!/usr/bin/env python3
"""Lists the #include arrows between the source folders and fails on one that points up.

The folders are layers, each using only the ones below it:

    app        start-up, the game's menus wired to its screens, the way out
    modes      the games, the pause, the ladder, the results, the tutorial, the high scores
    menus      the menus as data, the menu loop, the options, the curtain
    board      the board, the shot, the game clock, its drawing, the side panels
    gfx        the assets, drawing, stars, prompts, screen input, splash and intro
    audio      music and the shot sound
    save       settings, records, the save file, the replay file
    platform   the machine

Outside platform/ the game sees the machine through platform/platform.h and the headers of
its vocabulary (the buttons, the replay log); the machines' own headers stay inside
platform/.

  scripts/check-layers.py          the arrows, then any upward one; status 1 if there is one
"""
import re
import sys
from pathlib import Path

LAYERS = ["platform", "save", "audio", "gfx", "board", "menus", "modes", "app"]
# The platform headers the game may include; every other one is a machine's own.
PLATFORM_SEAM = {"platform.h", "buttons.h", "console_log.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([A-Za-z0-9_.]+)"')


def main():
    root = Path(__file__).resolve().parent.parent
    rank = {name: i for i, name in enumerate(LAYERS)}
    arrows = {}
    problems = []
    for folder in LAYERS:
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text().splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or match.group(1) not in rank:
                    continue
                target, header = match.groups()
                where = f"{folder}/{path.name}:{number}: {line.strip()}"
                if target == "platform" and folder != "platform" and header not in PLATFORM_SEAM:
                    problems.append(f"{where}  (a machine's own header: use platform/platform.h)")
                if target == folder:
                    continue
                arrows.setdefault((folder, target), []).append(where)
                if rank[target] > rank[folder]:
                    problems.append(f"{where}  ({folder} is below {target})")

    print("Layers, bottom to top: " + " -> ".join(LAYERS))
    for (source, target), places in sorted(arrows.items(), key=lambda a: (-rank[a[0][0]], -rank[a[0][1]])):
        direction = "down" if rank[target] < rank[source] else "UP"
        print(f"  {source:>8} -> {target:<8} {len(places):3} includes  {direction}")
    if problems:
        print(f"\n{len(problems)} include(s) against the layers:", file=sys.stderr)
        for problem in problems:
            print("  " + problem, file=sys.stderr)
        return 1
    print("Every include points down.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
