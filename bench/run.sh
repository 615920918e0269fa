#!/usr/bin/env bash
# Counts the instructions of each benchmark scene under callgrind and prints one line per
# figure, with its goal beside it where it has one. Instruction counts stay the same from
# run to run on a busy machine, where times would not.
#   bench/run.sh                 every scene
#   bench/run.sh play blend      only those (play, shot, blend, scale, intro, menu, pause,
#                                title, prompt, highscores, results, grid, tutorial, replay)
# Builds into build-bench/ (RelWithDebInfo: -O2 -g); callgrind's files go to
# build-bench/callgrind/ for callgrind_annotate.
set -euo pipefail
all=(play shot blend scale intro menu pause title prompt highscores results grid tutorial replay)
for scene in "$@"; do
  if [[ " ${all[*]} " != *" $scene "* ]]; then
    echo "bench: unknown scene $scene (${all[*]})" >&2
    exit 2
  fi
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
[ ${#scenes[@]} -gt 0 ] || scenes=("${all[@]}")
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

# What each scene measures, per what, and its goal in millions of instructions (none for
# the figures that only inform).
describe() {
  case "$1" in
    play) what="(a) play frame (full board, 400 stars, timer panel)" unit=frame goal=0.5 ;;
    shot) what="(b) shot from Top 1 into the full layout" unit=frame goal=0.5 ;;
    blend) what="(c) full-screen blendRect at strength 150" unit=call goal=0.8 ;;
    scale) what="(d) 3x present into a 960x720 32-bit window" unit=call goal=0.5 ;;
    intro) what="(e) intro fade frame (full-screen picture under a full-screen veil)" unit=frame goal=1.0 ;;
    menu) what="(f) main menu frame (400 stars)" unit=frame goal=0.25 ;;
    pause) what="(g) pause menu frame (400 stars)" unit=frame goal=0.5 ;;
    title) what="(h) title screen frame (stars, title, \"Press B\")" unit=frame goal=0.5 ;;
    prompt) what="(i) message box drawn over a game" unit=call goal=0.5 ;;
    highscores) what="(j) high-score frame" unit=frame goal=0.3 ;;
    results) what="(k) results drawn over a game, darkening included" unit=call goal=0.5 ;;
    grid) what="(l) challenge grid frame" unit=frame goal=0.4 ;;
    tutorial) what="(m) tutorial frame (board, panel, band)" unit=frame goal=0.5 ;;
    replay) what="(n) replay verified headless" unit=frame goal= ;;
  esac
}

for scene in "${scenes[@]}"; do
  measure "$scene"
  per="$(millions "$total" "$count")"
  describe "$scene"
  figure="$per M instructions/$unit"
  if [ "$scene" = replay ]; then
    figure="$(awk -v t="$total" -v n="$count" 'BEGIN { printf "%.0f", t / n * 1800 / 1e6 }') M instructions per minute of play ($figure)"
  fi
  verdict=""
  if [ -n "$goal" ]; then
    if awk -v f="$per" -v g="$goal" 'BEGIN { exit !(f <= g) }'; then verdict="goal <= $goal M: met"
    else verdict="goal <= $goal M: OVER"; fi
    verdict="; $verdict"
  fi
  echo "$what: $figure$verdict ($count ${unit}s)"
done
