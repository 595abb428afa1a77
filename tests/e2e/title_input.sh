#!/usr/bin/env bash
# The title answered from the keyboard, as a player answers it, over the
# sample Data/: Load (where the cursor starts) opens the load screen, whose
# cancel brings the title back, and a close then ends the game cleanly with
# exit code 0. The script counts the game loop's passes in the frame trace,
# not seconds, before it types (K decides, L cancels), so that slow frames on
# a loaded machine cannot change what a key does.
set -uo pipefail
game=$1
xkeys=$2
xclose=$3
source "$(dirname "$0")/common.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1

before=$failures
log="$tmp/title.log"

"$game" 2>"$log" &
pid=$!
if ! wait_count "task: 4" 1 60; then
  fail "the title was not reached"
else
  # Past the intro the cursor is on Load, whose screen follows the fade.
  wait_passes 9
  press k
  if ! wait_count "task: 24" 1 60; then
    fail "Load did not open the load screen"
  else
    # The load screen's cancel returns to the title.
    wait_passes 1
    press l
    if ! wait_count "task: 4" 2 60; then
      fail "the load screen's cancel did not bring the title back"
    else
      # Closing the window ends the game from the title in order.
      "$xclose" "$title" $((5 * slowdown)) || fail "could not close the game window"
    fi
  fi
fi
wait_exit
[ $rc -eq 0 ] || fail "the game exited with $rc, expected 0"
check_shutdown title "$log"
case_done title "$log" "$before"
finish
