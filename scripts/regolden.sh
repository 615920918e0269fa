#!/usr/bin/env bash
# Writes the golden frames of tests/golden/ anew from the game as it draws now, after an
# intended change of a picture. Look at every frame it changes before committing them: the
# references are what the tests hold the screens to.
#   scripts/regolden.sh [BUILD_FOLDER] [CASE_PATTERN]
# e.g. scripts/regolden.sh build 'results_*'
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
pattern="${2:-*}"
cmake --build "$build" --target quopz_tests -j"$(nproc)" >/dev/null
QUOPZ_REGOLDEN=1 "$build/quopz_tests" --gtest_filter="Screens/GoldenFrame.MatchesItsReference/$pattern" --gtest_brief=1
git status --short -- tests/golden
