#!/usr/bin/env bash
# A device lost while the game runs is made again in a bounded number of
# tries: when it cannot be, the game shuts down in order and exits with 1;
# a quit asked for meanwhile (SIGTERM) ends the tries at once, with 0.
set -uo pipefail
failing_game=$1

if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run under xvfb-run"
  exit 77
fi

tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" TMPDIR="$tmp"
export ZANT_MESSAGEBOX=stderr ZANT_TRACE_LIFECYCLE=1 SDL_AUDIODRIVER=dummy LANG=C.UTF-8 LC_ALL=
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

failures=0
passed=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# wait_for LOG TEXT: up to 20 s for TEXT to show in LOG.
wait_for() {
  for _ in $(seq 1 400); do
    grep -qF -- "$2" "$1" && return 0
    sleep 0.05
  done
  return 1
}

# run NAME SIGNAL_AFTER_FIRST_TRY EXPECTED_RC: starts the game, loses its
# device once it runs, with every device creation failing from then on.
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
    for _ in $(seq 1 400); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
      fail "$name: the game did not exit"
      kill -9 "$pid"
    fi
  fi
  wait "$pid"
  local rc=$?
  pid=
  [ $rc -eq "$expected" ] || fail "$name: the game exited with $rc, expected $expected"
  local tries
  tries=$(grep -c "PROCESS_NUMBER:401" "$log")
  if [ "$terminate" = yes ]; then
    [ "$tries" -lt 10 ] || fail "$name: $tries tries after the quit request"
  else
    [ "$tries" -eq 10 ] || fail "$name: $tries tries, expected 10"
  fi
  for step in "EngineTerm: TermGra" "EngineTerm: TermSystem" "system object destroyed"; do
    grep -qF "lifecycle: $step" "$log" || fail "$name: shut-down step missing: $step"
  done
  if [ $failures -ne $before ]; then
    echo "--- $name log"
    cat "$log"
  else
    passed=$((passed + 1))
  fi
}

run gives_up no 1
run quit_while_trying yes 0

echo "$passed passed, $failures failed"
[ $failures -eq 0 ]
