#!/usr/bin/env bash
# SIGTERM and SIGINT ask the running game to quit as closing its window does:
# every shut-down step runs and the game exits with 0.
set -uo pipefail
game=$1
xclose=$2
title="Morvane 4 Veldrane+"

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

shutdown="EngineTerm: TermGraUtil
EngineTerm: TermLumet
EngineTerm: TermMovie
EngineTerm: TermInput
EngineTerm: TermGra
EngineTerm: TermSound
EngineTerm: TermFile
EngineTerm: TermSystem
system object destroyed
heaps left mapped for the exit handlers"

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
    for _ in $(seq 1 200); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      fail "SIG$signal: the game did not exit"
      kill -9 "$pid"
    fi
  fi
  wait "$pid"
  rc=$?
  pid=
  [ $rc -eq 0 ] || fail "SIG$signal: the game exited with $rc, expected 0"
  actual=$(sed -n 's/^lifecycle: //p' "$log" | sed -n '/^EngineTerm: /,$p')
  if [ "$actual" != "$shutdown" ]; then
    fail "SIG$signal: the shut-down steps differ"
    diff <(echo "$shutdown") <(echo "$actual")
  fi
  [ "$("$xclose" --count "$title")" = "0" ] || fail "SIG$signal: the game window is still shown"
  if [ $failures -ne $before ]; then
    echo "--- SIG$signal log"
    cat "$log"
  else
    passed=$((passed + 1))
  fi
done

echo "$passed passed, $failures failed"
[ $failures -eq 0 ]
