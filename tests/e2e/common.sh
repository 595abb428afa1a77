# Shared by the end-to-end scripts, sourced after `set -uo pipefail`: skips
# (77) without a display, gives the game a user data, runtime, temporary and
# instance lock folder of the run's own, and kills a game left running ($pid)
# at the end. A run that fails keeps its games' logs and captures in a
# folder it names (keep_evidence).

if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run under xvfb-run"
  exit 77
fi

title="Morvane 4 Veldrane+"
tmp=$(mktemp -d)
pid=

# A failed run keeps its evidence where the run's folder is not deleted:
# the games' standard error (every *.log of the run's folder), their
# frame reads (*.frames), the pictures their input scripts captured
# (*.captures) and the core files its games left (the limit raised here;
# the kernel writes them into the working folder). They go to
# $ZANT_E2E_EVIDENCE (by default e2e-evidence in the working folder), one
# folder per run, whose path is printed; a run that passed leaves nothing
# there, unless ZANT_E2E_KEEP=1 asks to keep its logs and captures too.
evidence_root=${ZANT_E2E_EVIDENCE:-$PWD/e2e-evidence}
evidence_cwd=$PWD
ulimit -c unlimited 2>/dev/null || true
: >"$tmp/.started"
keep_evidence() {
  local status=$1 kept core
  [ "$status" -eq 0 ] && [ "${ZANT_E2E_KEEP:-}" != 1 ] && return 0
  [ "$status" -eq 77 ] && return 0
  kept="$evidence_root/$(basename "$0" .sh)-$(date +%Y%m%d-%H%M%S)-$$"
  mkdir -p "$kept" || return 0
  find "$tmp" -maxdepth 3 -name '*.log' -exec cp {} "$kept/" \; 2>/dev/null
  find "$tmp" -maxdepth 1 \( -name '*.frames' -o -name '*.captures' \) -exec cp -r {} "$kept/" \; 2>/dev/null
  while IFS= read -r core; do
    mv "$core" "$kept/" && echo "evidence: core file $kept/$(basename "$core")"
  done < <(find "$evidence_cwd" "$tmp" -maxdepth 1 -type f \( -name core -o -name 'core.[0-9]*' \) \
             -newer "$tmp/.started" 2>/dev/null)
  case $(cat /proc/sys/kernel/core_pattern 2>/dev/null) in
    "|"*) echo "evidence: core files go to the system's handler ($(cat /proc/sys/kernel/core_pattern))" ;;
  esac
  echo "evidence: the run's logs are kept in $kept"
}
trap 'status=$?; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; keep_evidence "$status"; rm -rf "$tmp"' EXIT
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

# For the scripts that follow the game's trace in $log (the game being $pid).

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
# ZANT_INPUT_SCRIPT, lib/platform/input/input_script.h): a replay, the same
# frame for frame on every run however fast or loaded the machine. Its
# capture lines have the game write the picture of their pass into the
# start's capture folder ($shots, ZANT_CAPTURE_DIR), where look reads it;
# only those frames are drawn. Its marks name moments in the log.

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# anti_alias on|off: the anti-aliasing setting of the user's config.ini (the
# game's own setting, kept by the game at its close) for the next start. A
# run that does not check the anti-aliased picture turns it off: on the
# software renderer the pass costs more than the frame itself.
anti_alias() {
  local config="$XDG_DATA_HOME/Brenhaldt, Inc/$title/config.ini" value=0
  [ "$1" = on ] && value=1
  mkdir -p "$(dirname "$config")"
  if [ -f "$config" ] && grep -q '^AA=' "$config"; then
    sed -i "s/^AA=.*/AA=$value/" "$config"
  elif [ -f "$config" ] && grep -q '^\[ConfigSettings\]' "$config"; then
    sed -i "s/^\[ConfigSettings\].*/&\nAA=$value/" "$config"
  else
    printf '[ConfigSettings]\nAA=%s\n' "$value" >>"$config"
  fi
}

# play_script NAME INPUT: starts the game ($game) with its log ($log),
# played by the input script INPUT (a file beside these scripts), its
# captures in a folder of the start's own ($shots).
play_script() {
  log="$tmp/$1.log"
  shots="$tmp/$1.captures"
  rm -rf "$shots"
  mkdir -p "$shots"
  mark_missed=
  ZANT_INPUT_SCRIPT="$e2e_dir/$2" ZANT_CAPTURE_DIR="$shots" "$game" 2>"$log" &
  pid=$!
}

# script_ended: the input script has come to its end, or stopped at a wait
# it could not meet (its line names the wait).
script_ended() { grep -q "^input script: \(done\|stopped\)" "$log"; }

# script_done: the input script came to its end (no capture missed) and
# the game is still up; false as soon as the script stopped or the game
# ended, and after 15 minutes (times the slowdown) in any case.
script_done() {
  [ -z "$mark_missed" ] || return 1
  for _ in $(seq 1 $((18000 * slowdown))); do
    grep -q "^input script: done" "$log" && return 0
    if grep -q "^input script: stopped" "$log"; then
      grep "^input script: stopped" "$log"
      return 1
    fi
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

# capture_file LABEL: the file of the input script's capture LABEL.
capture_file() { echo "$shots/${1// /_}.ppm"; }

# wait_capture LABEL: true once the capture's picture is written; false
# when the game or its input script ends without its line ("input script:
# capture LABEL"), when a minute (times the slowdown) passes after its line
# without the file, and after 15 minutes (times the slowdown) in any case.
wait_capture() {
  local file line=0
  file=$(capture_file "$1")
  for _ in $(seq 1 $((18000 * slowdown))); do
    [ -f "$file" ] && return 0
    if grep -qF "input script: capture $1 (pass" "$log"; then
      # The picture is written at the frame's present, after its line.
      if ! kill -0 "$pid" 2>/dev/null; then
        [ -f "$file" ]
        return
      fi
      line=$((line + 1))
      [ "$line" -gt $((1200 * slowdown)) ] && return 1
    elif script_ended || ! kill -0 "$pid" 2>/dev/null; then
      # The script's last capture line and its end come in one frame: the
      # end read here may be newer than the log the capture's grep read.
      grep -qF "input script: capture $1 (pass" "$log" && continue
      [ -f "$file" ]
      return
    fi
    sleep 0.05
  done
  return 1
}

# look LABEL WHAT PREDICATE...: the predicate holds on the picture of the
# input script's capture LABEL (grab and the checks built on it read that
# picture while the predicate runs). The replay gives the same picture on
# every run, so one reading decides. Once a capture is missed, the later
# looks fail at once, until a new start clears mark_missed.
mark_missed=
shot=
look() {
  local label=$1 what=$2
  shift 2
  [ -z "$mark_missed" ] || { fail "$what: not looked at after the missed capture \"$mark_missed\""; return 1; }
  if ! wait_capture "$label"; then
    mark_missed=$label
    fail "$what: the input script did not get to its capture \"$label\""
    return 1
  fi
  shot=$(capture_file "$label")
  "$@"
  local holds=$?
  shot=
  [ $holds -eq 0 ] || { fail "$what: not shown (capture \"$label\")"; return 1; }
}
