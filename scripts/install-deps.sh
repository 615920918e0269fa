#!/usr/bin/env bash
# Installs the Debian packages Quopz builds with, if any are missing.
#   scripts/install-deps.sh          what building and playing need
#   scripts/install-deps.sh --tests  also what the tests need, the window test's X server,
#                                    key presses, screenshots and validators included, and
#                                    scipy's filters for measuring the sound
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev libsdl-gfx1.2-dev libpng-dev
  python3 python3-pil python3-numpy python3-fonttools vorbis-tools fonts-dejavu-core fonts-dejavu-extra
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(libgtest-dev googletest python3-scipy
             xvfb xdotool imagemagick desktop-file-utils appstream man-db groff-base)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
