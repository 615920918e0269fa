#!/usr/bin/env bash
# Builds Quopz and starts it in a window. The game runs from build/, beside its data/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOPZ_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build
exec ./quopz
