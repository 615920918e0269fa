#!/usr/bin/env bash
# Builds the proof twice for the page and once for the desktop:
#   build-web/proof/site-asyncify/  the blocking loop, SDL_Delay suspended by ASYNCIFY
#   build-web/proof/site-loop/      a frame handed back to the browser each time
#   build-web/proof/desktop/        Debian's libraries; its frames in build-web/proof/frames/
# and prints the sizes. The page's folders hold everything they serve (index.html,
# page.js, page.css, game.js, game.wasm, game.data).
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
out="$root/build-web/proof"
sysroot="$root/build-web/sysroot"

scripts/web-sysroot.sh
scripts/install-deps.sh   # the desktop's SDL libraries, oggenc, the DejaVu fonts
export NODE_PATH=/usr/share/nodejs

rm -rf "$out"
mkdir -p "$out/data" "$out/frames" "$out/desktop"
python3 web/proof/make-data.py "$out/data"
oggenc -Q -q 2 -o "$out/data/tune.ogg" "$out/data/tune.wav"
rm "$out/data/tune.wav"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$out/data/"

# The desktop: Debian's SDL, SDL_image, SDL_ttf, SDL_gfx and SDL_mixer.
# shellcheck disable=SC2046
g++ -std=c++17 -O2 -Wall -Wextra web/proof/proof.cpp -o "$out/desktop/proof" \
  $(pkg-config --cflags --libs sdl SDL_image SDL_ttf SDL_mixer SDL_gfx)
(cd "$out" && SDL_AUDIODRIVER=dummy desktop/proof --dump frames)

# web/libs' SDL_ttf and SDL_image against Debian's, natively: the same lines out of both.
# With the game's own font and pictures too when a desktop build has made them.
mkdir -p "$out/stand-ins"
# shellcheck disable=SC2046
g++ -std=c++17 -O2 -Wall -Wextra web/proof/stand_ins.cpp -o "$out/stand-ins/debian" \
  $(pkg-config --cflags --libs sdl SDL_image SDL_ttf)
gcc -O2 -Wall -Wextra -c web/libs/sdl_ttf/SDL_ttf.c -o "$out/stand-ins/SDL_ttf.o" $(pkg-config --cflags sdl freetype2)
gcc -O2 -Wall -Wextra -c web/libs/sdl_image/IMG_png.c -o "$out/stand-ins/IMG_png.o" $(pkg-config --cflags sdl libpng)
# shellcheck disable=SC2046
g++ -std=c++17 -O2 -Wall -Wextra web/proof/stand_ins.cpp "$out/stand-ins/SDL_ttf.o" "$out/stand-ins/IMG_png.o" \
  -o "$out/stand-ins/ours" $(pkg-config --cflags --libs sdl freetype2 libpng)
inputs=(--font "$out/data/DejaVuSans.ttf" 9 12 14 18 40 80 --png "$out"/data/*.png)
if [ -f build/data/1.ttf ]; then
  inputs+=(--font "$root/build/data/1.ttf" 12 14 18 80 --png "$root"/build/data/*.png)
fi
(cd "$out/stand-ins" && SDL_AUDIODRIVER=dummy ./debian "${inputs[@]}" > debian.txt &&
   SDL_AUDIODRIVER=dummy ./ours "${inputs[@]}" > ours.txt)
if ! cmp -s "$out/stand-ins/debian.txt" "$out/stand-ins/ours.txt"; then
  echo "web/libs' SDL_ttf or SDL_image differs from Debian's:" >&2
  diff "$out/stand-ins/debian.txt" "$out/stand-ins/ours.txt" | head -20 >&2
  exit 1
fi
echo "web/libs' SDL_ttf and SDL_image equal Debian's on $(grep -c '' "$out/stand-ins/ours.txt") surfaces and fonts"

# The page, against the sysroot only: -sUSE_SDL=0 keeps emscripten's own SDL out.
web_flags=(-std=c++17 -O2 -Wall -Wextra -I"$sysroot/include/SDL" -I"$sysroot/include")
link_flags=(-L"$sysroot/lib" -lSDL_mixer -lvorbis -logg -lSDL_ttf -lfreetype -lSDL_image -lpng -lz
            -lSDL_gfx -lSDL12 -sUSE_SDL=0 -sALLOW_MEMORY_GROWTH=1 -sMODULARIZE=1 -sEXPORT_NAME=createQuopz
            -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency
            --post-js web/post.js --preload-file "$out/data@/assets")
for variant in asyncify loop; do
  site="$out/site-$variant"
  mkdir -p "$site"
  extra=()
  [ "$variant" = asyncify ] && extra=(-DPROOF_ASYNCIFY -sASYNCIFY=1)
  em++ "${web_flags[@]}" "${extra[@]}" web/proof/proof.cpp -o "$site/game.js" "${link_flags[@]}"
  cp web/index.html web/page.js web/page.css "$site/"
  # Any SDL function that the sysroot lacks would have come from emscripten's canvas SDL.
  if grep -qE 'function _(SDL|TTF|IMG|Mix)_' "$site/game.js"; then
    echo "game.js carries emscripten's own SDL functions:" >&2
    grep -oE 'function _(SDL|TTF|IMG|Mix)_[A-Za-z_]*' "$site/game.js" | sort -u >&2
    exit 1
  fi
done

size() { stat -c %s "$1"; }
gz() { gzip -9c "$1" | wc -c; }
printf '%-10s %12s %12s %12s %12s\n' variant game.wasm 'wasm gzip' game.js 'page gzip'
for variant in asyncify loop; do
  site="$out/site-$variant"
  total=0
  for f in index.html page.js page.css game.js game.wasm game.data; do total=$((total + $(gz "$site/$f"))); done
  printf '%-10s %12d %12d %12d %12d\n' "$variant" "$(size "$site/game.wasm")" "$(gz "$site/game.wasm")" \
    "$(size "$site/game.js")" "$total"
done
