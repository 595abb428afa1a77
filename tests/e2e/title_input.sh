#!/usr/bin/env bash
# The title answered from the keyboard, as a player answers it, over the
# sample Data/: Load (where the cursor starts) opens the load screen, whose
# cancel brings the title back; Exit, two rows down, asks, and its yes ends
# the game cleanly with exit code 0. The script waits for each screen's task
# switch in the trace before it types (K decides, L cancels, S moves down).
set -uo pipefail
game=$1
xkeys=$2
source "$(dirname "$0")/common.sh"
export ZANT_TRACE_TASKS=1

before=$failures
log="$tmp/title.log"

# count_of TEXT: how many lines of the log are TEXT.
count_of() { grep -cxF -- "$1" "$log"; }

# wait_count TEXT N SECONDS: true once TEXT shows N times in the log, within
# the seconds (times the slowdown).
wait_count() {
  for _ in $(seq 1 $((20 * $3 * slowdown))); do
    [ "$(count_of "$1")" -ge "$2" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# press KEY...: each key pressed in turn, a quarter of a second apart.
press() {
  local steps=()
  for key in "$@"; do steps+=(press "$key" wait 250); done
  "$xkeys" "$title" "${steps[@]}" || fail "could not type ${*}"
}

# decide_until TASK N: decides (K) every 3 s until TASK shows N times.
decide_until() {
  for _ in 1 2 3 4 5; do
    press k
    wait_count "$1" "$2" 3 && return 0
  done
  return 1
}

"$game" 2>"$log" &
pid=$!
if ! wait_count "task: 4" 1 60; then
  fail "the title was not reached"
else
  # The title's intro (472 frames, some 11 s on the software renderer) is
  # left to end; then the cursor is on Load, and a decide opens the load
  # screen once the fade has run.
  sleep $((16 * slowdown))
  if ! decide_until "task: 24" 1; then
    fail "Load did not open the load screen"
  else
    # The load screen's cancel returns to the title.
    sleep 2
    for _ in 1 2 3 4 5; do
      press l
      wait_count "task: 4" 2 3 && break
    done
    if ! wait_count "task: 4" 2 1; then
      fail "the load screen's cancel did not bring the title back"
    else
      # The intro plays again. Exit is the last row, two below Load; its box
      # starts on yes.
      sleep $((16 * slowdown))
      press s s k
      sleep 1
      press k
    fi
  fi
fi
wait_exit
[ $rc -eq 0 ] || fail "the game exited with $rc, expected 0"
check_shutdown title "$log"
case_done title "$log" "$before"
finish
