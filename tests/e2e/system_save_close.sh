#!/usr/bin/env bash
# The running game's close with SystemSave.sav in its SaveData folder, as soon
# as the loop runs: the close writes the options only once the start-up has
# read them, so whether it comes before or after the read it never writes
# the defaults over the player's file, which stays as it was, and the game
# exits cleanly.
set -uo pipefail
game=$1
xclose=$2
writer=$3
source "$(dirname "$0")/common.sh"
export ZANT_TRACE_FRAMES=1

before=$failures
log="$tmp/close.log"
saves="$XDG_DATA_HOME/Brenhaldt, Inc/$title/SaveData"
mkdir -p "$saves"
# A system save of the player's, written by the game's own writer.
XDG_DATA_HOME="$tmp/writer" "$writer" write system 5 || fail "could not write the player's system save"
cp "$tmp/writer/Company/Title/SaveData/SystemSave.sav" "$saves/" || fail "no system save to copy"
cp "$saves/SystemSave.sav" "$tmp/before.sav"

anti_alias off
"$game" 2>"$log" &
pid=$!
if ! "$xclose" --wait "$title" $((120 * slowdown)); then
  fail "the game window did not appear"
elif ! wait_for "$log" "frames:"; then
  fail "the game loop did not run"
else
  "$xclose" "$title" $((5 * slowdown)) || fail "could not close the game window"
fi
wait_exit
[ $rc -eq 0 ] || fail "the game exited with $rc, expected 0"
cmp -s "$tmp/before.sav" "$saves/SystemSave.sav" || fail "the close changed the player's system save"
[ -z "$(find "$saves" -name '*.tmp')" ] || fail "a temporary was left"
check_shutdown close "$log"
case_done close "$log" "$before"
finish
