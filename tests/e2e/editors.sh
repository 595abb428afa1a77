#!/usr/bin/env bash
# The map editor as a player reaches it from the base, over the sample
# Data/, played by the input script beside this file (editors.input: keys at
# counted frames after waits on the game's events, the same on every run):
# a new game; the base menu's sortie enters the story map (which makes
# it reached) and going back from its retry choice leads through the free
# walk and the save screen to the base again. The facility keeper's talk
# opens the map editor (type 250, task 48), whose main menu shows its rows,
# its frame and cursor. Its shop's objects list the sample's object, and
# buying it takes its price from the edit points (the points box loses a
# digit). The main menu's Edit and its first row open the map slots, the
# empty first slot asks terrain and layout (the secondary menu, twice K) and
# opens the editing field; I opens the edit menu, its part row the part
# category list, K the placement screen, K sets the sample's part down under
# the cursor (the part count goes up, its footprint shows under the cursor);
# the place menu's characters list puts the leader onto the part (its status
# icon shows above it), its panel row paints a panel on the part's cell (the
# panel shows on the part's top); the settings' first row opens the
# music picker with the sample's track (its list frame, cursor and
# backdrop), its gradient screen turns the backdrop's corner 0 red, its light
# screen raises a light value (D); the store row stores the map into the
# slot (Yes); the menu's last row leaves the field through the leave
# sequence for the main menu's Edit, whose map slots reopen the stored map
# with its backdrop and lights as they were shown; a light raised again is
# left unstored (the leave question's Yes). Its second row plays the
# stored map in a test battle (task 6): at its first turn the battle menu's
# give-up row (Yes) brings the map editor back. The empty second slot takes
# a game map as terrain: the edit menu's map choice lists the story map's
# area and map, Yes loads it and its ground shows; leaving asks (Yes). The
# main menu's cancel starts event script 61 and the base comes back, no map
# file of the editor's own numbers asked for on the way. The
# keeper's save screen writes slot 1; after the game closes, the map stored
# in the editor's first slot is read from that save and compared, byte for
# byte, with the fixture writer's record of the map edited here
# (stored_map_check). (The town and ship editors are played by
# town_ship.sh.)
# Checks by the task trace (ZANT_TRACE_TASKS), the battle's phases
# (ZANT_TRACE_BATTLE), the script trace (ZANT_TRACE_SCRIPTS: the editor's
# states, menu levels, part, character and panel counts, the current map,
# edit points and light values) and the pictures of the script's captures.
set -uo pipefail
game=$1
xclose=$2
capgrab=$3
stored_map_check=$4
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SCRIPTS=1 ZANT_TRACE_BATTLE=1
started=$(date +%s)

# The story map's map number.
story_map=101

# The sample's glyphs are warm stripes on the editors' dark screens (text_at,
# base_keeper.sh); dark_at X Y W H: a dark rectangle beside them.
dark_at() {
  local r g b
  read -r r g b _ < <(grab "$@") || return 1
  [ "$r" -le 3 ] && [ "$g" -le 3 ] && [ "$b" -le 3 ]
}
# The sample's window frames are edged in blue (0, 64, 224) around an open
# middle, the list cursor's arrow is cyan (0, 224, 224) and the number font
# green (0, 224, 0).
edge_at() { dominant B "$@"; }
arrow_at() {
  local r g b
  read -r r g b _ < <(grab "$@") || return 1
  [ "$r" -le 40 ] && [ "$g" -ge 150 ] && [ "$b" -ge 150 ]
}
digit_at() {
  local r g b
  read -r r g b _ < <(grab "$@") || return 1
  [ "$r" -le 40 ] && [ "$g" -ge 150 ] && [ "$b" -le 40 ]
}
# The map editor's main menu: its five rows' texts at x 710, y 286 + 28 n
# (English), the screen's left dark.
main_menu_shown() { text_at 710 286 70 130 && dark_at 0 150 400 200; }
# Its frame (700, 280, 212 x 152): the top and right edges; the cursor's
# arrow left of the first row (drawn from x 687, bobbing by at most 6).
main_menu_frame_shown() { edge_at 720 281 150 4 && edge_at 903 300 8 100 && arrow_at 692 290 4 8; }
# The edit points box (724, 432) ends its number at x 900: its digits step
# 12 pixels leftwards from x 886, the plus sign before them. "+1000" shows
# a fifth glyph from x 838, "+900" none there (the box's light middle) but
# its plus sign at 850.
points_shown() { digit_at 840 455 8 10 && digit_at 854 455 8 10; }
points_lowered() { parchment 840 455 8 10 && digit_at 854 455 8 10; }
# The placed part's footprint, grey over the dark field (a quarter of the
# vertices' grey: their alpha is half, the overlay's as well), on the
# ground under the cursor. The camera follows the cursor up onto the part's
# top (12.5 units above the ground) over some passes; then the cursor's cell on the
# ground shows about 75 pixels below the screen's centre, inside the
# footprint (two cells each way, reaching to the cursor's lower right).
footprint_shown() {
  local r g b
  read -r r g b _ < <(grab 470 335 20 20) || return 1
  [ "$r" -ge 40 ] && [ "$g" -ge 40 ] && [ "$b" -ge 40 ] && [ $((b - r)) -le 12 ] && [ $((r - b)) -le 12 ]
}
# The field's camera looks down on the cursor's cell from 30 degrees: the
# leader put down there shows its status icon (the sample's magenta square,
# 18 units above it) above the screen's centre, and a panel painted on the
# cell lies on the part's top, a dark blue diamond around (480, 266) over
# the dark field (its alpha pulses, so only its hue is checked), above the
# part's footprint on the ground; the leader's shadow covers its middle, so
# its left and right corners are read.
icon_shown() {
  local r g b
  read -r r g b _ < <(grab 477 152 5 5) || return 1
  [ "$r" -ge 150 ] && [ "$b" -ge 150 ] && [ "$g" -le 60 ]
}
panel_shown() {
  local r g b x
  for x in 428 520; do
    read -r r g b _ < <(grab $x 264 12 6) || return 1
    [ "$b" -ge 15 ] && [ "$b" -ge $((r + 10)) ] && [ "$b" -ge $((g + 10)) ] || return 1
  done
}
# The music picker: the listed track's title on the list's first row (x 638,
# y 113) and the current track's line in its box at the left; below the
# list's one row, dark.
picker_shown() { text_at 640 113 100 20 && text_at 58 113 100 20 && dark_at 640 160 250 60; }
# Its list frame (599, 107, 313 x 40): the top edge; the arrow left of the
# first row (drawn from x 586); the backdrop left of the windows dark.
picker_frame_shown() { edge_at 650 108 200 4 && arrow_at 591 117 4 8 && dark_at 8 200 32 200; }
# The new map's backdrop with corner 0's red raised: the gradient's top
# left corner red (245 as drawn), its other three corners dark; and the
# ground lit by the new map's lights, a plain grey. A map reopened from its
# slot shows the same (a backdrop lost in the store comes back near white).
red_corner() {
  local r g b
  read -r r g b _ < <(grab 0 0 40 20) || return 1
  [ "$r" -ge 200 ] && [ "$g" -le 10 ] && [ "$b" -le 10 ]
}
backdrop_shown() { red_corner && dark_at 920 0 40 20 && dark_at 0 524 40 20 && dark_at 920 524 40 20; }
# lit_ground: the ground's grey (64 at the sample's lights), its reading
# kept in $lit_grey for the marks' comparison.
lit_grey=
lit_ground() {
  local r g b
  read -r r g b _ < <(grab 520 335 40 20) || return 1
  lit_grey=$r
  [ "$r" -ge 60 ] && [ "$r" -le 68 ] && [ "$g" -eq "$r" ] && [ "$b" -eq "$r" ]
}

# The story map's ground as the map editor's terrain, seen from above: the
# map's corner at the cursor, low in the middle of the screen; its green
# (the drawn cells' dark green, lines between them) to the lower right, dark
# to the left (off the map).
ground_shown() {
  local r g b
  read -r r g b _ < <(grab 720 340 50 30) || return 1
  [ "$g" -ge $((r + 30)) ] && [ "$g" -ge $((b + 30)) ] && dark_at 100 200 100 100
}
# The shop's objects: the sample's object named on the list's first row.
shop_list_shown() { text_at 58 135 150 20 && dark_at 58 200 400 100; }
# The battle's first turn on the stored map: its start information in the
# lower right, under the map's own backdrop (corner 0 red, the upper right
# dark).
first_turn_shown() { text_at 615 415 75 80 && dark_at 615 150 300 150 && red_corner; }

# after LINE|LINE|...: from the first line LINE on, the log holds each LINE
# whole, in this order (others may come between).
after() {
  awk -v want="$*" '
    BEGIN { n = split(want, w, "|"); i = 1 }
    i <= n && $0 == w[i] { ++i }
    END { exit i <= n }' "$log"
}
# between FROM TO: the log's lines from the first FROM to the next TO.
between() { awk -v from="$1" -v to="$2" '$0 == from { on = 1 } on { print } on && $0 == to { exit }' "$log"; }

before=$failures
anti_alias off
play_script editors editors.input
look base "the base" base_shown
# The sortie: the story map entered, its retry choice back to the free
# walk, whose save screen's closing talk opens the base.
look "story map left" "the base after the story map" base_shown
after "task: 10|battle: phase 0|battle: phase 99|task: 14|task: 23|task: 7" ||
  fail "the sortie did not enter the story map and go back through the free walk to the base"
# The map editor's main menu; its shop sells the sample's object.
look "editor menu" "the map editor's main menu, its frame and cursor" \
  eval 'not_base && main_menu_shown && main_menu_frame_shown'
look "shop objects" "the shop's objects and the edit points box" eval 'shop_list_shown && points_shown'
look "points lowered" "the edit points box lowered" points_lowered
# A part, the leader and a panel on the first slot's new map.
look footprint "the part's footprint under the cursor" footprint_shown
look leader "the leader's status icon, its cell dark before its panel" eval 'icon_shown && dark_at 470 260 20 12'
look panel "the panel on the leader's cell and the leader's status icon" eval 'panel_shown && icon_shown'
look picker "the music picker, its frame, cursor and backdrop" eval 'picker_shown && picker_frame_shown'
# The stored map reopened from its slot shows its backdrop and lights as
# they were before the store; the light screen over the field keeps the
# ground so lit.
look "before storing" "the new map's backdrop and lit ground" eval 'backdrop_shown && lit_ground'
stored_grey=$lit_grey
look reopened "the reopened map's backdrop and lit ground" eval 'backdrop_shown && lit_ground'
[ -n "$stored_grey" ] && [ -n "$lit_grey" ] && [ $((lit_grey - stored_grey)) -le 4 ] && [ $((stored_grey - lit_grey)) -le 4 ] ||
  fail "the reopened map's ground (${lit_grey:-none}) is not lit as stored (${stored_grey:-none})"
look "lights stepped" "the ground under the light screen" lit_ground
look "test battle" "the test battle's first turn" first_turn_shown
look "editor again" "the editor's main menu after the test battle" main_menu_shown
look ground "the story map's ground" ground_shown
look "editor left" "the base after the map editor" base_shown
# Leaving the editor loads no map file of its own slots' numbers.
grep -qF 'map50002.lzs' "$log" && fail "leaving the map editor asked for map50002.lzs"
look "save left" "the base after the save screen" base_shown
script_done || fail "the input script did not end"
grep -q "^mapedit light: " "$log" || fail "the light screen did not change a light value"
after "mapedit: 24|mapedit: 13|mapedit popups: 0|mapedit: 31|mapedit: 0" ||
  fail "the map was not stored, or its message did not close before the field was left"
# The main menu comes back on the level it was left at: Edit.
[ "$(between "mapedit: 31" "mapedit: 42" | grep "^mapedit menu: " | tail -1)" = "mapedit menu: 1" ] ||
  fail "the main menu came back on another level than Edit's"
after "mapedit: 42|task: 6|battle: phase 0|battle: phase 99|task: 48|mapedit menu: 0" ||
  fail "the test battle did not open on the stored map and give the editor back"
after "mapedit: 41|mapedit map: $story_map|mapedit: 30|mapedit: 31" || fail "the story map was not taken as terrain"
after "mapedit menu: 0|script: 61|task: 7" || fail "the map editor was not left through event script 61"
saved_file Save_001.sav || fail "slot 1 was not written"
close_game editors "$before"
if saved_file Save_001.sav; then
  "$stored_map_check" 1 0 || fail "the stored map's bytes differ from the fixture writer's"
fi
echo "run time: $(($(date +%s) - started)) s"
finish
