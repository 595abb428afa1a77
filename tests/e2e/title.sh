#!/usr/bin/env bash
# The README's run command over the sample Data/ folder, from the opening to
# the title: the two logos fill the screen one after the other in their
# colours, the start-up loads and hands over to the title, and the title's
# scene shows its night sky at the screen's centre; closing
# the window then ends the game cleanly. Run twice: with the opening movies
# of the sample data, and with none (the opening ends at once after the
# logos).
set -uo pipefail
game=$1
xclose=$2
xgrab=$3
source "$(dirname "$0")/common.sh"
export ZANT_TRACE_FRAMES=1

data="$(dirname "$game")/Data"
[ -f "$data/DATA/LOGO.dat" ] || { fail "no sample Data/ with the logos beside the game"; exit 1; }

# The colours the sample data gives the logos (R G B).
logo1="220 40 40"
logo2="40 60 220"

# near R G B EXPECTED: each channel within 24 of the expected one.
near() {
  local r=$1 g=$2 b=$3 er=$4 eg=$5 eb=$6
  [ $((r > er ? r - er : er - r)) -le 24 ] && [ $((g > eg ? g - eg : eg - g)) -le 24 ] &&
    [ $((b > eb ? b - eb : eb - b)) -le 24 ]
}

# The title's backdrop at the screen's centre (the sample animation's night
# sky just above the sea): blue well above red, green between them.
title_sky() {
  [ "$3" -ge 90 ] && [ "$3" -gt $(($1 + 50)) ] && [ "$2" -gt "$1" ] && [ "$3" -gt "$2" ]
}

# see COLOUR PASSES LOG: true once the centre of the game's screen shows the
# colour (three values, or "title") before the game loop has made PASSES x 60
# more passes (the frame trace in LOG counts them; a loaded machine slows the
# frames, not the count), within 5 minutes (times the slowdown) in any case.
see() {
  local colour=$1 limit=$2 log=$3 start
  start=$(passes)
  for _ in $(seq 1 $((3000 * slowdown))); do
    line=$("$xgrab" "$title" 470 262 20 20 2>/dev/null) || { sleep 0.1; continue; }
    echo "$line" >>"$log.frames"
    read -r _ r g b _ <<<"$line"
    if [ "$colour" = title ]; then
      title_sky "$r" "$g" "$b" && return 0
    else
      # shellcheck disable=SC2086
      near "$r" "$g" "$b" $colour && return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    [ $(($(passes) - start)) -ge "$limit" ] && return 1
    sleep 0.1
  done
  return 1
}

run_case() {
  local name=$1 program=$2
  local before=$failures log="$tmp/$name.log"
  "$program" 2>"$log" &
  pid=$!
  if ! "$xclose" --wait "$title" $((120 * slowdown)); then
    fail "$name: the game window did not appear"
  else
    see "$logo1" 10 "$log" || fail "$name: the first logo did not show"
    see "$logo2" 10 "$log" || fail "$name: the second logo did not show"
    wait_for "$log" "startup: over; the title is requested" || fail "$name: the start-up did not hand over to the title"
    see title 40 "$log" || { fail "$name: the title's scene did not show"; tail -3 "$log.frames"; }
    grep -qF "logos are left out" "$log" && fail "$name: the logos were left out"
    "$xclose" "$title" $((5 * slowdown)) || fail "$name: could not close the game window"
  fi
  wait_exit
  [ $rc -eq 0 ] || fail "$name: the game exited with $rc, expected 0"
  check_shutdown "$name" "$log"
  case_done "$name" "$log" "$before"
}

# With the sample data's movies (the game beside its Data/).
run_case movie "$game"

# Without any movie: the game beside a copy of Data/ with the movies removed
# (the game reads the Data/ beside it).
copy=$(mktemp -d "$(dirname "$game")/title.XXXXXX")
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp" "$copy"' EXIT
ln "$game" "$copy/game" 2>/dev/null || cp "$game" "$copy/game"
cp -r "$data" "$copy/Data"
find "$copy/Data" -name 'op_movie_*.mp4' -delete
run_case no_movie "$copy/game"

finish
