#!/usr/bin/env bash
# Builds the game for a web browser into build-web/site/, a static folder any web server can
# host: index.html, page.js, page.css, game.js, game.wasm and game.data (the data files),
# and what installs it and plays it offline: manifest.json, its icons and sw.js (the service
# worker, stamped with the build's version).
#   scripts/web.sh              build it (the SDL 1.2 family first, once: web-sysroot.sh)
#   scripts/web.sh --serve      build it, then serve it on localhost and print the address
#   scripts/web.sh --check      also build the browser tests' check page (build-web/check/)
# The CMake tree is build-web/game. Installs emscripten and the data generator's tools from
# Debian when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
serve=0
targets=(quopz quopz_site)
for arg in "$@"; do
  case "$arg" in
    --serve) serve=1 ;;
    --check) targets+=(quopz_web_check quopz_web_check_site) ;;
    *) echo "usage: scripts/web.sh [--serve] [--check]" >&2; exit 2 ;;
  esac
done

scripts/web-sysroot.sh
scripts/install-deps.sh >/dev/null   # python3-pil, numpy, fonttools, oggenc, the fonts
export NODE_PATH=/usr/share/nodejs
# The sysroot's pkg-config files and nothing of the desktop's.
export PKG_CONFIG_LIBDIR="$root/build-web/sysroot/lib/pkgconfig"
export PKG_CONFIG_PATH=

tree="$root/build-web/game"
jobs="$(nproc)"
[ "$jobs" -gt 2 ] && jobs=2
# (emcmake says what it runs on stderr.)
emcmake cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=Release \
  -DQUOPZ_WEB_SITE="$root/build-web/site" -DQUOPZ_WEB_CHECK="$root/build-web/check" >/dev/null 2>"$tree.log" ||
  { cat "$tree.log" >&2; exit 1; }
cmake --build "$tree" --target "${targets[@]}" -j"$jobs"

site="$root/build-web/site"
total=0
for f in index.html page.js page.css game.js game.wasm game.data manifest.json sw.js icon-32.png icon-128.png \
         icon-256.png; do
  total=$((total + $(stat -c %s "$site/$f")))
done
echo "build-web/site: $((total / 1024)) KiB"

if [ "$serve" -eq 1 ]; then
  port="${QUOPZ_WEB_PORT:-8032}"
  echo "Quopz is at http://localhost:$port/ (Ctrl+C stops the server)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
fi
