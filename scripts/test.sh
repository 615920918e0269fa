#!/usr/bin/env bash
# Checks that the source folders include one another only downwards (scripts/check-layers.py),
# then builds Quopz and runs every test: once as built for playing, once under AddressSanitizer
# and UndefinedBehaviorSanitizer (the unit tests run headless: no display is needed); then
# the save file under faults and the timer thread under ThreadSanitizer, briefly. After the
# first run, the build is installed into a temporary prefix and played in a virtual X
# display (Xvfb); the Debian package is built, checked by lintian, installed, played by a
# new user and purged; and the tests and the window test run again on sdl12-compat. Last,
# the game cross-built for 64-bit ARM runs its tests and the replay corpus under qemu-user,
# and the web build plays in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
jobs="$(nproc)"
scripts/check-layers.py

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOPZ_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
scripts/deb.sh
scripts/desktop-test.sh build --deb build-deb/quopz_*_"$(dpkg --print-architecture)".deb
scripts/compat.sh build

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUOPZ_TESTS=ON -DQUOPZ_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/../tests/lsan.supp" ctest --output-on-failure -j"$jobs")

# The save file under faults, briefly: its reader and the replay reader fuzzed, saves killed
# at random moments.
scripts/fuzz.sh 200000
scripts/faults.sh 50

# The tests that run SDL's real timer thread, under ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOPZ_TESTS=ON -DQUOPZ_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target quopz_tests
(cd build-tsan && TSAN_OPTIONS="suppressions=$PWD/../tests/tsan.supp halt_on_error=1" \
  ctest --output-on-failure -R '^SecondTicker\.')

# 64-bit ARM, as today's handhelds have it: built, and tested under qemu-user with the replay
# corpus. The two CallDepth sessions (a thousand games, a thousand levels and tutorials) are
# left to `scripts/arm.sh arm64`: they follow the menus' stack, the same on every CPU, and
# are the longest tests under the emulator.
scripts/arm.sh arm64 -E '^CallDepth\.'

# The game in a web page: built with emscripten against the SDL 1.2 family compiled from
# Debian's sources, and played in headless Chromium against the desktop's frames.
tests/web/run.sh
