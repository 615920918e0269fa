#!/usr/bin/env bash
# Cross-builds Quopz for an ARM Linux and runs every headless test there under qemu-user,
# the replay corpus verified by the cross-built game included.
#   scripts/arm.sh [ARCH] [-R REGEX ...]   the rest goes to ctest
# ARCH is Debian's name of one of the ARMs players have, armel when none is given:
#   armel  32-bit, soft float: the original handheld's family
#   armhf  32-bit with hardware float: the older Linux handhelds
#   arm64  64-bit (aarch64): today's Linux handhelds
# Each builds into build-ARCH/. Debian's libraries of that ARCH are unpacked into
# build-ARCH/sysroot: installed through multiarch, libsdl1.2-dev:ARCH would replace the
# desktop's own, and the foreign libraries must match the versions of their amd64 twins to
# the letter. The downloaded packages are kept in build-ARCH/debs and unpacked again only when
# what apt would pick changes. ccache, where it is installed, compiles what it has seen once.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

arch=armel
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  arch="$1"
  shift
fi
case "$arch" in
  armel) triplet=arm-linux-gnueabi   qemu=qemu-arm     processor=arm ;;
  armhf) triplet=arm-linux-gnueabihf qemu=qemu-arm     processor=arm ;;
  arm64) triplet=aarch64-linux-gnu   qemu=qemu-aarch64 processor=aarch64 ;;
  *)
    echo "usage: scripts/arm.sh [armel|armhf|arm64] [ctest options]" >&2
    exit 2
    ;;
esac
out="$root/build-$arch"
sysroot="$out/sysroot"
jobs="$(nproc)"
[ "$jobs" -gt 2 ] && jobs=2

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi

# The host builds the data files (Python) and runs data_check.
scripts/install-deps.sh --tests

missing=()
for p in "g++-$triplet" qemu-user; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  "${as_root[@]}" dpkg --add-architecture "$arch"
  "${as_root[@]}" apt-get update -qq
elif ! apt-cache policy "libc6:$arch" | awk '/Candidate:/ {print $2}' | grep -qv none; then
  "${as_root[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# What the game and the tests load at run time, with everything they pull in (as apt
# resolves them for an empty system of that ARCH), and the headers and link files to build
# with: those of the -dev packages named, not all they depend on (X, ALSA and PulseAudio
# headers the game never includes). The golden frames read and write PNGs with libpng,
# whose pkg-config file asks for zlib's.
runtime=(libsdl1.2debian libsdl-image1.2 libsdl-ttf2.0-0 libsdl-mixer1.2 libsdl-gfx1.2-5 libpng16-16 libstdc++6)
develop=(libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev libsdl-gfx1.2-dev libgtest-dev
         libpng-dev zlib1g-dev)
wanted="$(apt-get install -s -qq --no-install-recommends -o Dir::State::status=/dev/null \
            "${runtime[@]/%/:$arch}" | awk -v arch=":$arch" '/^Inst / && substr($2, length($2) - length(arch) + 1) == arch {print $2}'
printf "%s:$arch\n" "${develop[@]}")"
# The files of the versions apt picks now: the sysroot is made anew when they change.
# shellcheck disable=SC2086
files="$(apt-get download --print-uris -qq $wanted | awk '{print $2}' | sort -u)"
if [ ! -f "$sysroot/.packages" ] || [ "$(cat "$sysroot/.packages")" != "$files" ]; then
  echo "Unpacking $(echo "$files" | wc -l) $arch packages into $sysroot"
  rm -rf "$sysroot"
  mkdir -p "$sysroot" "$out/debs"
  # What was downloaded before is kept while apt picks the same version.
  find "$out/debs" -name '*.deb' -printf '%f\n' | sort | comm -23 - <(echo "$files") |
    while read -r stale; do rm -f "$out/debs/$stale"; done
  fetch=()
  for file in $files; do
    [ -f "$out/debs/$file" ] || fetch+=("${file%%_*}:$arch")
  done
  sandbox=()
  if [ "$(id -u)" -eq 0 ]; then sandbox=(-o APT::Sandbox::User=root); fi
  if [ ${#fetch[@]} -gt 0 ]; then
    (cd "$out/debs" && apt-get download -qq "${sandbox[@]}" "${fetch[@]}")
  fi
  for deb in "$out/debs"/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
  echo "$files" > "$sysroot/.packages"
fi

libdirs="$sysroot/lib/$triplet:$sysroot/usr/lib/$triplet:$sysroot/usr/lib/$triplet/pulseaudio"
guestlibs="/lib/$triplet:/usr/lib/$triplet:/usr/lib/$triplet/pulseaudio"
cat > "$out/toolchain.cmake" <<CMAKE
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR $processor)
set(CMAKE_C_COMPILER $triplet-gcc)
set(CMAKE_CXX_COMPILER $triplet-g++)
set(CMAKE_LIBRARY_ARCHITECTURE $triplet)
set(CMAKE_FIND_ROOT_PATH "$sysroot")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "$sysroot/usr/lib/$triplet/pkgconfig:$sysroot/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "$sysroot")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,$libdirs")
set(CMAKE_CROSSCOMPILING_EMULATOR $qemu -L "$sysroot" -E "LD_LIBRARY_PATH=$guestlibs")
CMAKE

launcher=()
if command -v ccache >/dev/null; then
  # Sources in another folder (a fresh clone) still hit the cache.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$out/toolchain.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUOPZ_TESTS=ON "${launcher[@]}" >/dev/null
cmake --build "$out" -j"$jobs"
# The command-line tests and the replay corpus start the game's executable themselves:
# through qemu too.
QUOPZ_TEST_EMULATOR="$(command -v "$qemu") -L $sysroot -E LD_LIBRARY_PATH=$guestlibs"
export QUOPZ_TEST_EMULATOR
(cd "$out" && ctest --output-on-failure -j"$jobs" "$@")
