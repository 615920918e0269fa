#!/usr/bin/env bash
# Builds Quopz and runs every test: once as built for playing, once under AddressSanitizer
# and UndefinedBehaviorSanitizer. Everything runs headless; no display is needed. Then the
# build is installed into a temporary prefix and played in a virtual X display (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOPZ_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
scripts/desktop-test.sh build

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUOPZ_TESTS=ON -DQUOPZ_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/../tests/lsan.supp" ctest --output-on-failure -j"$jobs")
