#!/usr/bin/env bash
# Input storms through every screen of the game: seeded random presses and releases, held
# directions, volume keys and quit events, headless. Prints the events sent, the starts of
# the program and the screens they reached; fails if a screen stops answering, the save file
# does not read back whole, or the menus run deeper than the pause menu.
#   scripts/storm.sh [EVENTS [SEED]]     (100,000 events by default)
# Builds build-sanitize/ (AddressSanitizer and UndefinedBehaviorSanitizer) as scripts/test.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
events="${1:-100000}"
seed="${2:-20261216}"
scripts/install-deps.sh --tests
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUOPZ_TESTS=ON -DQUOPZ_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)" --target quopz_tests
cd build-sanitize
QUOPZ_STORM_EVENTS="$events" QUOPZ_STORM_SEED="$seed" ASAN_OPTIONS=detect_leaks=1 \
  UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions="$PWD/../tests/lsan.supp" \
  ./quopz_tests --gtest_filter='InputStorm.*'
