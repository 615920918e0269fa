#!/usr/bin/env python3
"""scripts/check-layers.py against small trees of its own: each case a few files, the status the
check must end with and the lines its report must hold."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parent.parent / "scripts" / "check-layers.py"

CASES = [
    ("a clean tree passes", {
        "board/board.h": "#pragma once\nextern int boardWidth;\nint cellsOf(int kind);\n",
        "board/board.cpp": '#include "board/board.h"\nint boardWidth = 10;\nint cellsOf(int) { return 0; }\n',
        "modes/game.h": '#pragma once\n#include "board/board.h"\nvoid playGame();\n',
        "modes/game.cpp": '#include "modes/game.h"\n#include "modes/rows.h"\nvoid playGame() { rowCount(); }\n',
        "modes/rows.h": "#pragma once\nint rowCount();\n",
        "modes/rows.cpp": '#include "modes/rows.h"\nint rowCount() { return 6; }\n',
     }, 0, ["Every include points down.", "No folder has a circle of files.", "is defined in its layer or below"]),
    ("an include upwards", {
        "board/board.cpp": '#include "modes/game.h"\n',
        "modes/game.h": "#pragma once\n",
     }, 1, ["board/board.cpp:1: #include \"modes/game.h\"  (board is below modes)"]),
    ("two files of a folder that include each other", {
        "modes/game.h": "#pragma once\nvoid playGame();\n",
        "modes/game.cpp": '#include "modes/game.h"\n#include "modes/replays.h"\nvoid playGame() { record(); }\n',
        "modes/replays.h": "#pragma once\nvoid record();\n",
        "modes/replays.cpp": '#include "modes/replays.h"\n#include "modes/game.h"\nvoid record() { playGame(); }\n',
     }, 1, ["1 circle(s) of files inside a folder",
            "modes/: game -> replays (game.cpp:2) -> game (replays.cpp:2)"]),
    ("a circle of three, through a header", {
        "menus/loop.h": '#pragma once\n#include "menus/model.h"\n',
        "menus/model.cpp": '#include "menus/options.h"\n',
        "menus/options.cpp": '#include "menus/loop.h"\n',
     }, 1, ["menus/: loop -> model (loop.h:2) -> options (model.cpp:1) -> loop (options.cpp:1)"]),
    ("a table declared below and defined above", {
        "board/hud.h": "#pragma once\n#include <array>\nusing Panel = void (*)();\n"
                       "// the panel of each mode\nextern const std::array<Panel, 6> panelTable;\n",
        "modes/game_modes.cpp": '#include "board/hud.h"\nconst std::array<Panel, 6> panelTable = {};\n',
     }, 1, ["board/hud.h:5: variable panelTable, defined above it in modes/game_modes.cpp:2"]),
    ("a function declared below and defined above", {
        "board/shot.h": "#pragma once\nvoid afterShot(int kind,\n               int line = 0);\n",
        "modes/after_shot.cpp": '#include "board/shot.h"\nvoid afterShot(int, int) {\n}\n',
     }, 1, ["board/shot.h:2: function afterShot, defined above it in modes/after_shot.cpp:2"]),
    ("a name of the higher layer's own, or defined in the layer too, is no link upwards", {
        "board/hud.h": "#pragma once\nvoid drawPanel();\nvoid label();\n",
        "board/hud.cpp": '#include "board/hud.h"\nvoid drawPanel() {}\n',
        "modes/results.cpp": "namespace {\nvoid label() {}\n}  // namespace\nstatic int drawn = 0;\n"
                             "void drawPanel(int) {}\n",
     }, 0, ["is defined in its layer or below"]),
]


def main():
    failures = 0
    for name, files, status, lines in CASES:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                (Path(root) / path).parent.mkdir(parents=True, exist_ok=True)
                (Path(root) / path).write_text(text)
            run = subprocess.run([sys.executable, str(CHECK), "--root", root], capture_output=True, text=True)
        report = run.stdout + run.stderr
        missing = [line for line in lines if line not in report]
        if run.returncode != status or missing:
            failures += 1
            print(f"FAIL {name}: status {run.returncode} (wanted {status}); missing {missing}\n{report}")
        else:
            print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
