#!/usr/bin/env bash
# The system save at the running game's start-up, over the sample Data/,
# played by the input scripts beside this file (replays, the same frames on
# every run): a damaged SystemSave.sav is removed, its message shows over
# the loading screen (read back at the capture of system_save_damaged.input,
# once its window is up) and the start-up goes on to the title; a valid one
# has its options in force (the developer line of ZANT_TRACE_SAVES reads
# them back through the options), and an Exit chosen on the title
# (system_save_exit.input) writes SystemSave.sav anew, with the options of
# the run.
set -uo pipefail
game=$1
writer=$2
capgrab=$3
here=$(dirname "$0")
source "$here/common.sh"
source "$here/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SAVES=1

saves="$XDG_DATA_HOME/Brenhaldt, Inc/$title/SaveData"

# The player's system save with option 25 at SEED, written by the game's own writer.
player_save() {
  rm -rf "$tmp/writer"
  XDG_DATA_HOME="$tmp/writer" "$writer" write system "$1" || fail "could not write the player's system save"
  mkdir -p "$saves"
  cp "$tmp/writer/Company/Title/SaveData/SystemSave.sav" "$saves/"
}
# The damaged file's two lines (the sample font's warm glyphs) in the
# message's band at y 164, centred, redder than the rest of the loading
# screen (its black, and the Nowloading sprite at the lower right).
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
anti_alias off
play_script damaged system_save_damaged.input
look "damaged message" "the damaged system save's message over the loading screen" damaged_message_shown
script_done || fail "the start-up did not reach the title after a damaged system save"
grep -qxF "system save: damaged, message shown" "$log" || fail "no message for the damaged system save"
# The message came while the loading screen ran, before the title.
msg=$(grep -nxF "system save: damaged, message shown" "$log" | head -1 | cut -d: -f1)
ttl=$(grep -nxF "task: 4" "$log" | head -1 | cut -d: -f1)
[ -n "$msg" ] && [ -n "$ttl" ] && [ "$msg" -lt "$ttl" ] || fail "the message did not show before the title"
[ ! -e "$saves/SystemSave.sav" ] || fail "the damaged system save was left"
[ "$(option25)" = 8 ] || fail "option 25 is $(option25) after a damaged file, expected the default 8"
stop
case_done damaged "$log" "$before"

# A valid file: its options are in force; Exit on the title (Load, Options,
# Exit: two downs) and its yes write SystemSave.sav anew (every save is
# written to a file of its own and renamed over its target, so the file
# the start-up read is another one) with the options of the run, the
# saved ones here.
before=$failures
player_save 5
read_file=$(stat -c %i "$saves/SystemSave.sav")
play_script valid system_save_exit.input
wait_exit
[ $rc -eq 0 ] || fail "the game exited with $rc, expected 0"
grep -qF "system save: damaged" "$log" && fail "a valid system save was called damaged"
[ "$(option25)" = 5 ] || fail "option 25 is $(option25), expected the saved 5"
if [ ! -e "$saves/SystemSave.sav" ]; then
  fail "Exit left no SystemSave.sav"
else
  [ "$(stat -c %i "$saves/SystemSave.sav")" != "$read_file" ] || fail "Exit did not write SystemSave.sav"
  mkdir -p "$tmp/check/Company/Title/SaveData"
  cp "$saves/SystemSave.sav" "$tmp/check/Company/Title/SaveData/" 2>/dev/null
  [ "$(XDG_DATA_HOME="$tmp/check" "$writer" check system 2>/dev/null)" = 5 ] ||
    fail "the system save Exit wrote does not hold the run's option 25"
fi
check_shutdown valid "$log"
case_done valid "$log" "$before"
finish
