#!/usr/bin/env bash
# Installs the built game into a temporary prefix, with a temporary HOME, and plays it in a
# real X window under Xvfb, driven by real key presses: the desktop entry, the metainfo, the
# man page and the icons are validated, then a player's path is walked and its screenshots
# checked (tests/desktop_e2e.py). Run by scripts/test.sh after the build in build/.
#   scripts/desktop-test.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
exec /usr/bin/python3 tests/desktop_e2e.py --build "${1:-build}" "${@:2}"
