#!/usr/bin/env bash
# Starts the game, checks that a second instance is refused (in English and
# in Japanese) without starting anything and exits with 1, closes the game's window as a window
# manager would, and checks the exit code, the order of the start-up and
# shut-down steps and the user data folder; then closes it while a save
# utility list job waits for a choice.
set -uo pipefail
game=$1
xclose=$2
source "$(dirname "$0")/common.sh"

LANG=C.UTF-8 LC_ALL= "$game" 2>"$tmp/first.log" &
pid=$!
if ! "$xclose" --wait "$title" $((120 * slowdown)); then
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

# A close while a save utility list job waits for a choice: the wait ends as
# a cancel, the shut-down ends the layer within a second and nothing is
# written to the working folder.
before=$failures
mkdir -p "$tmp/work"
(cd "$tmp/work" && ZANT_SAVE_UTILITY_LIST_JOB=e2esave exec "$game") 2>"$tmp/job.log" &
pid=$!
if ! "$xclose" --wait "$title" $((120 * slowdown)); then
  fail "the game window did not appear (list job)"
else
  wait_for "$tmp/job.log" "EngineInit: PC mouse" || fail "the start-up did not finish (list job)"
  grep -qF "EngineInit: save utility list job started" "$tmp/job.log" || fail "the list job did not start"
  "$xclose" "$title" $((5 * slowdown)) || fail "could not close the game window (list job)"
  if wait_for "$tmp/job.log" "EngineTerm: TermSysUtil"; then
    start_ns=$(date +%s%N)
    wait_for "$tmp/job.log" "EngineTerm: TermGraUtil" || fail "the save utility did not end"
    elapsed_ms=$((($(date +%s%N) - start_ns) / 1000000))
    [ "$elapsed_ms" -lt $((1000 * slowdown)) ] || fail "ending the save utility took ${elapsed_ms} ms"
  else
    fail "the shut-down did not reach the save utility"
  fi
  wait_exit
  [ $rc -eq 0 ] || fail "the game exited with $rc during a list job, expected 0"
  check_shutdown "list job" "$tmp/job.log"
  [ -z "$(ls -A "$tmp/work")" ] || fail "a cancelled list job wrote: $(ls "$tmp/work")"
fi
case_done "close during a list job" "$tmp/job.log" "$before"
finish
