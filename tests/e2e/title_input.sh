#!/usr/bin/env bash
# The title answered from the keyboard, as a player answers it, over the
# sample Data/: Load (where the cursor starts) opens the load screen, whose
# cancel brings the title back; Exit asks, and its yes ends the game cleanly
# with exit code 0. The script waits for each screen's task switch in the
# trace before it types (K decides, L cancels, S moves down), and repeats an
# input until the screen it expects shows, as the frames' pace follows the
# machine's load.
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

# skip_intro: a decide right after the title shows ends its intro (472
# frames; a decide then only ends the intro).
skip_intro() {
  sleep 0.5
  press k
  sleep $((3 * slowdown))
}

# exit_from_title N: with the title shown for the Nth time, moves to Exit
# (a held direction stops on the last row), opens its box and answers yes
# (the box starts on yes); true once the game has ended. A decide lost in
# the intro's first frames chooses Load instead: its screen is cancelled and
# the title tried again.
exit_from_title() {
  local shown=$1
  for _ in 1 2 3; do
    wait_count "task: 4" "$shown" 20 || return 1
    skip_intro
    "$xkeys" "$title" down s wait 1500 up s wait 300 press k wait 1000 press k || fail "could not type"
    for _ in $(seq 1 $((100 * slowdown))); do
      kill -0 "$pid" 2>/dev/null || return 0
      sleep 0.1
    done
    [ "$(count_of "task: 24")" -ge "$shown" ] || return 1
    press l
    shown=$((shown + 1))
  done
  return 1
}

"$game" 2>"$log" &
pid=$!
if ! wait_count "task: 4" 1 60; then
  fail "the title was not reached"
else
  # The cursor starts on Load, whose screen follows once the fade has run.
  skip_intro
  for _ in 1 2 3 4 5; do
    press k
    wait_count "task: 24" 1 4 && break
  done
  if ! wait_count "task: 24" 1 1; then
    fail "Load did not open the load screen"
  else
    # The load screen's cancel returns to the title.
    sleep 2
    for _ in 1 2 3 4 5; do
      press l
      wait_count "task: 4" 2 4 && break
    done
    if ! wait_count "task: 4" 2 1; then
      fail "the load screen's cancel did not bring the title back"
    else
      exit_from_title 2 || fail "Exit and its yes did not end the game"
    fi
  fi
fi
wait_exit
[ $rc -eq 0 ] || fail "the game exited with $rc, expected 0"
check_shutdown title "$log"
case_done title "$log" "$before"
finish
