#!/usr/bin/env bash
# Builds the SDL 1.2 family for the browser (WebAssembly, Debian's emscripten) into
# build-web/sysroot: include/ and include/SDL/ for the headers, lib/ for the static
# libraries, lib/pkgconfig for pkg-config. Reused as long as its recipe is unchanged.
#   scripts/web-sysroot.sh            build it unless the cached one is current
#   scripts/web-sysroot.sh --rebuild  build it again from the Debian sources
#
# Everything comes from Debian's source packages, with their own patches applied by
# dpkg-source: SDL 1.2 (software surfaces and blitters, the dummy video driver, no threads,
# no assembly), FreeType, libpng, zlib, SDL_mixer (WAV and Ogg Vorbis), libogg, libvorbis.
# Ours on top, from web/libs/: SDL's configuration for the page, its timer (SDL_Delay gives
# the time back to the browser) and a WebAudio driver fed on the page's main thread.
# The registry does not serve the sdl-ttf2.0, sdl-image1.2 and sdlgfx source packages:
# SDL_gfx's C files come out of Debian's libsdl-gfx1.2-doc (its pages list the 2.0.25
# source), the headers of all three from their -dev packages, and web/libs/ holds the parts
# of SDL_ttf and SDL_image that the game uses (web/proof compares their pixels with the
# desktop's libraries).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="$root/build-web"
src="$out/src"
sysroot="$out/sysroot"
libs="$root/web/libs"
jobs="$(nproc)"
[ "$jobs" -gt 2 ] && jobs=2
rebuild=0
[ "${1:-}" = "--rebuild" ] && rebuild=1

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
sandbox=()
if [ "$(id -u)" -eq 0 ]; then sandbox=(-o APT::Sandbox::User=root); fi

# Debian's emscripten runs its tools with the system's Node modules.
export NODE_PATH=/usr/share/nodejs

# Which Debian source package version of each library; the sysroot is rebuilt when one,
# the compiler, or our own files change.
sources=(libsdl1.2 freetype libpng1.6 zlib sdl-mixer1.2 libogg libvorbis)
binaries=(libsdl-gfx1.2-doc libsdl-gfx1.2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev)

need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
need_packages emscripten dpkg-dev cmake make python3 patch

# Source lists: deb-src beside each deb entry of Debian's own sources (no other host).
if ! apt-cache showsrc libsdl1.2 2>/dev/null | grep -q '^Package:'; then
  if [ -f /etc/apt/sources.list.d/debian.sources ] &&
     grep -q '^Types: deb$' /etc/apt/sources.list.d/debian.sources; then
    "${as_root[@]}" sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  elif [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${as_root[@]}" tee /etc/apt/sources.list.d/quopz-web-src.list >/dev/null
  fi
  "${as_root[@]}" apt-get update -qq
fi

# The newest version of a source package whose files the registry serves, remembered
# between runs so that a cached sysroot needs no network.
version_of() { apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V -r; }

recipe="$( (emcc --version | sed -n 1p
            for p in "${sources[@]}"; do echo "$p $(version_of "$p" | head -1)"; done
            apt-cache policy "${binaries[@]}" | awk '/^[^ ]/ {p = $1} /Candidate:/ {print p, $2}'
            cat "$0"; find "$libs" -type f | sort | xargs cat) | sha256sum | cut -d' ' -f1)"
if [ "$rebuild" -eq 0 ] && [ -f "$sysroot/.recipe" ] && [ "$(cat "$sysroot/.recipe")" = "$recipe" ]; then
  echo "web sysroot is current: $sysroot"
  exit 0
fi

started=$SECONDS
downloads="$out/downloads"
rm -rf "$src" "$sysroot" "$out/obj"
mkdir -p "$downloads/debs" "$src" "$sysroot/include/SDL" "$sysroot/lib/pkgconfig" "$out/obj"

# Fetch (kept in build-web/downloads) and unpack with Debian's patches applied. A version
# the registry lacks (a security update newer than its copy, say) is skipped for the one
# before it.
for p in "${sources[@]}"; do
  fetched=0
  for v in $(version_of "$p"); do
    dsc="$downloads/${p}_${v#*:}.dsc"
    if [ ! -f "$dsc.fetched" ]; then
      if (cd "$downloads" && apt-get source -qq "${sandbox[@]}" --download-only "$p=$v" >/dev/null 2>&1); then
        touch "$dsc.fetched"
      else
        rm -f "$dsc"
        continue
      fi
    fi
    (cd "$src" && dpkg-source -q -x "$dsc" >/dev/null 2>&1)
    fetched=1
    break
  done
  [ "$fetched" -eq 1 ] || { echo "The registry serves no source of $p" >&2; exit 1; }
done
for p in "${binaries[@]}"; do
  ls "$downloads/debs/${p}_"*.deb >/dev/null 2>&1 ||
    (cd "$downloads/debs" && apt-get download -qq "${sandbox[@]}" "$p" >/dev/null)
done
mkdir -p "$src/debs/root"
for deb in "$downloads"/debs/*.deb; do dpkg-deb -x "$deb" "$src/debs/root"; done
dir_of() { find "$src" -maxdepth 1 -type d -name "$1-*" | head -1; }

cflags=(-O2 -g0 -DNDEBUG -w)
# Compiles C files into lib$name.a: the flags come before "--", the files after, relative
# to the current folder. One emcc a batch, as many batches as jobs (emcc's own start-up
# costs more than most of these files).
compile() {
  local name="$1"; shift
  local flags=() f
  while [ "$1" != "--" ]; do
    f="$1"; shift
    case "$f" in -I/*) ;; -I*) f="-I$PWD/${f#-I}" ;; esac
    flags+=("$f")
  done
  shift
  local obj="$out/obj/$name" files=() i
  rm -rf "$obj"; mkdir -p "$obj"
  printf '%s\n' "${cflags[@]}" "${flags[@]}" > "$obj/flags"
  for f in "$@"; do files+=("$PWD/$f"); done
  for ((i = 0; i < jobs; i++)); do
    mkdir -p "$obj/$i"
    (cd "$obj/$i" && printf '%s\n' "${files[@]}" | awk -v n="$jobs" -v k="$i" 'NR % n == k' |
       xargs -r emcc @"$obj/flags" -c) &
  done
  wait_all
  rm -f "$sysroot/lib/lib$name.a"
  emar rcs "$sysroot/lib/lib$name.a" "$obj"/*/*.o
}
# Waits for the background jobs, failing if any failed.
wait_all() {
  local status=0 job
  for job in $(jobs -p); do wait "$job" || status=1; done
  return $status
}

# zlib
z="$(dir_of zlib)"
(cd "$z" && compile z -DZ_HAVE_UNISTD_H -- adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c \
  gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c)
cp "$z/zlib.h" "$z/zconf.h" "$sysroot/include/"

# libpng
png="$(dir_of libpng1.6)"
cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
(cd "$png" && compile png -I"$sysroot/include" -- png.c pngerror.c pngget.c pngmem.c pngpread.c \
  pngread.c pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$sysroot/include/"

# FreeType, its standard set of modules (the autohinter included) and zlib, as on the desktop.
# Its curves are flattened the desktop's way (forward differences, chosen by the CPU), so
# that the 80-point letters cover their edge pixels as on the desktop.
ft="$(dir_of freetype)"
patch -s -d "$ft" -p1 < "$libs/freetype/bezier-dda.patch"
# (emcmake says what it runs on stderr: only the errors are wanted there.)
emcmake cmake -S "$ft" -B "$out/obj/freetype-build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$sysroot" -DFT_DISABLE_ZLIB=OFF -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$sysroot/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$sysroot/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DCMAKE_C_FLAGS="-w" 2>&1 >/dev/null | grep -v '^configure: ' >&2 || true
cmake --build "$out/obj/freetype-build" -j"$jobs" >/dev/null
cmake --install "$out/obj/freetype-build" >/dev/null

# libogg and libvorbis (decoding only)
ogg="$(dir_of libogg)"
cat > "$ogg/include/ogg/config_types.h" <<'H'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
H
(cd "$ogg" && compile ogg -Iinclude -- src/bitwise.c src/framing.c)
mkdir -p "$sysroot/include/ogg" "$sysroot/include/vorbis"
cp "$ogg"/include/ogg/*.h "$sysroot/include/ogg/"
vorbis="$(dir_of libvorbis)"
(cd "$vorbis" && compile vorbis -Iinclude -Ilib -I"$sysroot/include" -- lib/analysis.c lib/bitrate.c \
  lib/block.c lib/codebook.c lib/envelope.c lib/floor0.c lib/floor1.c lib/info.c lib/lookup.c \
  lib/lpc.c lib/lsp.c lib/mapping0.c lib/mdct.c lib/psy.c lib/registry.c lib/res0.c \
  lib/sharedbook.c lib/smallft.c lib/synthesis.c lib/vorbisfile.c lib/window.c)
cp "$vorbis"/include/vorbis/codec.h "$vorbis"/include/vorbis/vorbisfile.h "$sysroot/include/vorbis/"

# SDL 1.2
sdl="$(dir_of libsdl1.2)"
patch -s -d "$sdl" -p1 < "$libs/sdl/webaudio-driver.patch"
mkdir -p "$sdl/src/audio/webaudio" "$sdl/src/timer/web"
cp "$libs/sdl/SDL_webaudio.c" "$sdl/src/audio/webaudio/"
cp "$libs/sdl/SDL_webtimer.c" "$sdl/src/timer/web/SDL_systimer.c"
cp "$sdl"/include/*.h "$sysroot/include/SDL/"
rm -f "$sysroot"/include/SDL/SDL_config_*.h
cp "$libs/sdl/SDL_config.h" "$sysroot/include/SDL/SDL_config.h"
# Archived as libSDL12.a: emcc takes -lSDL for its own canvas SDL.
(cd "$sdl" && compile SDL12 -I"$sysroot/include/SDL" -- src/SDL.c src/SDL_error.c src/SDL_fatal.c \
  src/audio/SDL_audio.c src/audio/SDL_audiocvt.c src/audio/SDL_mixer.c src/audio/SDL_wave.c \
  src/audio/dummy/SDL_dummyaudio.c src/audio/webaudio/SDL_webaudio.c \
  src/cdrom/SDL_cdrom.c src/cdrom/dummy/SDL_syscdrom.c src/cpuinfo/SDL_cpuinfo.c \
  src/events/SDL_active.c src/events/SDL_events.c src/events/SDL_expose.c src/events/SDL_keyboard.c \
  src/events/SDL_mouse.c src/events/SDL_quit.c src/events/SDL_resize.c src/file/SDL_rwops.c \
  src/joystick/SDL_joystick.c src/joystick/dummy/SDL_sysjoystick.c src/loadso/dummy/SDL_sysloadso.c \
  src/stdlib/SDL_getenv.c src/stdlib/SDL_iconv.c src/stdlib/SDL_malloc.c src/stdlib/SDL_qsort.c \
  src/stdlib/SDL_stdlib.c src/stdlib/SDL_string.c src/thread/SDL_thread.c \
  src/thread/generic/SDL_syscond.c src/thread/generic/SDL_sysmutex.c src/thread/generic/SDL_syssem.c \
  src/thread/generic/SDL_systhread.c src/timer/SDL_timer.c src/timer/web/SDL_systimer.c \
  src/video/SDL_RLEaccel.c src/video/SDL_blit.c src/video/SDL_blit_0.c src/video/SDL_blit_1.c \
  src/video/SDL_blit_A.c src/video/SDL_blit_N.c src/video/SDL_bmp.c src/video/SDL_cursor.c \
  src/video/SDL_gamma.c src/video/SDL_pixels.c src/video/SDL_stretch.c src/video/SDL_surface.c \
  src/video/SDL_video.c src/video/SDL_yuv.c src/video/SDL_yuv_sw.c \
  src/video/dummy/SDL_nullevents.c src/video/dummy/SDL_nullmouse.c src/video/dummy/SDL_nullvideo.c)

# SDL_gfx: the primitives and the framerate manager, recovered from the doc package.
gfxdoc="$src/debs/root/usr/share/doc/libsdl-gfx1.2-doc/html"
mkdir -p "$src/sdl_gfx"
for page in gfx_primitives framerate gfx_blit_func rotozoom; do
  file="SDL_$(echo "$page" | sed 's/gfx_primitives/gfxPrimitives/;s/gfx_blit_func/gfxBlitFunc/').c"
  python3 "$libs/sdl_gfx/from-doc.py" "$gfxdoc/_s_d_l__${page}_8c_source.html" "$src/sdl_gfx/$file"
done
cp "$src"/debs/root/usr/include/SDL/*.h "$sysroot/include/SDL/"
(cd "$src/sdl_gfx" && compile SDL_gfx -I"$sysroot/include/SDL" -- SDL_gfxPrimitives.c SDL_framerate.c \
  SDL_gfxBlitFunc.c SDL_rotozoom.c)

# SDL_ttf and SDL_image: our parts, against Debian's headers.
(cd "$libs/sdl_ttf" && compile SDL_ttf -I"$sysroot/include/SDL" -I"$sysroot/include/freetype2" -- SDL_ttf.c)
(cd "$libs/sdl_image" && compile SDL_image -I"$sysroot/include/SDL" -I"$sysroot/include" -- IMG_png.c)

# SDL_mixer: WAV and Ogg Vorbis.
mixer="$(dir_of sdl-mixer1.2)"
(cd "$mixer" && compile SDL_mixer -I"$sysroot/include/SDL" -I"$sysroot/include" -DWAV_MUSIC -DOGG_MUSIC -- \
  mixer.c music.c effect_position.c effect_stereoreverse.c effects_internal.c load_aiff.c load_voc.c \
  load_ogg.c wavestream.c music_ogg.c dynamic_ogg.c)
cp "$mixer/SDL_mixer.h" "$sysroot/include/SDL/"

# pkg-config, as the desktop's names them.
pc() {
  cat > "$sysroot/lib/pkgconfig/$1.pc" <<PC
prefix=$sysroot
Name: $1
Description: $1 for the page
Version: $2
Requires: $3
Libs: -L\${prefix}/lib $4
Cflags: -I\${prefix}/include/SDL -I\${prefix}/include
PC
}
pc sdl 1.2.15 "" "-lSDL12"
pc SDL_gfx 2.0.25 "sdl" "-lSDL_gfx"
pc SDL_ttf 2.0.11 "sdl" "-lSDL_ttf -lfreetype -lz"
pc SDL_image 1.2.12 "sdl" "-lSDL_image -lpng -lz"
pc SDL_mixer 1.2.12 "sdl" "-lSDL_mixer -lvorbis -logg"
# Only the sysroot's own files: the library set is complete without the desktop's.
echo "$recipe" > "$sysroot/.recipe"
echo "web sysroot built in $((SECONDS - started)) s: $sysroot"
