#!/usr/bin/env bash
# Records the replay corpus of tests/replays/ anew: every game played again by the scripted
# players of tests/tools/record_corpus.cpp through the real program, headless. Run it when
# a change is meant to change how games end (and raise RulesVersion in save/replay_file.h);
# the change then shows in the diff of tests/replays/.
#   scripts/rerecord.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOPZ_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)" --target quopz quopz_record_corpus >/dev/null
rm -f tests/replays/*.qrp
mkdir -p tests/replays
build/quopz_record_corpus tests/replays >/dev/null
tests/verify_replays.sh build/quopz tests/replays
