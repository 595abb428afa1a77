#!/usr/bin/env bash
# Starts the game, checks that a second instance is refused (in English and
# in Japanese) without starting anything, closes the game's window as a window
# manager would, and checks the exit code, the order of the start-up and
# shut-down steps and the user data folder.
set -uo pipefail
game=$1
xclose=$2
title="Morvane 4 Veldrane+"

if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run under xvfb-run"
  exit 77
fi

tmp=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" TMPDIR="$tmp"
export ZANT_MESSAGEBOX=stderr ZANT_TRACE_LIFECYCLE=1 SDL_AUDIODRIVER=dummy
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

LANG=C.UTF-8 LC_ALL= "$game" 2>"$tmp/first.log" &
pid=$!
if ! "$xclose" --wait "$title" 20; then
  cat "$tmp/first.log"
  fail "the game window did not appear"
  exit 1
fi

# A second instance is refused, in the user's language, and starts nothing.
for case in "C.UTF-8|Game is already running." "ja_JP.UTF-8|ゲームは既に起動しています。"; do
  lang=${case%%|*}
  text=${case#*|}
  LC_ALL= LC_MESSAGES= LANG=$lang timeout 20 "$game" 2>"$tmp/second.log"
  rc=$?
  [ $rc -eq 0 ] || fail "second instance ($lang) exited with $rc, expected 0"
  grep -qF "$text" "$tmp/second.log" || fail "second instance ($lang) did not show: $text"
  grep -q "EngineInit" "$tmp/second.log" && fail "second instance ($lang) started engine components"
done
count=$("$xclose" --count "$title")
[ "$count" = "1" ] || fail "expected one game window, found $count"

"$xclose" "$title" 5 || fail "could not close the game window"
for _ in $(seq 1 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  fail "the game did not exit after its window was closed"
  kill -9 "$pid"
fi
wait "$pid"
rc=$?
[ $rc -eq 0 ] || fail "the game exited with $rc, expected 0"

expected="system object constructed
EngineInit: Steam manager
EngineInit: InitSystem
EngineInit: InitFile
EngineInit: InitSound
EngineInit: InitGra
EngineInit: InitSysUtil
EngineInit: InitLumet
EngineInit: SetImeMode
EngineInit: InitInput
EngineInit: InitGraUtil
EngineInit: InitMovie
EngineInit: setUserFolder
EngineInit: PC mouse
EngineTerm: TermGraUtil
EngineTerm: TermLumet
EngineTerm: TermMovie
EngineTerm: TermInput
EngineTerm: TermGra
EngineTerm: TermSound
EngineTerm: TermFile
EngineTerm: TermSystem
system object destroyed
heaps left mapped for the exit handlers"
actual=$(sed -n 's/^lifecycle: //p' "$tmp/first.log")
if [ "$actual" != "$expected" ]; then
  fail "start-up and shut-down order differs"
  diff <(echo "$expected") <(echo "$actual")
fi

# No Steam user is known, so the user folder ends at the title level.
[ -d "$XDG_DATA_HOME/Brenhaldt, Inc/$title" ] || fail "user data folder was not created"
[ -z "$(ls -A "$XDG_DATA_HOME/Brenhaldt, Inc/$title")" ] || fail "unexpected folder below the title level"

if [ $failures -ne 0 ]; then
  echo "--- game log"
  cat "$tmp/first.log"
  exit 1
fi
echo "1 passed, 0 failed"
