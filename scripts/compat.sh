#!/usr/bin/env bash
# Runs every test, and the desktop window test, against the SDL 1.2 that current
# distributions ship: sdl12-compat (Debian's libsdl1.2-compat), SDL 1.2's interface on top of
# SDL 2. Run by scripts/test.sh after the normal build's tests.
#   scripts/compat.sh [BUILD_FOLDER]     (build/ by default, built first if it is not)
#
# The library and whatever it needs that the machine lacks are unpacked into
# build-compat/root from Debian's packages (apt-get download, dpkg-deb -x) rather than
# installed: nothing of the machine's own SDL is replaced, and the game finds the compat
# library through LD_LIBRARY_PATH alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$(cd "${1:-build}" 2>/dev/null && pwd || echo "$root/${1:-build}")"
out="$root/build-compat"
unpacked="$out/root"
triplet="$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)"

scripts/install-deps.sh --tests
if [ ! -x "$build/quopz_tests" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOPZ_TESTS=ON >/dev/null
  cmake --build "$build" -j"$(nproc)"
fi

# What installing libsdl1.2-compat would bring onto this machine, found by asking apt to
# pretend; each of those packages is unpacked instead.
wanted() {
  apt-get install -s -qq --no-install-recommends libsdl1.2-compat 2>/dev/null |
    awk '/^Inst / {print $2}' | sort
}
list="$(wanted || true)"
if [ -z "$list" ] && ! dpkg-query -W -f='${Status}' libsdl1.2-compat 2>/dev/null | grep -q "install ok installed"; then
  if [ "$(id -u)" -eq 0 ]; then apt-get update -qq; else sudo apt-get update -qq; fi
  list="$(wanted)"
fi
# Installed on the machine already (by hand): unpack it all the same, the folder is ours.
echo "$list" | grep -qx libsdl1.2-compat || list="$(printf '%s\nlibsdl1.2-compat\n' "$list" | grep . | sort -u)"
if [ ! -f "$unpacked/.packages" ] || [ "$(cat "$unpacked/.packages")" != "$list" ]; then
  echo "Unpacking $(echo "$list" | wc -l) packages into $unpacked: $(echo $list)"
  rm -rf "$unpacked" "$out/debs"
  mkdir -p "$unpacked" "$out/debs"
  sandbox=()
  if [ "$(id -u)" -eq 0 ]; then sandbox=(-o APT::Sandbox::User=root); fi
  # shellcheck disable=SC2086
  (cd "$out/debs" && apt-get download -qq "${sandbox[@]}" $list)
  for deb in "$out/debs"/*.deb; do dpkg-deb -x "$deb" "$unpacked"; done
  echo "$list" > "$unpacked/.packages"
fi

compat="$unpacked/usr/lib/$triplet/sdl12-compat"
export LD_LIBRARY_PATH="$compat:$unpacked/usr/lib/$triplet:$unpacked/lib/$triplet${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
[ -e "$compat/libSDL-1.2.so.0" ] || { echo "no libSDL-1.2.so.0 in $compat" >&2; exit 1; }

# Proof that the game and the tests run on the compat library, not the machine's SDL 1.2:
# the dynamic loader's own account of what it loaded, SDL 2 included (sdl12-compat opens it
# at run time, so ldd alone cannot show it).
loaded() {
  local what="$1"; shift
  local log; log="$(mktemp)"
  LD_DEBUG=libs LD_DEBUG_OUTPUT="$log" "$@" >/dev/null 2>&1 || true
  # (grep reads the files itself: a grep -q ending a pipe early would fail it under pipefail)
  if ! grep -q "calling init: $compat/libSDL-1.2.so.0\$" "$log".* ||
     ! grep -q "calling init: .*/libSDL2-2.0.so.0\$" "$log".*; then
    echo "$what did not load sdl12-compat and SDL 2:" >&2
    grep -h -E "calling init: .*libSDL" "$log".* >&2 || true
    rm -f "$log" "$log".*
    exit 1
  fi
  # SDL 2 alone proves little (SDL_mixer's FluidSynth brings it in anyway): the machine's
  # own SDL 1.2 must not be there at all.
  local classic; classic="$(grep -h "calling init: .*/libSDL-1.2.so.0\$" "$log".* | grep -v "$compat/" || true)"
  if [ -n "$classic" ]; then
    echo "$what loaded the machine's SDL 1.2 too: $classic" >&2
    rm -f "$log" "$log".*
    exit 1
  fi
  echo "  $what: $(sed -n 's/.*calling init: \(.*libSDL[-0-9.]*so[.0-9]*\)$/\1/p' "$log".* | sort -u | tr '\n' ' ')"
  rm -f "$log" "$log".*
}
echo "Loaded under LD_LIBRARY_PATH:"
loaded "the game" "$build/quopz" --verify "$root/tests/replays/$(ls tests/replays | grep -m1 '\.qrp$')"
loaded "the tests" "$build/quopz_tests" --gtest_filter='StartUp.ShowsTheSplashThenTheMainMenu'

(cd "$build" && ctest --output-on-failure -j"$(nproc)")
scripts/desktop-test.sh "$build" --sdl12-compat --shots "$build/e2e-shots-compat"
