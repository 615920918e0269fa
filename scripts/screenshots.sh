#!/usr/bin/env bash
# Takes the README's screenshots from the game run headless and writes them into docs/ at
# twice the console's size: the title, the main menu, the pause menu, a results screen, the
# high scores, the level grid and a tutorial message.
#   scripts/screenshots.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target quopz_screenshots -j"$(nproc)" >/dev/null
shots="$(mktemp -d)"
trap 'rm -rf "$shots"' EXIT
"$build/quopz_screenshots" "$shots"
/usr/bin/python3 - "$shots" docs <<'PY'
import os, sys
from PIL import Image
source, docs = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(source)):
    picture = Image.open(os.path.join(source, name)).convert("RGB")
    picture = picture.resize((picture.width * 2, picture.height * 2), Image.NEAREST)
    target = os.path.join(docs, os.path.splitext(name)[0] + ".png")
    picture.save(target, optimize=True)
    print(target)
PY
