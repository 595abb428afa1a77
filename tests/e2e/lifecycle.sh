#!/usr/bin/env bash
# Starts the game, checks that a second instance is refused (in English and
# in Japanese) without starting anything and exits with 1, closes the game's window as a window
# manager would, and checks the exit code, the order of the start-up and
# shut-down steps and the user data folder.
set -uo pipefail
game=$1
xclose=$2
source "$(dirname "$0")/common.sh"

LANG=C.UTF-8 LC_ALL= "$game" 2>"$tmp/first.log" &
pid=$!
if ! "$xclose" --wait "$title" $((20 * slowdown)); then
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
  [ $rc -eq 1 ] || fail "second instance ($lang) exited with $rc, expected 1"
  grep -qF "$text" "$tmp/second.log" || fail "second instance ($lang) did not show: $text"
  grep -q "EngineInit" "$tmp/second.log" && fail "second instance ($lang) started engine components"
done
count=$("$xclose" --count "$title")
[ "$count" = "1" ] || fail "expected one game window, found $count"

"$xclose" "$title" $((5 * slowdown)) || fail "could not close the game window"
wait_exit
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
$shutdown_steps"
actual=$(sed -n 's/^lifecycle: //p' "$tmp/first.log")
if [ "$actual" != "$expected" ]; then
  fail "start-up and shut-down order differs"
  diff <(echo "$expected") <(echo "$actual")
fi

# No Steam user is known, so the user folder ends at the title level.
[ -d "$XDG_DATA_HOME/Brenhaldt, Inc/$title" ] || fail "user data folder was not created"
# (The settings files the window's close writes may lie there; no folder.)
[ -z "$(find "$XDG_DATA_HOME/Brenhaldt, Inc/$title" -mindepth 1 -type d)" ] || fail "unexpected folder below the title level"

case_done "lifecycle" "$tmp/first.log" 0
finish
