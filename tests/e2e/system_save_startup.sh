#!/usr/bin/env bash
# The system save at the running game's start-up, over the sample Data/:
# a damaged SystemSave.sav is removed, its message shows over the loading
# screen (read back at the mark of system_save_damaged.input, an input
# script that presses nothing) and the start-up goes on to the title; a valid one has its options
# in force (the developer line of ZANT_TRACE_SAVES reads them back through
# the options); and an Exit chosen on the title writes SystemSave.sav with
# the options of the run. The script waits for task switches and counts the
# game loop's passes, never a time, before it types (S down, K decides).
set -uo pipefail
game=$1
xkeys=$2
writer=$3
xgrab=$4
here=$(dirname "$0")
source "$here/common.sh"
source "$here/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SAVES=1

saves="$XDG_DATA_HOME/Brenhaldt, Inc/$title/SaveData"
log=

# The player's system save with option 25 at SEED, written by the game's own writer.
player_save() {
  rm -rf "$tmp/writer"
  XDG_DATA_HOME="$tmp/writer" "$writer" write system "$1" || fail "could not write the player's system save"
  mkdir -p "$saves"
  cp "$tmp/writer/Company/Title/SaveData/SystemSave.sav" "$saves/"
}
# start NAME [INPUT]: the game on its way, its log in $log, played by the
# input script INPUT (a file beside this one) when one is named.
start() {
  log="$tmp/$1.log"
  mark_missed=
  if [ -n "${2:-}" ]; then
    ZANT_INPUT_SCRIPT="$here/$2" "$game" 2>"$log" &
  else
    "$game" 2>"$log" &
  fi
  pid=$!
}
# The damaged file's two lines (the sample font's warm glyphs) in the
# message's band at y 164, centred, redder than the rest of the loading
# screen (its black, and the Nowloading sprite at the lower right). One
# read of the screen: the loading screen fades out within 10 frames of the
# message.
damaged_message_shown() {
  local r b rr
  read -r r _ b rr _ < <(grab 252 169 456 52) || return 1
  [ "$r" -ge 4 ] && [ "$r" -gt "$b" ] && [ "$r" -gt $((rr + 2)) ]
}
# stop: the game ended by a kill once its case has been seen.
stop() {
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
}
# The options 9-28 of the trace line, option 25 the seventeenth.
option25() { sed -n 's/^system save: options//p' "$log" | head -1 | awk '{print $17}'; }

# A damaged file: the message over the loading screen, the file gone, the
# start-up goes on to the title with the defaults.
before=$failures
player_save 5
head -c 300 "$saves/SystemSave.sav" >"$tmp/short" && cp "$tmp/short" "$saves/SystemSave.sav"
start damaged system_save_damaged.input
look "damaged message" "the damaged system save's message over the loading screen" damaged_message_shown
if ! wait_count "task: 4" 1; then
  fail "the start-up did not reach the title after a damaged system save"
fi
grep -qxF "system save: damaged, message shown" "$log" || fail "no message for the damaged system save"
# The message came while the loading screen ran, before the title.
msg=$(grep -nxF "system save: damaged, message shown" "$log" | head -1 | cut -d: -f1)
ttl=$(grep -nxF "task: 4" "$log" | head -1 | cut -d: -f1)
[ -n "$msg" ] && [ -n "$ttl" ] && [ "$msg" -lt "$ttl" ] || fail "the message did not show before the title"
[ ! -e "$saves/SystemSave.sav" ] || fail "the damaged system save was left"
[ "$(option25)" = 8 ] || fail "option 25 is $(option25) after a damaged file, expected the default 8"
stop
case_done damaged "$log" "$before"

# A valid file: its options are in force.
before=$failures
player_save 5
start valid
wait_count "task: 4" 1 || fail "the start-up did not reach the title"
grep -qF "system save: damaged" "$log" && fail "a valid system save was called damaged"
[ "$(option25)" = 5 ] || fail "option 25 is $(option25), expected the saved 5"
stop
case_done valid "$log" "$before"

# Exit on the title (Load, Options, Exit: two downs) and its yes write
# SystemSave.sav with the options of the run, the saved ones here.
before=$failures
player_save 3
start exit
if ! wait_count "task: 4" 1; then
  fail "the title was not reached"
else
  # Past the intro (472 passes) the cursor is on Load.
  wait_passes 9
  rm -f "$saves/SystemSave.sav"
  press s
  wait_passes 1
  press s
  wait_passes 1
  press k
  wait_passes 1
  press k
fi
wait_exit
[ $rc -eq 0 ] || fail "the game exited with $rc, expected 0"
[ -e "$saves/SystemSave.sav" ] || fail "Exit did not write SystemSave.sav"
mkdir -p "$tmp/check/Company/Title/SaveData"
cp "$saves/SystemSave.sav" "$tmp/check/Company/Title/SaveData/" 2>/dev/null
[ "$(XDG_DATA_HOME="$tmp/check" "$writer" check system 2>/dev/null)" = 3 ] ||
  fail "the system save Exit wrote does not hold the run's option 25"
check_shutdown exit "$log"
case_done exit "$log" "$before"
finish
