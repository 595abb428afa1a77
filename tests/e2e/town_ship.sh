#!/usr/bin/env bash
# The ship and town editors as a player reaches them from the base, over the
# sample Data/, in one game played by the input script beside this file
# (town_ship.input: keys at counted frames after waits on the game's events,
# the same on every run): a new game, whose base menu's sortie makes the
# story map reached (the retry choice back to the free walk, whose save
# screen brings the base back), then
# - the keeper opens the ship editor (type 240, task 47; its script gives
#   the sample's body): the loading screen while the ship part models load,
#   then the main menu; the build (the first row, the first slot), the edit
#   menu's part slots, the body slot's part choice, K takes the body: the
#   red slab stands at the screen's middle; the rear slot's part choice
#   refuses the sample's stern (its fit type is not the slot's): a message
#   over the ship, no part put in, the ship as it was once it closes, the
#   choice left; the ship stored (Yes); the
#   build left; the boarding (the second row, the first slot): the deck,
#   K on the deck cell lists the roster, K boards the leader; the crew
#   menu (I) stores the crew (Yes) and its last row leaves the crew
#   screens; the main menu's cancel leaves through event script 60;
# - the keeper opens the map editor (type 250, task 48), whose town row
#   opens a new town as one whole map (task 49): the town menu's whole-map
#   choice lists the reached maps, the large one taken (Yes) lays the 30 x
#   30 map's own ground under the view; left unstored (Yes); then the town
#   row opens a new town of the first kind: a part put down by hand (the
#   part list, K);
#   the arrangement of everything (the last row, Yes) lays parts, the
#   residents and the town NPCs; the first resident is taken from the list
#   (K moves the cursor to it, Tab takes it off) and put down again (K, K;
#   when it stands on the cursor's cell already, the first K opens its
#   placement, where Tab takes it off and K puts it down);
#   the town stored (its row, Yes), the editor left (no question: nothing
#   changed since) and entered again: the record restored is the one
#   stored, with its 21 persons; left again; the town row's setting makes
#   the base use the stored town; the cancel leaves through event script 61;
# - the keeper's "Town" row (type 22, the free walk into the town): the
#   town map is built from the stored town and the first resident stands
#   on the cell it was put down on.
# Checks by the task trace (ZANT_TRACE_TASKS), the script trace
# (ZANT_TRACE_SCRIPTS: the editors' states, counts, popups, the stored and
# restored records' digests, the town map's parts and the residents'
# cells) and the pictures of the script's captures.
set -uo pipefail
game=$1
xclose=$2
capgrab=$3
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SCRIPTS=1
started=$(date +%s)

# The sample's body is a red slab at the screen's middle.
ship_shown() { dominant R 430 222 100 100; }
no_ship() { ! ship_shown; }

# The refusal's message over the ship: its frame's top edge blue across the
# slab's top; closed, the edge gone (dark) and the slab whole under it.
refusal_shown() { dominant B 445 164 70 5; }
refusal_closed() {
  local r g b
  read -r r g b _ < <(grab 445 164 70 5) || return 1
  [ "$r" -le 3 ] && [ "$g" -le 3 ] && [ "$b" -le 3 ] && dominant R 450 175 60 40
}

# The whole-map town's view: the large map's ground (teal, 0 80 96) to the
# lower right, the screen off the map dark.
whole_map_shown() {
  local r g b
  read -r r g b _ < <(grab 800 330 60 40) || return 1
  [ "$r" -le 10 ] && [ "$g" -ge 70 ] && [ "$g" -le 90 ] && [ "$b" -ge 86 ] && [ "$b" -le 106 ] || return 1
  read -r r g b _ < <(grab 100 100 60 40) || return 1
  [ "$r" -le 3 ] && [ "$g" -le 3 ] && [ "$b" -le 3 ]
}

# last_of PREFIX [LINES]: the rest of the last line starting with PREFIX, in
# the log or in the lines given on standard input.
last_of() { grep -- "^$1" | tail -1 | cut -c$((${#1} + 1))-; }
# after LINE|LINE|...: the log holds each LINE whole, in this order (others
# may come between).
after() {
  awk -v want="$*" '
    BEGIN { n = split(want, w, "|"); i = 1 }
    i <= n && $0 == w[i] { ++i }
    END { exit i <= n }' "$log"
}
# upto MARK: the log up to the input script's mark MARK.
upto() { sed "/^input script: mark $1 (pass/q" "$log"; }

# The ship editor: the part models loaded, no ship before the body and the
# body on it after; the ship stored (100), the leader boarded and the crew
# stored (1); event script 60 leaves for the base.
ship_editor() {
  look "ship editor" "the ship editor" not_base
  look "no ship" "no ship before the body" no_ship
  look ship "the body on the ship" ship_shown
  look refused "the stern's refusal over the ship" refusal_shown
  look "refusal closed" "the ship as it was after the refusal" refusal_closed
  # The stern decided on the part choice (its second entry) opens the
  # message and puts nothing in: no return to the slot list before it
  # closes.
  awk '/^shipedit: 17$/ { n++ } n == 2 { print } n == 2 && /^shipedit popups: 0$/ { exit }' "$log" >"$tmp/refusal"
  grep -qx "shipedit popups: 1" "$tmp/refusal" && ! grep -qx "shipedit: 16" "$tmp/refusal" && grep -qx "shipedit popups: 0" "$tmp/refusal" ||
    fail "the stern was not refused by a message alone: $(tr '\n' ' ' <"$tmp/refusal")"
  look "ship editor left" "the base after the ship editor" base_shown
  [ "$(last_of "shipedit models: " <"$log")" = 1 ] ||
    fail "the ship part models loaded: $(last_of "shipedit models: " <"$log"), not the sample's body"
  [ "$(last_of "shipedit stored ship: " <"$log")" = 100 ] || fail "the ship stored: $(last_of "shipedit stored ship: " <"$log"), not 100"
  [ "$(last_of "shipedit stored crew: " <"$log")" = 1 ] || fail "the crew stored: $(last_of "shipedit stored crew: " <"$log"), not 1"
  after "shipedit deck: 1|shipedit: 14|shipedit stored crew: 1|shipedit popups: 0|script: 60|task: 7" ||
    fail "the ship editor was not left through event script 60 after the crew was stored"
}

# The town editor from the map editor: a part put down by hand, the
# arrangement standing its 21 persons, the first resident taken off and put
# down again, the town stored and left; entered again, the record restored
# is the one stored with its parts and persons; the town setting made,
# event script 61 leaves; the free walk into the town builds the stored town
# with the resident on its cell.
town() {
  local parts persons resident stored again
  look "whole map" "the whole-map town's own ground" whole_map_shown
  look "map editor left" "the base after the map editor" base_shown
  after "task: 49|townedit: 27|townedit: 3|townedit: 25|townedit: 26|task: 48" ||
    fail "the whole-map town did not take its map and leave unstored"
  script_done || fail "the input script did not end"
  parts=$(awk '/^townedit: 18$/ { on = 1 } on && /^townedit persons: / { print p; exit } on && /^townedit parts: / { p = $3 }' "$log")
  persons=$(awk '/^townedit: 18$/ { on = 1 } on && /^townedit persons: / { print $3; exit }' "$log")
  [ "$persons" = 21 ] || fail "the arrangement stood $persons persons, not the 21 available"
  after "townedit parts: 1|townedit: 18|townedit persons: 21|townedit persons: $((persons - 1))|townedit persons: $persons" ||
    fail "the first resident was not taken off and put down again"
  resident=$(last_of "townedit person: " <"$log")
  stored=$(last_of "town stored: " <"$log")
  [ -n "$stored" ] || fail "the town was not stored"
  again=$(upto "town again" | sed -n "/^town stored: /,\$p")
  [ "$(last_of "town restored: " <<<"$again")" = "$stored" ] ||
    fail "the town restored from $(last_of "town restored: " <<<"$again"), stored $stored"
  [ "$(last_of "townedit persons: " <<<"$again")" = "$persons" ] && [ "$(last_of "townedit parts: " <<<"$again")" = "$parts" ] ||
    fail "the stored town came back with $(last_of "townedit parts: " <<<"$again") parts and $(last_of "townedit persons: " <<<"$again") persons, not $parts and $persons"
  after "mapedit menu: 42|mapedit menu: 0|script: 61|task: 7" || fail "the map editor was not left through event script 61"
  [ "$(count_of "town resident: $resident")" -ge 1 ] || fail "the resident did not stand on its cell ($resident)"
  [ "$(sed -n '/^script: 5022$/,$p' "$log" | last_of "town map parts: ")" = "$parts" ] ||
    fail "the town map stood $(sed -n '/^script: 5022$/,$p' "$log" | last_of "town map parts: ") parts, not the $parts stored"
}

before=$failures
anti_alias off
play_script town_ship town_ship.input
look base "the base" base_shown
ship_editor
town
close_game town_ship "$before"
echo "run time: $(($(date +%s) - started)) s"
finish
