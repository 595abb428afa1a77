# Shared by the end-to-end scripts, sourced after `set -uo pipefail`: skips
# (77) without a display, gives the game a user data, runtime, temporary and
# instance lock folder of the run's own, and kills a game left running ($pid)
# at the end.

if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run under xvfb-run"
  exit 77
fi

title="Morvane 4 Veldrane+"
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" TMPDIR="$tmp" ZANT_INSTANCE_LOCK_DIR="$tmp/lock"
export ZANT_MESSAGEBOX=stderr ZANT_TRACE_LIFECYCLE=1 ZANT_TRACE_KEYS=1 ZANT_TRACE_TEXTS=1 SDL_AUDIODRIVER=dummy LANG=C.UTF-8 LC_ALL=
# No session bus, as under the virtual X server: the D-Bus library that SDL's
# sound and video start-ups call would fork a helper to start one, and in
# the child, before it runs the helper, it reads a folder (which allocates).
# Under AddressSanitizer that child hangs for good when another of the
# game's threads held the sanitizer's allocator at the fork. An address of
# no known kind makes the library give up at once, as in the test programs
# (tests/fixtures/test_main.cpp); one already given is kept.
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-disabled:}
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# How many times slower the game runs here than in a plain build (a
# sanitizer build: 6); every wait below grows with it.
slowdown=${ZANT_E2E_SLOWDOWN:-1}

failures=0
passed=0
# saved_file NAME: the game wrote a save file NAME (not empty) into the
# run's user data folder.
saved_file() { find "$XDG_DATA_HOME" -name "$1" -size +0 2>/dev/null | grep -q .; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# wait_for LOG TEXT: true once TEXT shows in LOG; false when the game ($pid,
# when set) has ended without it, or after 5 minutes (times the slowdown): a
# loaded machine runs the game's start-up and frames slower, so the bound is
# only for a game that hangs, never a measure of its pace.
wait_for() {
  for _ in $(seq 1 $((6000 * slowdown))); do
    grep -qF -- "$2" "$1" && return 0
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
      grep -qF -- "$2" "$1"
      return
    fi
    sleep 0.05
  done
  return 1
}

# wait_exit: waits up to 2 minutes (times the slowdown) for the game ($pid)
# to end, kills it when it does not, and leaves its exit code in $rc.
wait_exit() {
  for _ in $(seq 1 $((2400 * slowdown))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the game did not exit"
    kill -9 "$pid"
  fi
  wait "$pid"
  rc=$?
  pid=
}

# The shut-down steps, in order, as the lifecycle trace writes them.
shutdown_steps="EngineTerm: TermSysUtil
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

# check_shutdown NAME LOG: every shut-down step ran, in order.
check_shutdown() {
  local actual
  actual=$(sed -n 's/^lifecycle: //p' "$2" | sed -n '/^EngineTerm: /,$p')
  if [ "$actual" != "$shutdown_steps" ]; then
    fail "$1: the shut-down steps differ"
    diff <(echo "$shutdown_steps") <(echo "$actual")
  fi
}

# For the scripts that follow the game's traces in $log (the game being $pid,
# both set before the first call) and type with $xkeys: waits count task
# switches ("task: N", ZANT_TRACE_TASKS) and the game loop's passes ("frames:"
# every 60 passes, ZANT_TRACE_FRAMES); a key is held until the game's key
# trace (ZANT_TRACE_KEYS) shows it read, so that a loaded machine's slow
# frames neither miss a press nor turn it into a held key's repeat.

# count_of TEXT: how many lines of the log are TEXT.
count_of() { lines_of -xF -- "$1"; }
# lines_of GREP-ARGUMENTS...: how many lines of the log match (0 before the
# game's first line, or before the log exists: a game started in the
# background opens it itself).
lines_of() {
  local n
  n=$(grep -c "$@" "$log" 2>/dev/null)
  echo "${n:-0}"
}
# passes: how many 60-pass lines of the frame trace the log holds.
passes() { lines_of "^frames: "; }

# wait_count TEXT N [SECONDS]: true once TEXT shows N times in the log;
# false at once when the game has ended, and once the game has run for the
# seconds (by default 5 minutes) as it would at 60 passes a second: with the
# frame trace on, SECONDS counts 60-pass lines, so that a loaded machine's
# slow frames stretch the wait with them. The wall clock still bounds a hang
# (twice the seconds, at least 10 minutes, times the slowdown).
wait_count() {
  local limit=${3:-300} start wall
  start=$(passes)
  wall=$((2 * limit))
  [ "$wall" -lt 600 ] && wall=600
  for i in $(seq 1 $((20 * wall * slowdown))); do
    [ "$(count_of "$1")" -ge "$2" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    if [ "$start" -gt 0 ] || [ "$(passes)" -gt 0 ]; then
      [ $(($(passes) - start)) -gt "$limit" ] && return 1
    elif [ "$i" -gt $((20 * limit * slowdown)) ]; then
      return 1
    fi
    sleep 0.05
  done
  return 1
}

# wait_passes N: waits until the game loop has made N x 60 more passes (at
# most 5 minutes, times the slowdown).
wait_passes() {
  local target=$(($(passes) + $1))
  for _ in $(seq 1 $((6000 * slowdown))); do
    [ "$(passes)" -ge "$target" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# pass_ms N: N passes of the loop in milliseconds, at the pace of its last
# 60 passes (a pass of 16.7 ms before there are two lines).
pass_ms() {
  grep "^frames: " "$log" | tail -2 |
    awk -v n="$1" '{ at[NR] = $7 } END { us = NR == 2 ? (at[2] - at[1]) / 60 : 16667; printf "%d\n", n * us / 1000 }'
}

# key_reads down|up: how many readings of the keyboard the key trace
# (ZANT_TRACE_KEYS) shows with a key gone down, or up.
key_reads() { lines_of "^keys: $1 "; }

# press KEY: the key goes down and stays down until the key trace shows the
# game read it (and a little longer, two passes at most 150 ms, for a screen
# that looks at its input every other frame), then goes up, and the next key
# waits until a reading shows it up: however slow the frames, no press is
# lost, and none is held long enough (fourteen passes) to repeat.
press() {
  local downs ups hold
  downs=$(key_reads down)
  ups=$(key_reads up)
  hold=$(pass_ms 2)
  [ "$hold" -gt 150 ] && hold=150
  "$xkeys" "$title" down "$1" || { fail "could not type $1"; return 1; }
  wait_reads down $((downs + 1)) || fail "the game did not read $1"
  sleep "$(awk -v ms="$hold" 'BEGIN { printf "%.3f\n", ms / 1000 }')"
  # A key that ends the game (the exit's Yes) is never read let go.
  "$xkeys" "$title" up "$1" || { alive && fail "could not let go of $1"; }
  wait_reads up $((ups + 1)) || { alive && fail "the game did not read $1 let go"; }
  return 0
}

# alive: the game is still running.
alive() { kill -0 "$pid" 2>/dev/null; }

# wait_reads down|up N: true once the key trace shows N such readings
# (within 5 minutes times the slowdown; false at once when the game has
# ended).
wait_reads() {
  for _ in $(seq 1 $((6000 * slowdown))); do
    [ "$(key_reads "$1")" -ge "$2" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# press_keys KEY...: each key in turn.
press_keys() {
  local key
  for key in "$@"; do press "$key"; done
}

# skip_intro: on the title's first pass line, the decide key (K unless
# given) skips the intro; its countdown ends well within the next 60 passes.
skip_intro() {
  wait_passes 1
  press "${1:-k}"
  wait_passes 1
}

# texts_all_there NAME LOG: every text id the screens of the run asked for
# is in the game texts (the text trace, ZANT_TRACE_TEXTS, names none).
texts_all_there() {
  local missing
  missing=$("$(dirname "${BASH_SOURCE[0]}")/../tools/missing_texts.sh" "$2") ||
    fail "$1: the screens asked for texts the game texts lack: $missing"
}

# case_done NAME LOG FAILURES_BEFORE: counts the case passed, or shows its
# log; a case whose screens asked for texts the game lacks fails.
case_done() {
  [ -f "$2" ] && texts_all_there "$1" "$2"
  if [ "$failures" -ne "$3" ]; then
    echo "--- $1 log"
    cat "$2"
  else
    passed=$((passed + 1))
  fi
}

finish() {
  echo "$passed passed, $failures failed"
  [ "$failures" -eq 0 ]
}


# For the scripts that play the game by an input script (the file named by
# ZANT_INPUT_SCRIPT, lib/platform/input/input_script.h): the script's marks
# ("input script: mark LABEL (pass N)") name the moments to look at the
# screen, which the script leaves as it is for a while after each.

# play_script NAME INPUT: starts the game ($game) with its log ($log),
# played by the input script INPUT (a file beside these scripts).
play_script() {
  log="$tmp/$1.log"
  mark_missed=
  ZANT_INPUT_SCRIPT="$(dirname "${BASH_SOURCE[0]}")/$2" "$game" 2>"$log" &
  pid=$!
}

# script_done: the input script ended (no mark missed) and the game is
# still up.
script_done() {
  [ -z "$mark_missed" ] || return 1
  for _ in $(seq 1 $((600 * slowdown))); do
    grep -q "^input script: done" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# The task switches of the run, in order.
tasks() { sed -n 's/^task: //p' "$log" | tr '\n' ' '; }
# in_order LIST...: the battle's phases hold LIST in this order (others may
# come between).
in_order() {
  sed -n 's/^battle: phase //p' "$log" | awk -v want="$*" '
    BEGIN { n = split(want, w, " "); i = 1 }
    i <= n && $1 == w[i] { ++i }
    END { exit i <= n }'
}

# wait_mark LABEL: true once the input script's mark LABEL shows in the log
# (false at once when the game has ended, or after 5 minutes times the
# slowdown).
wait_mark() {
  for _ in $(seq 1 $((6000 * slowdown))); do
    grep -qF -- "input script: mark $1 (pass" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# look LABEL WHAT PREDICATE...: at the input script's mark LABEL, the
# predicate holds within the time of 30 passes at the loop's pace (at least
# 20 reads of the screen, 50 ms apart): on a loaded machine the frame shown
# can trail the pass that wrote the mark. Once a mark is missed, the
# later looks fail at once, until a new start clears mark_missed.
mark_missed=
look() {
  local label=$1 what=$2
  shift 2
  [ -z "$mark_missed" ] || { fail "$what: not looked at after the missed mark \"$mark_missed\""; return 1; }
  if ! wait_mark "$label"; then
    mark_missed=$label
    fail "$what: the input script did not get to its mark \"$label\""
    return 1
  fi
  local reads
  reads=$(($(pass_ms 30) / 50))
  [ "$reads" -lt 20 ] && reads=20
  for _ in $(seq 1 "$reads"); do
    "$@" && return 0
    sleep 0.05
  done
  fail "$what: not shown"
}
