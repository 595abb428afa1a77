#!/usr/bin/env bash
# Starts the game, lets its game main run for a few seconds, closes its window
# and checks from the frame trace that the loop ran at 60 frames per second,
# every frame drawn, until the window was closed; then that the game shut
# down in order with exit code 0.
set -uo pipefail
game=$1
xclose=$2
source "$(dirname "$0")/common.sh"

log="$tmp/frames.log"
ZANT_TRACE_FRAMES=1 "$game" 2>"$log" &
pid=$!
if ! "$xclose" --wait "$title" 20; then
  cat "$log"
  fail "the game window did not appear"
  exit 1
fi
# The trace writes a line every 60 frames: wait for the loop to settle, then
# measure over four seconds.
wait_for "$log" "frames: 60 passes" || fail "no frame was traced"
sleep 4.5
"$xclose" "$title" 5 || fail "could not close the game window"
wait_exit
[ $rc -eq 0 ] || fail "the game exited with $rc, expected 0"
check_shutdown "frame rate" "$log"

# "frames: <passes> passes, <drawn> drawn at <microseconds> us"
lines=$(sed -n 's/^frames: \([0-9]*\) passes, \([0-9]*\) drawn at \([0-9]*\) us$/\1 \2 \3/p' "$log")
count=$(echo "$lines" | grep -c .)
if [ "$count" -lt 5 ]; then
  fail "only $count frame trace lines"
else
  # From the first line a second into the run to the last periodic line (the
  # final line comes when the loop ends).
  read -r rate gap undrawn < <(echo "$lines" | awk '
    { passes[NR] = $1; drawn[NR] = $2; at[NR] = $3 }
    END {
      first = 0
      for (i = 1; i < NR; i++) if (at[i] >= 1000000) { first = i; break }
      last = NR - 1
      gap = 0
      for (i = first + 1; i <= NR; i++) if (at[i] - at[i - 1] > gap) gap = at[i] - at[i - 1]
      rate = (last > first && first > 0) ? (passes[last] - passes[first]) * 1e6 / (at[last] - at[first]) : 0
      printf "%.1f %d %d\n", rate, gap, passes[NR] - drawn[NR]
    }')
  echo "frame rate: $rate per second over the run; longest gap between trace lines: $gap us"
  # Paced by the present: never above 60, and not far below it even on a
  # loaded machine.
  awk -v r="$rate" 'BEGIN { exit !(r >= 45 && r <= 61.5) }' || fail "frame rate $rate, expected about 60"
  # 60 frames take a second: no stall on the way to the close.
  [ "$gap" -lt 2000000 ] || fail "the loop stalled for $gap us"
  # No frame skipping is allowed before the game allows it.
  [ "$undrawn" -eq 0 ] || fail "$undrawn frames were not drawn"
fi

case_done "frame rate" "$log" 0
finish
