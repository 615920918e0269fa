#!/usr/bin/env bash
# Cross-builds Quopz for 32-bit ARM Linux (armel, the handheld's family) into build-arm/
# and runs the headless tests there under qemu-user. Slow, so not part of scripts/test.sh.
#   scripts/arm.sh               build and run every test
#   scripts/arm.sh -R REGEX ...  pass the rest to ctest
#
# The armel libraries go into build-arm/sysroot, unpacked from Debian's armel packages:
# installed through multiarch, libsdl1.2-dev:armel would replace the desktop's own, and
# the armel libraries must match the versions of their amd64 twins to the letter.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="$root/build-arm"
sysroot="$out/sysroot"
triplet=arm-linux-gnueabi
jobs="$(nproc)"
[ "$jobs" -gt 2 ] && jobs=2

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi

# The host builds the data files (Python) and runs data_check.
scripts/install-deps.sh --tests

missing=()
for p in g++-arm-linux-gnueabi qemu-user; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! dpkg --print-foreign-architectures | grep -qx armel; then
  "${as_root[@]}" dpkg --add-architecture armel
  "${as_root[@]}" apt-get update -qq
elif [ -z "$(apt-cache policy libc6:armel | awk '/Candidate:/ {print $2}' | grep -v none)" ]; then
  "${as_root[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# What the game and the tests load at run time, with everything they pull in (as apt
# resolves them for an empty armel system), and the headers and link files to build with.
runtime=(libsdl1.2debian libsdl-image1.2 libsdl-ttf2.0-0 libsdl-mixer1.2 libsdl-gfx1.2-5 libstdc++6)
develop=(libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev libsdl-gfx1.2-dev libgtest-dev)
wanted="$(apt-get install -s -qq --no-install-recommends -o Dir::State::status=/dev/null \
            "${runtime[@]/%/:armel}" | awk '/^Inst / && $2 ~ /:armel$/ {print $2}' | sort)
$(printf '%s:armel\n' "${develop[@]}")"
if [ ! -f "$sysroot/.packages" ] || [ "$(cat "$sysroot/.packages")" != "$wanted" ]; then
  echo "Unpacking $(echo "$wanted" | wc -l) armel packages into $sysroot"
  rm -rf "$sysroot" "$out/debs"
  mkdir -p "$sysroot" "$out/debs"
  sandbox=()
  if [ "$(id -u)" -eq 0 ]; then sandbox=(-o APT::Sandbox::User=root); fi
  # shellcheck disable=SC2086
  (cd "$out/debs" && apt-get download -qq "${sandbox[@]}" $wanted)
  for deb in "$out/debs"/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
  echo "$wanted" > "$sysroot/.packages"
fi

libdirs="$sysroot/lib/$triplet:$sysroot/usr/lib/$triplet:$sysroot/usr/lib/$triplet/pulseaudio"
cat > "$out/toolchain.cmake" <<CMAKE
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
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
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L "$sysroot" -E "LD_LIBRARY_PATH=/lib/$triplet:/usr/lib/$triplet:/usr/lib/$triplet/pulseaudio")
CMAKE

cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$out/toolchain.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUOPZ_TESTS=ON >/dev/null
cmake --build "$out" -j"$jobs"
# The command-line tests start the game's executable themselves: through qemu too.
export QUOPZ_TEST_EMULATOR="$(command -v qemu-arm) -L $sysroot -E LD_LIBRARY_PATH=/lib/$triplet:/usr/lib/$triplet:/usr/lib/$triplet/pulseaudio"
(cd "$out" && ctest --output-on-failure -j"$jobs" "$@")
