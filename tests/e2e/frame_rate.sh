#!/usr/bin/env bash
# Starts the game, lets its game main run for a few seconds, closes its window
# and checks from the frame trace what holds on any machine, however loaded:
# frames are drawn, the present paces them (never faster than the display's
# 60 a second), every pass is drawn, and the game shuts down in order with
# exit code 0. How close the rate comes to 60 and how long the loop may stall
# are measured by bench_pacing, not here.
set -uo pipefail
game=$1
xclose=$2
source "$(dirname "$0")/common.sh"

log="$tmp/frames.log"
# The pace is the present's, whatever a frame costs: anti-aliasing off.
anti_alias off
ZANT_TRACE_FRAMES=1 "$game" 2>"$log" &
pid=$!
if ! "$xclose" --wait "$title" $((120 * slowdown)); then
  cat "$log"
  fail "the game window did not appear"
  exit 1
fi
# The trace writes a line every 60 passes and one when the loop ends.
wait_for "$log" "frames: 60 passes" || fail "no frame was traced"
sleep 4.5
"$xclose" "$title" $((5 * slowdown)) || fail "could not close the game window"
wait_exit
[ $rc -eq 0 ] || fail "the game exited with $rc, expected 0"
check_shutdown "frame rate" "$log"

# "frames: <passes> passes, <drawn> drawn at <microseconds> us"
lines=$(sed -n 's/^frames: \([0-9]*\) passes, \([0-9]*\) drawn at \([0-9]*\) us$/\1 \2 \3/p' "$log")
count=$(echo "$lines" | grep -c .)
if [ "$count" -lt 2 ]; then
  fail "only $count frame trace lines: expected the periodic ones and the last"
else
  # From the first periodic line to the line the loop's end writes.
  read -r rate passes undrawn < <(echo "$lines" | awk '
    { passes[NR] = $1; drawn[NR] = $2; at[NR] = $3 }
    END {
      rate = at[NR] > at[1] ? (passes[NR] - passes[1]) * 1e6 / (at[NR] - at[1]) : 0
      printf "%.1f %d %d\n", rate, passes[NR], passes[NR] - drawn[NR]
    }')
  echo "frame rate: $rate per second over the run, $passes passes"
  [ "$passes" -gt 60 ] || fail "the loop ended after $passes passes"
  # Paced by the present: never above the display's rate (a loaded machine
  # only ever makes it slower).
  awk -v r="$rate" 'BEGIN { exit !(r > 0 && r <= 61.5) }' || fail "frame rate $rate, above the display's 60"
  # No frame skipping is allowed before the game allows it.
  [ "$undrawn" -eq 0 ] || fail "$undrawn frames were not drawn"
fi

case_done "frame rate" "$log" 0
finish
