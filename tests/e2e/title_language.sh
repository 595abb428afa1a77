#!/usr/bin/env bash
# A change of text language in the title's options screen, made from the
# keyboard as a player makes it, over the sample Data/: English to Japanese,
# then Japanese to French. Each time leaving the options screen starts the
# reload (task 5) behind the loading screen, which finds every file of the
# new language (nothing named as missing, left out or unreadable) and
# returns to the title; a close then ends the game cleanly.
set -uo pipefail
game=$1
xkeys=$2
xclose=$3
source "$(dirname "$0")/common.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1

before=$failures
log="$tmp/language.log"

# What the loading code writes of a file it could not use.
missing="could not be opened|cannot be read|is not open|left out|has no archive|not loaded from"

"$game" 2>"$log" &
pid=$!
if ! wait_count "task: 4" 1; then
  fail "the title was not reached"
else
  for round in 1 2; do
    name=$([ $round -eq 1 ] && echo Japanese || echo French)
    skip_intro
    # Options (one row below Load), the text language one step on, leave.
    press_keys s k d l
    if ! wait_count "task: 5" $round; then
      fail "$name: leaving the options did not start the reload"
      break
    fi
    if ! wait_count "task: 4" $((round + 1)); then
      fail "$name: the reload did not return to the title"
      break
    fi
    # The lines of this round's reload, from its start to the title.
    reload=$(awk -v n=$round '$0 == "task: 5" { k++; on = k == n; next } $0 == "task: 4" { on = 0 } on' "$log")
    echo "$reload" | grep -E "$missing" && fail "$name: the reload named files of its language as missing"
  done
  "$xclose" "$title" $((5 * slowdown)) || fail "could not close the game window"
fi
wait_exit
[ $rc -eq 0 ] || fail "the game exited with $rc, expected 0"
check_shutdown language "$log"
case_done language "$log" "$before"
finish
