#!/usr/bin/env bash
# SIGTERM and SIGINT close the running game as closing its window does: the
# settings files are saved, equal to what a close writes, every shut-down step
# runs and the game exits with 0.
set -uo pipefail
game=$1
xclose=$2
source "$(dirname "$0")/common.sh"
export ZANT_TRACE_FRAMES=1

user_files="config.ini keysettings.bin"

# start_case NAME: starts the game with a user data folder of its own, waits
# for its window and lets the frame loop run; the caller ends it.
start_case() {
  export XDG_DATA_HOME="$tmp/$1-data"
  mkdir -p "$XDG_DATA_HOME"
  # Each case's settings start the same, anti-aliasing off: the files the
  # close writes are compared with what the signals' shut-downs write.
  anti_alias off
  log="$tmp/$1.log"
  "$game" 2>"$log" &
  pid=$!
  if ! "$xclose" --wait "$title" $((120 * slowdown)); then
    fail "$1: the game window did not appear"
    return 1
  fi
  # The game loop runs (its first frame count is written after 60 passes):
  # the game has started, its settings are loaded.
  if ! wait_for "$log" "frames:"; then
    fail "$1: the game loop did not run"
    return 1
  fi
}

# The files a close of the window writes.
before=$failures
if start_case close; then
  "$xclose" "$title" $((5 * slowdown)) || fail "close: could not close the game window"
fi
wait_exit
[ $rc -eq 0 ] || fail "close: the game exited with $rc, expected 0"
reference="$XDG_DATA_HOME/Brenhaldt, Inc/$title"
for file in $user_files; do
  [ -s "$reference/$file" ] || fail "close: $file was not written"
done
case_done close "$log" "$before"

for signal in TERM INT; do
  before=$failures
  start_case "$signal" && kill -"$signal" "$pid"
  wait_exit
  [ $rc -eq 0 ] || fail "SIG$signal: the game exited with $rc, expected 0"
  check_shutdown "SIG$signal" "$log"
  [ "$("$xclose" --count "$title")" = "0" ] || fail "SIG$signal: the game window is still shown"
  folder="$XDG_DATA_HOME/Brenhaldt, Inc/$title"
  for file in $user_files; do
    if [ ! -f "$folder/$file" ]; then
      fail "SIG$signal: $file was not saved"
    elif ! cmp -s "$folder/$file" "$reference/$file"; then
      fail "SIG$signal: $file differs from what a close writes"
    fi
  done
  case_done "SIG$signal" "$log" "$before"
done
finish
