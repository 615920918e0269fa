#!/usr/bin/env bash
# The browser tests of the web build, on a fresh Debian machine too: installs Debian's
# Chromium and the emscripten toolchain if missing, puppeteer-core from the npm registry
# (npm ci, as locked), builds the sysroot (cached), the proof, the game's page and its check
# page, and the desktop's walk and frames (build/, quopz_web_walk) and program (quopz, which
# verifies a replay the page recorded), and drives them headless.
set -euo pipefail
cd "$(dirname "$0")"
here="$PWD"
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
missing=()
for p in chromium nodejs npm; do
  # Node and npm may come from elsewhere than Debian (a newer Node brings its own npm).
  case "$p" in nodejs|npm) command -v "${p/nodejs/node}" >/dev/null && continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Installed again only when the lockfile changed since the last install.
if ! cmp -s package-lock.json node_modules/.installed-lock.json 2>/dev/null; then
  # puppeteer-core fetches no browser: Debian's chromium is the one it drives.
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.installed-lock.json
fi
../../web/proof/build.sh
cd ../..
root="$PWD"
scripts/web.sh --check
# The desktop's side: the walk and its frames, from the normal build folder.
[ -f build/CMakeCache.txt ] || cmake -S . -B build >/dev/null
cmake --build build --target quopz_web_walk quopz -j2 >/dev/null
rm -rf build-web/walk && mkdir -p build-web/walk
build/quopz_web_walk build-web/walk
node "$here/run.js" "$root/build-web" "$root/build-web/walk" "$root/build/quopz"
