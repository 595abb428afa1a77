#!/usr/bin/env bash
# A device lost while the game runs is made again in a bounded number of
# tries: when it cannot be, the game shuts down in order and exits with 1;
# a quit asked for meanwhile (SIGTERM) ends the tries at once, with 0.
set -uo pipefail
failing_game=$1
source "$(dirname "$0")/common.sh"

# run NAME TERMINATE EXPECTED_RC: starts the game and loses its device once
# it runs, with every device creation failing from then on; with TERMINATE,
# SIGTERM comes after the first failed try.
run() {
  local name=$1 terminate=$2 expected=$3
  local before=$failures log="$tmp/$name.log" trigger="$tmp/$name.lose"
  "$failing_game" --when-file "$trigger" Present CreateDevice:-1 2>"$log" &
  pid=$!
  if ! wait_for "$log" "lifecycle: EngineInit: PC mouse"; then
    fail "$name: the game did not start"
  else
    touch "$trigger"
    wait_for "$log" "PROCESS_NUMBER:501" || fail "$name: the device loss was not reported"
    if [ "$terminate" = yes ]; then
      wait_for "$log" "PROCESS_NUMBER:401" || fail "$name: no re-creation was tried"
      kill -TERM "$pid"
    fi
  fi
  wait_exit
  [ $rc -eq "$expected" ] || fail "$name: the game exited with $rc, expected $expected"
  local tries
  tries=$(grep -c "PROCESS_NUMBER:401" "$log")
  if [ "$terminate" = yes ]; then
    [ "$tries" -lt 10 ] || fail "$name: $tries tries after the quit request"
  else
    [ "$tries" -eq 10 ] || fail "$name: $tries tries, expected 10"
  fi
  check_shutdown "$name" "$log"
  case_done "$name" "$log" "$before"
}

run gives_up no 1
run quit_while_trying yes 0
finish
