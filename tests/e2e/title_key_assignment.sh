#!/usr/bin/env bash
# The key assignment reached from the title's options screen, as a player
# reaches it, over the sample Data/: the music volume one step down (8 to
# 7), then the keyboard page's decide row bound to O in place of K. Leaving
# the key assignment writes the system save, whose options hold the new
# volume, and keysettings.bin, which binds decide to O (DirectInput key 24)
# and K (37) to nothing. After a restart the new key is in force: K no
# longer chooses on the title, O does (Load opens the load screen).
set -uo pipefail
game=$1
xkeys=$2
xclose=$3
writer=$4
source "$(dirname "$0")/common.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1

before=$failures
folder="$XDG_DATA_HOME/Brenhaldt, Inc/$title"

# key1_of BUTTON: the first key of a game button in keysettings.bin, whose
# bytes hold the text "key1 key2 pad " per button, each byte's nibbles
# turned (the high nibble the inverted low nibble of the text byte, the low
# nibble its high nibble).
key1_of() {
  od -An -tu1 -v "$folder/keysettings.bin" |
    awk -v button="$1" '{ for (i = 1; i <= NF; ++i) {
        s = $i; hi = s % 16; lo = 15 - int(s / 16); text = text sprintf("%c", hi * 16 + lo) } }
      END { split(text, field, " "); print field[button * 3 + 1] }'
}

# run_game NAME: starts the game with its log in $tmp/NAME.log.
run_game() {
  log="$tmp/$1.log"
  "$game" 2>"$log" &
  pid=$!
}

# close_game NAME: closes the window, waits for the end, checks it.
close_game() {
  "$xclose" "$title" $((5 * slowdown)) || fail "$1: could not close the game window"
  wait_exit
  [ $rc -eq 0 ] || fail "$1: the game exited with $rc, expected 0"
  check_shutdown "$1" "$log"
}

run_game assign
if ! wait_count "task: 4" 1; then
  fail "assign: the title was not reached"
else
  skip_intro
  # Options; two pages on to the volumes (row 21), up to the music (25),
  # one step down; on to the first page (row 0), up to the keyboard's key
  # assignment (row 9), open it.
  press_keys s k e e w w w w a e w w k
  # The decide row (one below the movement row): take a key, give O; leave
  # the key assignment, then the options.
  press_keys s k o l
  wait_passes 1
  press l
  wait_passes 1
fi
[ -s "$folder/SaveData/SystemSave.sav" ] || fail "assign: leaving the key assignment wrote no system save"
[ -s "$folder/keysettings.bin" ] || fail "assign: leaving the key assignment wrote no keysettings.bin"
if [ -s "$folder/SaveData/SystemSave.sav" ]; then
  mkdir -p "$tmp/check/Company/Title/SaveData"
  cp "$folder/SaveData/SystemSave.sav" "$tmp/check/Company/Title/SaveData/"
  volume=$(XDG_DATA_HOME="$tmp/check" "$writer" check system) || fail "assign: the system save does not load"
  [ "${volume:-}" = 7 ] || fail "assign: the system save holds music volume ${volume:-none}, expected 7"
fi
if [ -s "$folder/keysettings.bin" ]; then
  [ "$(key1_of 8)" = 24 ] || fail "assign: decide's key is $(key1_of 8), expected 24 (O)"
fi
close_game assign
case_done assign "$log" "$before"

before=$failures
run_game restart
if ! wait_count "task: 4" 1; then
  fail "restart: the title was not reached"
else
  skip_intro o
  # Past the intro the cursor is on Load: K does nothing, O chooses it.
  press k
  wait_passes 2
  [ "$(count_of "task: 24")" -eq 0 ] || fail "restart: K still chooses on the title"
  press o
  wait_count "task: 24" 1 || fail "restart: O did not choose Load"
fi
close_game restart
case_done restart "$log" "$before"
finish
