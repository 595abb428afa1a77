#!/usr/bin/env bash
# The title's Exit chosen from the keyboard, as a player chooses it, over the
# sample Data/: past the skipped intro the cursor goes down from Load to
# Exit, decide opens the confirmation and decide again, on its first answer,
# ends the game by itself, in order, with exit code 0: no other screen
# opened and no message box of the window's close was asked. The box's two
# answers are drawn from their column on. A system save written at that end
# loads.
set -uo pipefail
game=$1
xkeys=$2
writer=$3
xgrab=$4
source "$(dirname "$0")/common.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1

# red X Y W H: the rectangle's mean red.
red() {
  local line
  line=$("$xgrab" "$title" "$@" 2>/dev/null) || return 1
  echo "grab $* -> $line" >>"$log.frames"
  read -r _ r _ <<<"$line"
  echo "$r"
}

# answer_at Y: the exit box's answer on the line at Y starts at the answers'
# column (x 456): the box's light middle there is darkened by the answer's
# first letters, 15 below its bare part left of the cursor arrow (an answer
# drawn a column further right leaves the place bare).
answer_at() {
  local letters bare
  letters=$(red 456 "$1" 20 16) && bare=$(red 404 288 40 16) || return 1
  [ "$bare" -ge 180 ] && [ "$letters" -le $((bare - 15)) ]
}

before=$failures
log="$tmp/exit.log"

"$game" 2>"$log" &
pid=$!
if ! wait_count "task: 4" 1; then
  fail "the title was not reached"
else
  skip_intro
  press_keys s s k
  wait_passes 1
  answer_at 262 || fail "the exit box's first answer is not at its column"
  answer_at 290 || fail "the exit box's second answer is not at its column"
  kill -0 "$pid" 2>/dev/null || fail "the game ended before the confirmation's answer"
  press k
fi
wait_exit
[ $rc -eq 0 ] || fail "the game exited with $rc, expected 0"
[ "$(count_of "task: 4")" -eq 1 ] && [ "$(grep -c "^task: " "$log")" -eq 3 ] ||
  fail "another screen than the title opened: $(grep "^task: " "$log" | tr '\n' ' ')"
grep -qF "Exit Game" "$log" && fail "the window's close box was asked"
saved="$XDG_DATA_HOME/Brenhaldt, Inc/$title/SaveData/SystemSave.sav"
if [ -f "$saved" ]; then
  mkdir -p "$tmp/check/Company/Title/SaveData"
  cp "$saved" "$tmp/check/Company/Title/SaveData/"
  XDG_DATA_HOME="$tmp/check" "$writer" check system >/dev/null || fail "the system save written at the end does not load"
fi
check_shutdown exit "$log"
case_done exit "$log" "$before"
finish
