#!/usr/bin/env bash
# The game sound's playback gate opens in every run: when the opening movie
# starts with its picture and sound, and otherwise when the opening ends,
# whether the movie finished, was skipped, failed or was missing. Each case
# starts a copy of the game in a folder of its own that holds the sample
# Data/ with the movie (the game reads Data/ beside its program), closes its
# window once the gate's trace line shows, and checks the exit code and the
# shut-down. (The dummy audio driver opens one device only, which the sound
# manager holds: there a movie has no sound output, so the opening ends it
# and the gate opens then.) Each game plays sound_gate.input, which presses
# the two logos on and runs the opening unpaced and undrawn.
set -uo pipefail
game=$1
xclose=$2
write_movie=$3
source "$(dirname "$0")/common.sh"

movie="Data/DATA/EN/op_movie_EN.mp4"

# run_case NAME FOLDER PATTERN: starts the game in $tmp/FOLDER and waits for
# a gate line matching the extended pattern.
run_case() {
  local name=$1 folder=$2 expected=$3
  local log="$tmp/$name.log" before=$failures
  mkdir -p "$tmp/$name.captures"
  (cd "$tmp/$folder" && ZANT_TRACE_SOUND=1 ZANT_TRACE_TASKS=1 ZANT_INPUT_SCRIPT="$e2e_dir/sound_gate.input" \
    ZANT_CAPTURE_DIR="$tmp/$name.captures" exec ./morvane4) 2>"$log" &
  pid=$!
  if ! "$xclose" --wait "$title" $((120 * slowdown)); then
    fail "$name: the game window did not appear"
  else
    wait_for "$log" "sound: gate open" || fail "$name: the gate did not open"
    "$xclose" "$title" $((5 * slowdown)) || fail "$name: could not close the game window"
  fi
  wait_exit
  [ $rc -eq 0 ] || fail "$name: the game exited with $rc, expected 0"
  local lines
  lines=$(grep '^sound: gate' "$log")
  [[ $lines =~ ^sound:\ gate\ open\ \(($expected)\)$ ]] || fail "$name: gate trace \"$lines\", expected ($expected)"
  check_shutdown "$name" "$log"
  case_done "$name" "$log" "$before"
}

for folder in none damaged movie; do
  mkdir -p "$tmp/$folder"
  cp "$game" "$tmp/$folder/morvane4"
  cp -r "$(dirname "$game")/Data" "$tmp/$folder/Data"
done
# The sample Data/ holds the movies: the case without one removes it.
rm -f "$tmp/none/$movie"
head -c 4096 /dev/urandom >"$tmp/damaged/$movie"
"$write_movie" "$tmp/movie/$movie" 100 || { fail "could not write the movie"; finish; exit 1; }

run_case none none "opening ended: movie failed"
run_case damaged damaged "opening ended: movie failed"
# The opening ends a movie that could not have both its picture and its
# sound (under the dummy driver, whose one device the sound manager holds).
run_case movie movie "movie started|opening ended: movie finished|opening ended: the movie has no picture or sound output"
config="$XDG_DATA_HOME/Brenhaldt, Inc/$title/config.ini"
mkdir -p "$(dirname "$config")"
printf '[ConfigSettings]\nMovieSkip=1\n' >"$config"
run_case skipped movie "opening ended: movie skipped"
finish
