#!/usr/bin/env bash
# The title answered from the keyboard, each route as a player takes it,
# over the sample Data/, played by the input scripts beside this file
# (replays: keys at counted frames after waits on the game's events, the
# same on every run).
# First start (title_keys.input): Load (where the cursor stands past the
# intro) opens the load screen, whose cancel brings the title back; in the
# options the music volume goes one step down (8 to 7) and the keyboard
# page's decide row is bound to O in place of K. Leaving the key assignment
# writes the system save, whose options hold the new volume, and
# keysettings.bin, which binds decide to O (DirectInput key 24) and K (37)
# to nothing; a close then ends the game cleanly with exit code 0.
# Second start (title_keys_restart.input): the new key is in force: K no
# longer chooses on the title, O does (Load opens the load screen, whose
# cancel brings the title back); a change of text language in the options
# reloads that language's files behind the loading screen (task 5), finding
# every file of the new language (nothing named as missing, left out or
# unreadable), and comes back to the title, twice (English to Japanese, then
# to French); last the title's Exit opens its confirmation, whose two
# answers stand in their rows, and its first answer ends the game by
# itself, in order, with exit code 0: no other screen than the title opened
# after it came back, no box of the window's close was asked, and the
# system save written at that end loads.
set -uo pipefail
game=$1
xclose=$2
writer=$3
capgrab=$4
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1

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

# system_option25: option 25 (the music volume) of the system save in the
# user folder, read by the game's own reader.
system_option25() {
  rm -rf "$tmp/check"
  mkdir -p "$tmp/check/Company/Title/SaveData"
  cp "$folder/SaveData/SystemSave.sav" "$tmp/check/Company/Title/SaveData/" 2>/dev/null
  XDG_DATA_HOME="$tmp/check" "$writer" check system 2>/dev/null
}

# The Exit confirmation: its two answers at the column of the answers'
# texts (x 456), past the cursor, in the rows under the question. The box's
# light middle there is darkened by each answer's first letters, 15 below
# its bare part left of the cursor arrow; an answer drawn a column further
# right (off by the cursor's width) leaves the place bare.
answer_at() {
  local letters bare
  read -r letters _ < <(grab 456 "$1" 20 16) && read -r bare _ < <(grab 404 288 40 16) || return 1
  [ "$bare" -ge 180 ] && [ "$letters" -le $((bare - 15)) ]
}
exit_box_shown() { answer_at 262 && answer_at 290; }

# What the loading code writes of a file it could not use.
missing="could not be opened|cannot be read|is not open|left out|has no archive|not loaded from"

before=$failures
anti_alias off
play_script assign title_keys.input
# The option menu, open on its first page: its rows' names read (Voice
# language's row another text than Resolution's under it).
look options "assign: the option menu's rows" row_differs 58 90 160 22 118 && keep_shot options options
script_done || fail "assign: the input script did not end"
[ "$(tasks)" = "27 1 4 24 4 " ] || fail "assign: Load and its cancel did not go to the load screen and back: $(tasks)"
# Once the script is done the game stays on the title and writes nothing
# more until its close.
[ -s "$folder/SaveData/SystemSave.sav" ] || fail "assign: leaving the key assignment wrote no system save"
[ -s "$folder/keysettings.bin" ] || fail "assign: leaving the key assignment wrote no keysettings.bin"
if [ -s "$folder/SaveData/SystemSave.sav" ]; then
  volume=$(system_option25) || fail "assign: the system save does not load"
  [ "${volume:-}" = 7 ] || fail "assign: the system save holds music volume ${volume:-none}, expected 7"
fi
if [ -s "$folder/keysettings.bin" ]; then
  [ "$(key1_of 8)" = 24 ] || fail "assign: decide's key is $(key1_of 8), expected 24 (O)"
fi
close_game assign "$before"

before=$failures
play_script restart title_keys_restart.input
wait_mark "k pressed" || fail "restart: the input script did not get past the title"
[ "$(sed '/^input script: mark k pressed/q' "$log" | grep -c "^task: 24$")" -eq 0 ] ||
  fail "restart: K still chooses on the title"
look "exit box" "restart: the Exit confirmation's answers" exit_box_shown
wait_exit
[ $rc -eq 0 ] || fail "restart: the game exited with $rc, expected 0"
sed -n '/^input script: mark k pressed/,$p' "$log" | grep -qx "task: 24" || fail "restart: O did not choose Load"
for round in 1 2; do
  name=$([ $round -eq 1 ] && echo Japanese || echo French)
  [ "$(count_of "task: 5")" -ge $round ] || { fail "$name: leaving the options did not start the reload"; break; }
  # The lines of this round's reload, from its start to the title.
  reload=$(awk -v n=$round '$0 == "task: 5" { k++; on = k == n; next } $0 == "task: 4" { on = 0 } on' "$log")
  echo "$reload" | grep -E "$missing" && fail "$name: the reload named files of its language as missing"
  [ "$(awk -v n=$round '$0 == "task: 5" { k++ } k == n && $0 == "task: 4" { print "back"; exit }' "$log")" = back ] ||
    fail "$name: the reload did not return to the title"
done
# Exit ended the game from the title: no screen followed the title's last
# entry, and the window's close box was never asked.
[ "$(sed -n '/^input script: mark reloaded/,$p' "$log" | grep -c "^task: ")" -eq 0 ] ||
  fail "another screen than the title opened: $(sed -n '/^input script: mark reloaded/,$p' "$log" | grep "^task: " | tr '\n' ' ')"
grep -qF "Exit Game" "$log" && fail "the window's close box was asked"
grep -q "^input script: mark reloaded" "$log" || fail "the reloads did not come back to the title"
if [ -f "$folder/SaveData/SystemSave.sav" ]; then
  system_option25 >/dev/null || fail "the system save written at the end does not load"
else
  fail "the end wrote no system save"
fi
check_shutdown restart "$log"
case_done restart "$log" "$before"
finish
