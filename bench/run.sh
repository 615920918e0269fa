#!/usr/bin/env bash
# Counts the instructions of each benchmark scene under callgrind and prints one line per
# figure. Instruction counts stay the same from run to run on a busy machine, where times
# would not.
#   bench/run.sh                 every scene
#   bench/run.sh play blend      only those (play, shot, blend, scale, intro, menu,
#                                highscores, results, grid, tutorial, replay)
# Builds into build-bench/ (RelWithDebInfo: -O2 -g); callgrind's files go to
# build-bench/callgrind/ for callgrind_annotate.
set -euo pipefail
for scene in "$@"; do
  case "$scene" in
    play | shot | blend | scale | intro | menu | highscores | results | grid | tutorial | replay) ;;
    *) echo "bench: unknown scene $scene (play, shot, blend, scale, intro, menu, highscores, results, grid, tutorial, replay)" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/build-bench"

if ! command -v valgrind >/dev/null || [ ! -f /usr/include/valgrind/callgrind.h ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends valgrind
fi

cmake -S . -B "$build" -DQUOPZ_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target quopz_bench -j"$(nproc)" >/dev/null
if [ ! -f "$build/data/1.ttf" ]; then
  echo "bench: $build/data/ has no font; the data target (quopz_data) must build first" >&2
  exit 1
fi

scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(play shot blend scale intro menu highscores results grid tutorial replay)
# The replay scene verifies the corpus's minute of fixed-timer play.
export QUOPZ_BENCH_REPLAY="$root/tests/replays/fixed-timer.qrp"
out="$build/callgrind"
mkdir -p "$out"

# Sets total (callgrind's instruction count of the counted region) and count (how many
# frames or calls the scene put in it) for one scene.
measure() {
  local scene="$1" file="$out/$1.out" line
  rm -f "$file"
  if ! line="$(valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
                 --callgrind-out-file="$file" "$build/quopz_bench" "$build" "$scene" \
                 2>"$out/$scene.log")"; then
    cat "$out/$scene.log" >&2
    exit 1
  fi
  # The totals: line; summary: can read 0 when collection starts switched off.
  total="$(awk '/^totals:/ { print $2; exit }' "$file")"
  count="$(awk '{ print $2 }' <<<"$line")"
  if [ -z "$total" ] || [ -z "$count" ] || [ "$count" -le 0 ]; then
    echo "bench: no figure for $scene (see $file)" >&2
    exit 1
  fi
}

# millions TOTAL COUNT: the per-unit figure in millions, three decimals.
millions() { awk -v t="$1" -v n="$2" 'BEGIN { printf "%.3f", t / n / 1e6 }'; }

for scene in "${scenes[@]}"; do
  measure "$scene"
  per="$(millions "$total" "$count")"
  case "$scene" in
    play)  echo "(a) play frame (full board, 400 stars, timer panel): $per M instructions/frame (goal <= 0.6 M; $count frames)" ;;
    shot)  echo "(b) shot from Top 1 into the full layout: $per M instructions/frame over $count frames" ;;
    blend) echo "(c) full-screen blendRect at strength 150: $per M instructions/call (goal <= 1.2 M)" ;;
    scale) echo "(d) 3x present into a 960x720 32-bit window: $per M instructions/call (goal <= 0.8 M)" ;;
    intro) echo "(e) intro fade frame (full-screen picture under a full-screen veil): $per M instructions/frame (goal <= 1.5 M; $count frames)" ;;
    menu)  echo "(f) main menu frame (400 stars): $per M instructions/frame (goal <= 0.25 M; $count frames)" ;;
    highscores) echo "(g) high-score frame: $per M instructions/frame (goal <= 0.3 M; $count frames)" ;;
    results) echo "(h) results drawn over a game, darkening included: $per M instructions/call (goal <= 1.2 M; $count calls)" ;;
    grid)  echo "(i) challenge grid frame: $per M instructions/frame (goal <= 0.4 M; $count frames)" ;;
    tutorial) echo "(j) tutorial frame (board, panel, band): $per M instructions/frame (goal <= 0.8 M; $count frames)" ;;
    replay) echo "(k) replay verified headless: $(awk -v t="$total" -v n="$count" 'BEGIN { printf "%.0f", t / n * 1800 / 1e6 }') M instructions per minute of play ($per M/frame; $count frames)" ;;
  esac
done
