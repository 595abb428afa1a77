#!/usr/bin/env bash
# The README's run command over the sample Data/ folder, from the opening to
# the title, played by the input script beside this file (title.input: the
# same frames on every run): the two logos fill the screen one after the
# other in their colours; the start-up shows the pulsing Nowloading sprite
# at (832, 467) of the game's screen on black, loads every start-up file of
# the sample data and hands over to the title; the title's scene shows its
# square at the screen's centre in the title colour; closing the window
# then ends the game cleanly. Run twice: with the opening movies of the
# sample data, and with none (the opening ends at once after the logos).
# The only end-to-end run that keeps anti-aliasing on: its checks read the
# pictures the post effect's passes leave.
set -uo pipefail
game=$1
xclose=$2
capgrab=$3
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/base_keeper.sh"
export ZANT_TRACE_FRAMES=1 ZANT_TRACE_TASKS=1

data="$(dirname "$game")/Data"
[ -f "$data/DATA/LOGO.dat" ] && [ -f "$data/DATA/NOWLOADING.dat" ] ||
  { fail "no sample Data/ with the logos and the Nowloading image beside the game"; exit 1; }

# The colours the sample data gives the logos (R G B).
logo1="220 40 40"
logo2="40 60 220"

# near R G B EXPECTED: each channel within 24 of the expected one.
near() {
  local r=$1 g=$2 b=$3 er=$4 eg=$5 eb=$6
  [ $((r > er ? r - er : er - r)) -le 24 ] && [ $((g > eg ? g - eg : eg - g)) -le 24 ] &&
    [ $((b > eb ? b - eb : eb - b)) -le 24 ]
}
# centre COLOUR: the centre of the game's screen shows the colour (three
# values).
centre() {
  local r g b
  read -r r g b _ < <(grab 470 262 20 20) || return 1
  # shellcheck disable=SC2086
  near "$r" "$g" "$b" $1
}
# The title's backdrop at the screen's centre (the sample animation's night
# sky just above the sea): blue well above red, green between them.
title_sky() {
  local r g b
  read -r r g b _ < <(grab 470 262 20 20) || return 1
  [ "$b" -ge 90 ] && [ "$b" -gt $((r + 50)) ] && [ "$g" -gt "$r" ] && [ "$b" -gt "$g" ]
}
# The Nowloading sprite's rectangle is lit in its colour (red and green
# well above blue) while the rest of the screen is dark.
nowloading_shown() {
  local r g b rr rg rb
  read -r r g b rr rg rb < <(grab 832 467 106 58) || return 1
  [ "$r" -gt 40 ] && [ "$g" -gt 30 ] && [ "$r" -gt $((b + 20)) ] && [ "$rr" -lt 20 ] && [ "$rg" -lt 20 ] && [ "$rb" -lt 20 ]
}

run_case() {
  local name=$1 program=$2
  local before=$failures
  game=$program
  # The one end-to-end run with anti-aliasing on (a new user's setting): its
  # pictures pass the post effect's passes.
  anti_alias on
  play_script "$name" title.input
  look "first logo" "$name: the first logo" centre "$logo1"
  look "second logo" "$name: the second logo" centre "$logo2"
  look nowloading "$name: the Nowloading sprite while the start-up loads" nowloading_shown
  look title "$name: the title's night sky" title_sky
  script_done || fail "$name: the input script did not end"
  grep -qF "startup: over; the title is requested" "$log" || fail "$name: the start-up did not hand over to the title"
  grep -qF "logos are left out" "$log" && fail "$name: the logos were left out"
  grep -qF "could not be read" "$log" && fail "$name: a start-up file could not be read"
  # The packs, object files, effect bank, sound tables and banks, pictures,
  # database tables, fonts, resident animations, map parts, ship parts and
  # item symbols of the sample data all load.
  grep -E 'startup: (pack|3D object|animation|map parts|ship part|item symbols|no |")|mappack: archive|effect package .* could not be loaded|Data/SOUND/SoundData_|sound: (bank|effect bank)|ship part pack|item symbols "|load: image|its images are left out|database: |left empty|font pack' "$log" &&
    fail "$name: a start-up file of the sample data was left out"
  close_game "$name" "$before"
}

# With the sample data's movies (the game beside its Data/).
run_case movie "$1"

# Without any movie: the game beside a copy of Data/ with the movies removed
# (the game reads the Data/ beside it).
copy=$(mktemp -d "$(dirname "$1")/title.XXXXXX")
trap 'keep_failed_run $?; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp" "$copy"' EXIT
ln "$1" "$copy/game" 2>/dev/null || cp "$1" "$copy/game"
cp -r "$data" "$copy/Data"
find "$copy/Data" -name 'op_movie_*.mp4' -delete
run_case no_movie "$copy/game"

finish
