#!/usr/bin/env bash
# The game players install links the desktop's machine alone: none of the test harness
# (its scripts, captured frames, callbacks and sent presses) may be in it.
#   tests/no_harness.sh NM QUOPZ
set -uo pipefail
nm="$1"
quopz="$2"
if ! symbols="$("$nm" -C "$quopz")" || [ -z "$symbols" ]; then
  echo "no symbols read from $quopz" >&2
  exit 1
fi
found="$(grep -iE 'headless|sendPress|sendRelease|sendQuit|Script::' <<<"$symbols")"
if [ -n "$found" ]; then
  echo "the test harness is in $quopz:" >&2
  echo "$found" | head -20 >&2
  exit 1
fi
echo "no harness in $quopz"
