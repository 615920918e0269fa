#!/usr/bin/env bash
# Verifies every replay of a folder with the game's --verify; a failure names the replay
# and the frame where its game went apart.
#   tests/verify_replays.sh QUOPZ FOLDER
# A cross-built game runs under the emulator in QUOPZ_TEST_EMULATOR (scripts/arm.sh).
set -uo pipefail
quopz="$1"
folder="$2"
count=0
failed=0
for replay in "$folder"/*.qrp; do
  [ -e "$replay" ] || continue
  count=$((count + 1))
  # shellcheck disable=SC2086
  if ! ${QUOPZ_TEST_EMULATOR:-} "$quopz" --verify "$replay"; then
    failed=$((failed + 1))
    echo "FAILED: $(basename "$replay")"
  fi
done
echo "$count replays, $failed went apart or could not be read"
[ "$count" -gt 0 ] && [ "$failed" -eq 0 ]
