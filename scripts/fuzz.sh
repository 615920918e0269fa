#!/usr/bin/env bash
# Fuzzes the readers of untrusted files with libFuzzer, under AddressSanitizer and
# UndefinedBehaviorSanitizer: the save file's (seeds in fuzz/corpus/) and the replays'
# (seeds in fuzz/replay_corpus/), one after the other.
#   scripts/fuzz.sh [runs]   executions to make for each; 10 million unless given
# Builds into build-fuzz/ with clang. Inputs that found new paths collect in
# build-fuzz/corpus/ and build-fuzz/replay-corpus/ (kept between runs); a finding (crash,
# failed check, leak, timeout) is kept in build-fuzz/findings/ until the next run, and the
# script then fails. Replay one with: build-fuzz/save_reader_fuzz build-fuzz/findings/FILE
# (or replay_reader_fuzz for a replay-* finding).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10000000}"
build="$PWD/build-fuzz"

scripts/install-deps.sh
# libFuzzer and the sanitizer runtimes for clang come with libclang-rt-14-dev.
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUOPZ_FUZZ=ON -DQUOPZ_SANITIZE=ON -DQUOPZ_TESTS=OFF >/dev/null
cmake --build "$build" --target save_reader_fuzz replay_reader_fuzz -j2 >/dev/null

rm -rf "$build/findings"
mkdir -p "$build/findings"
failed=0

# fuzz NAME TARGET CORPUS SEEDS MAX_LEN: one target's run and its line of figures.
fuzz() {
  local name="$1" target="$2" corpus="$build/$3" seeds="$4" max_len="$5" log="$build/$2.log" status=0
  mkdir -p "$corpus"
  # New inputs go to the first folder only, so the seeds in the repository stay as they are.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/$target" "$corpus" "$seeds" -runs="$runs" -max_len="$max_len" \
    -artifact_prefix="$build/findings/$3-" -print_final_stats=1 >"$log" 2>&1 || status=$?

  figure() { sed -n "s/^stat::$1: *//p" "$log" | tail -n 1; }
  local executions speed seconds coverage findings
  executions="$(figure number_of_executed_units)"
  speed="$(figure average_exec_per_sec)"
  seconds="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)"
  # libFuzzer's last line: "#N DONE cov: EDGES ft: FEATURES corp: INPUTS/BYTES ..."
  coverage="$(sed -n 's/.*DONE *cov: \([0-9]*\) ft: \([0-9]*\) corp: \([0-9]*\).*/\1 edges, \2 features, \3 inputs kept/p' "$log" | tail -n 1)"
  findings="$(find "$build/findings" -name "$3-*" -type f | wc -l)"
  echo "$name fuzzed: ${executions:-?} executions in ${seconds:-?} s (${speed:-?} per second)," \
    "coverage ${coverage:-?}; findings: $findings"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    grep -E '^==[0-9]+==ERROR|^SUMMARY|runtime error|reader:' "$log" || tail -n 20 "$log"
    echo "fuzz: findings kept in $build/findings/; full log in $log" >&2
    failed=1
  fi
}

fuzz "save reader" save_reader_fuzz corpus fuzz/corpus 8192
fuzz "replay reader" replay_reader_fuzz replay-corpus fuzz/replay_corpus 16384
exit "$failed"
