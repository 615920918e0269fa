#!/usr/bin/env bash
# Builds the Debian package, build-deb/quopz_<version>_<arch>.deb, with Debian's own tools
# from the debian/ folder, and checks it with lintian (no error, no warning).
#   scripts/deb.sh
# It installs what the package builds with (debian/control's Build-Depends), dpkg-dev and
# lintian if they are missing. The build runs on a copy of the sources in build-deb/, so the
# work tree gets none of dpkg-buildpackage's files and nothing is written above it.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="$root/build-deb"

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
need=()
for p in dpkg-dev debhelper lintian; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ] || ! dpkg-checkbuilddeps debian/control 2>/dev/null; then
  echo "Installing what the package builds with"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
    dpkg-dev debhelper lintian
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get build-dep -y -qq ./
fi

# The package's version is the game's: debian/changelog must name the one CMakeLists.txt has.
version="$(sed -n 's/^project(quopz VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"
packaged="$(dpkg-parsechangelog -S Version)"
if [ "$version" != "$packaged" ]; then
  echo "debian/changelog is at $packaged but the game is $version: add a changelog entry (dch -v $version)" >&2
  exit 1
fi

rm -rf "$out"
src="$out/quopz-$version"
mkdir -p "$src"
# The tracked files and the new ones not ignored, as they are in the work tree.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"
  done | tar --null -T - -cf - | tar -xf - -C "$src"
else
  tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$src"
fi

jobs="$(nproc)"
[ "$jobs" -gt 2 ] && jobs=2
(cd "$src" && dpkg-buildpackage -us -uc -j"$jobs" >"$out/build.log" 2>&1) || {
  tail -n 40 "$out/build.log"
  echo "dpkg-buildpackage failed: the whole log is $out/build.log" >&2
  exit 1
}
arch="$(dpkg-architecture -qDEB_HOST_ARCH)"
deb="$out/quopz_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "no $deb was made" >&2; exit 1; }

echo "lintian:"
lintian --fail-on error,warning --display-info "$out/quopz_${version}_${arch}.changes" | sed 's/^/  /'
echo "lintian: no error, no warning"
echo "$deb"
