#!/usr/bin/env bash
# Kills processes in the middle of saving with kill -9 (SIGKILL) at random moments and
# checks after every kill that the save file reads back whole: the last save that landed
# or the one being made, never a mix, never short. Then races two saving processes with a
# reader watching: never an empty or torn file, every save lands.
#   scripts/faults.sh [kills [saves]]   1000 kills and 1000 saves per racing process unless given
# The killer and the saving processes are build/save_writer (tests/tools/save_writer.cpp),
# made of the game's own reader and writer. It works in a fresh folder under /tmp and
# prints the kills, the files checked, the torn files found (0, or the script fails), the
# saves completed between the kills and the kills that left a temporary file for the next
# save to remove; then the race's reads, the empty, torn and older files it saw (0 each)
# and whether every save landed.
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-1000}"
saves="${2:-1000}"
root="$PWD"

scripts/install-deps.sh --tests
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOPZ_TESTS=ON >/dev/null
cmake --build build --target save_writer -j2 >/dev/null

work="$(mktemp -d /tmp/quopz-faults-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
(cd "$work" && "$root/build/save_writer" "$kills")
rm -rf "$work/data" && mkdir "$work/data"
(cd "$work" && "$root/build/save_writer" --race "$saves")
