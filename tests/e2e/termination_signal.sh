#!/usr/bin/env bash
# SIGTERM and SIGINT ask the running game to quit as closing its window does:
# every shut-down step runs and the game exits with 0.
set -uo pipefail
game=$1
xclose=$2
source "$(dirname "$0")/common.sh"

for signal in TERM INT; do
  before=$failures
  log="$tmp/$signal.log"
  "$game" 2>"$log" &
  pid=$!
  if ! "$xclose" --wait "$title" 20; then
    fail "SIG$signal: the game window did not appear"
  else
    # Let the frame loop run before the signal comes.
    sleep 0.5
    kill -"$signal" "$pid"
  fi
  wait_exit
  [ $rc -eq 0 ] || fail "SIG$signal: the game exited with $rc, expected 0"
  check_shutdown "SIG$signal" "$log"
  [ "$("$xclose" --count "$title")" = "0" ] || fail "SIG$signal: the game window is still shown"
  case_done "SIG$signal" "$log" "$before"
done
finish
