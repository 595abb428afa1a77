#!/usr/bin/env bash
# Start-up files damaged three ways (cut to half, every byte flipped, empty)
# in the running game over a copy of the sample Data/: a file the game cannot
# run without stops it with the "Error" box naming the file, exit code 1 and
# no title; any other is named on the error stream with what is wrong, and
# the game reaches the title and ends cleanly on SIGTERM. Each game plays
# startup_files.input, which presses the logos and the movie on: its
# start-up runs unpaced and undrawn.
#
# One file of each way the start-up reads its files stands for the others
# read the same way (the texture, face and save-icon packs are read as the
# database pack; the effect pack as the map-data pack; the background,
# ship-part, item-symbol, map and object packs are opened as the start pack;
# the other sound tables, banks and fonts as the ones below), and the cases
# run six at a time, each game in a folder of its own on the script's
# display.
set -uo pipefail
game=$1
source "$(dirname "$0")/common.sh"

data="$(dirname "$game")/Data"
[ -f "$data/DATA/NOWLOADING.dat" ] || { fail "no sample Data/ beside the game"; exit 1; }
# Beside the game, so that its copy can be a link to it.
cases_dir=$(mktemp -d "$(dirname "$game")/startup_files.XXXXXX")
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp" "$cases_dir"' EXIT

# file|outcome: fatal (the box, exit 1) or named (a line, the title).
files=(
  "DATA/NOWLOADING.dat|fatal"
  "DATA/EN/EN_GameString.dat|fatal"
  "DATA/START.dat|named"
  "DATA/MAPDATA.dat|named"
  "DATA/ANM_HI.dat|named"
  "DATA/EN/DATABASE_EN.dat|named"
  "DATA/FONT.dat|named"
  "SOUND/SoundData_BGM.dat|named"
  "SOUND/bgm.dat|named"
  "SOUND/se.dat|named"
)
damages=(half flip empty)

# run_case FILE DAMAGE: the game over a copy of Data/ with FILE damaged; its
# log and exit code in the case's folder.
run_case() {
  local file=$1 damage=$2
  local dir="$cases_dir/$(echo "$file" | tr '/' '_').$damage"
  mkdir -p "$dir/home" "$dir/run" "$dir/lock"
  chmod 700 "$dir/run"
  ln "$game" "$dir/game" 2>/dev/null || cp "$game" "$dir/game"
  cp -r "$data" "$dir/Data"
  local target="$dir/Data/$file" size
  size=$(stat -c %s "$target")
  case $damage in
    half) truncate -s $((size / 2)) "$target" ;;
    flip) perl -0777 -pi -e '$_ = ~$_' "$target" ;;
    empty) : >"$target" ;;
  esac
  mkdir -p "$dir/captures"
  XDG_DATA_HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" ZANT_INSTANCE_LOCK_DIR="$dir/lock" TMPDIR="$dir" \
    ZANT_INPUT_SCRIPT="$e2e_dir/startup_files.input" ZANT_CAPTURE_DIR="$dir/captures" ZANT_TRACE_TASKS=1 \
    "$dir/game" 2>"$dir/log" &
  local game_pid=$! waited=0
  # Until the game ends or hands over to the title (the logos come first,
  # and six games at a time on a loaded machine run them slowly: the bound
  # of 5 minutes is only for a game that hangs).
  while kill -0 "$game_pid" 2>/dev/null && [ $waited -lt $((3000 * slowdown)) ]; do
    grep -qF "startup: over; the title is requested" "$dir/log" && break
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -TERM "$game_pid" 2>/dev/null
  local ended=0
  for _ in $(seq 1 $((1200 * slowdown))); do
    kill -0 "$game_pid" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  [ $ended -eq 1 ] || kill -9 "$game_pid" 2>/dev/null
  wait "$game_pid"
  echo $? >"$dir/rc"
}
export -f run_case
export game data cases_dir slowdown e2e_dir

for entry in "${files[@]}"; do
  for damage in "${damages[@]}"; do echo "${entry%%|*} $damage"; done
done | xargs -P 6 -n 2 bash -c 'run_case "$0" "$1"'

for entry in "${files[@]}"; do
  file=${entry%%|*}
  outcome=${entry#*|}
  path="Data/$file"
  for damage in "${damages[@]}"; do
    name="$file $damage"
    dir="$cases_dir/$(echo "$file" | tr '/' '_').$damage"
    log="$dir/log"
    rc=$(cat "$dir/rc" 2>/dev/null || echo none)
    before=$failures
    if [ "$outcome" = fatal ]; then
      [ "$rc" = 1 ] || fail "$name: exit code $rc, expected 1"
      # Matches are read to the end (no -q): with pipefail, a reader that
      # stops at the first match can fail the writer on a broken pipe.
      grep -F "Error: The start-up file" "$log" | grep -F "\"$path\"" >/dev/null || fail "$name: no box named the file"
      grep -qF "startup: over" "$log" && fail "$name: the game went on to the title"
    else
      [ "$rc" = 0 ] || fail "$name: exit code $rc, expected 0"
      grep -qF "startup: over; the title is requested" "$log" || fail "$name: the title was not reached"
      grep -F "\"$path\"" "$log" | grep -E "could not be|is damaged|is not open|left empty|missing or" >/dev/null ||
        fail "$name: no line named the file and what is wrong"
      grep -q "^Error: " "$log" && fail "$name: a box showed"
    fi
    echo "$name: $outcome, exit $rc: $(grep -F "\"$path\"" "$log" | head -1)"
    case_done "$name" "$log" "$before"
  done
done
finish
