#!/usr/bin/env bash
# The map editor as a player reaches it from the base, over the sample
# Data/: a new game; the base menu's sortie enters the story map (which makes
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
# backdrop), its light screen raises a light value (D); the store row stores
# the map into the slot (Yes); the menu's last row leaves the field through
# the leave sequence for the main menu's Edit. Its second row plays the
# stored map in a test battle (task 6): at its first turn the battle menu's
# give-up row (Yes) brings the map editor back. The empty second slot takes
# a game map as terrain: the edit menu's map choice lists the story map's
# area and map, Yes loads it and its ground shows; leaving asks (Yes). The
# main menu's cancel starts event script 61 and the base comes back. The
# keeper's save screen writes slot 1; after the game closes, the map stored
# in the editor's first slot is read from that save and compared, byte for
# byte, with the fixture writer's record of the map edited here
# (stored_map_check). (The town and ship editors are played by
# town_ship.sh.)
# Checks by the task trace (ZANT_TRACE_TASKS), the battle's phases
# (ZANT_TRACE_BATTLE), the script trace (ZANT_TRACE_SCRIPTS: the editor's
# states, menu levels, part, character and panel counts, the current map,
# edit points and light values) and pixels read back; waits count the game
# loop's passes, never seconds.
set -uo pipefail
game=$1
xkeys=$2
xclose=$3
xgrab=$4
stored_map_check=$5
xshot=${6:-}
source "$(dirname "$0")/common.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SCRIPTS=1 ZANT_TRACE_BATTLE=1
started=$(date +%s)

source "$(dirname "$0")/base_keeper.sh"

# step WHAT KEY TEXT: presses KEY until TEXT shows once more in the log.
step() {
  local what=$1 key=$2 text=$3
  press_until "$key" "$text" $(($(count_of "$text") + 1)) || { fail "$what: \"$text\" did not show"; return 1; }
}

# The map editor's main menu level the trace names last.
menu_level() { grep "^mapedit menu: " "$log" | tail -1 | cut -d' ' -f3; }

# keys KEY...: each key pressed in turn, a pass apart (cursor moves that
# show in no trace).
keys() {
  press_keys "$@"
  wait_passes 1
}

# The sample's glyphs are warm stripes on the editors' dark screens: text
# in the rectangle X Y W H (red above blue) and a dark one beside it.
text_at() {
  local r b
  read -r r _ b _ < <(grab "$@") || return 1
  [ "$r" -ge 4 ] && [ "$r" -gt "$b" ]
}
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
# arrow_row X Y ROWS: the row (0 up) whose cursor arrow shows at (X, Y +
# 28 row), or -1. X, Y: a spot the arrow covers whatever its bob (17
# pixels left of and 4 below the point it is drawn at).
arrow_row() {
  local r
  for r in $(seq 0 $(($3 - 1))); do
    arrow_at "$1" $(($2 + 28 * r)) 4 8 && { echo "$r"; return 0; }
  done
  echo -1
}
# to_row WHAT KEY X Y ROWS ROW: KEY pressed, a pass apart, until the arrow
# shows on ROW (a press lost under load is pressed again).
to_row() {
  local what=$1 key=$2 x=$3 y=$4 rows=$5 row=$6
  for _ in $(seq 0 "$rows"); do
    [ "$(arrow_row "$x" "$y" "$rows")" = "$row" ] && return 0
    keys "$key"
  done
  [ "$(arrow_row "$x" "$y" "$rows")" = "$row" ] || { fail "$what: the cursor did not reach row $row"; return 1; }
}
# The rows of the main menu (from x 710, y 286), of the edit, place and
# settings menus (x 58, y 65), the shop menu (x 638, y 314) and the slots
# (x 662, y 342), English.
main_row() { to_row "the main menu" "$1" 693 290 5 "$2"; }
edit_row() { to_row "the edit menu" "$1" 41 69 10 "$2"; }
shop_row() { to_row "the shop menu" "$1" 621 318 4 "$2"; }
slot_row() { to_row "the map slots" "$1" 645 346 3 "$2"; }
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
# part's footprint on the ground.
icon_shown() {
  local r g b
  read -r r g b _ < <(grab 477 152 5 5) || return 1
  [ "$r" -ge 150 ] && [ "$b" -ge 150 ] && [ "$g" -le 60 ]
}
panel_shown() {
  local r g b
  read -r r g b _ < <(grab 470 260 20 12) || return 1
  [ "$b" -ge 15 ] && [ "$b" -ge $((r + 10)) ] && [ "$b" -ge $((g + 10)) ]
}
# The music picker: the listed track's title on the list's first row (x 638,
# y 113) and the current track's line in its box at the left; below the
# list's one row, dark.
picker_shown() { text_at 640 113 100 20 && text_at 58 113 100 20 && dark_at 640 160 250 60; }
# Its list frame (599, 107, 313 x 40): the top edge; the arrow left of the
# first row (drawn from x 586); the backdrop left of the windows dark.
picker_frame_shown() { edge_at 650 108 200 4 && arrow_at 591 117 4 8 && dark_at 8 200 32 200; }
# The story map's ground as the map editor's terrain, seen from above: the
# map's corner at the cursor, low in the middle of the screen; its green to
# the lower right, dark to the left (off the map).
ground_shown() { dominant G 720 340 50 30 && dark_at 100 200 100 100; }
# The shop's objects: the sample's object named on the list's first row.
shop_list_shown() { text_at 58 135 150 20 && dark_at 58 200 400 100; }
# The battle's first turn: its start information in the lower right.
first_turn_shown() { text_at 615 415 75 80 && dark_at 0 150 300 150; }

# The map editor: its shop sells an object, then a part, a character and a
# panel are put down on a new map in slot 1, the music picker opens, a light
# value is raised, the map stored and played in a test battle, given up
# for the editor again; then a game map is taken as terrain.
map_editor() {
  visit "map editor" 250 1 3 48 || return 1
  wait_count "mapedit menu: 0" 1 30 || { fail "the map editor's main menu did not show"; return 1; }
  check "the map editor" not_base
  check "the map editor's main menu" main_menu_shown
  check "the main menu's frame and cursor" main_menu_frame_shown
  map_shop || return 1
  step "Edit" k "mapedit menu: 1" &&
    step "the map slots" k "mapedit: 35" &&
    step "an empty slot" k "mapedit menu: 11" &&
    step "the terrain" k "mapedit menu: 21" &&
    step "the layout" k "mapedit: 1" || return 1
  wait_passes 1
  # The edit menu (I), its part row (the second), the category list, the
  # placement screen; K puts the part down.
  step "the edit menu" i "mapedit: 13" || return 1
  edit_row s 1 || return 1
  step "the part category list" k "mapedit: 46" &&
    step "the placement screen" k "mapedit: 47" &&
    step "the part put down" k "mapedit parts: 1" || return 1
  check_within "the part's footprint under the cursor" 120 footprint_shown
  step "back to the category list" l "mapedit: 46" &&
    step "back to the edit menu" l "mapedit: 13" || return 1
  # The place menu (the first row), its characters list, K on the leader,
  # K on the cursor's cell (on the part).
  edit_row w 0 || return 1
  step "the place menu" k "mapedit: 2" &&
    step "the characters list" k "mapedit: 4" &&
    step "the character placement" k "mapedit: 5" &&
    step "the leader put down" k "mapedit characters: 1" || return 1
  wait_passes 1
  check "the leader's status icon" icon_shown
  dark_at 470 260 20 12 || fail "the leader's cell is not dark before its panel"
  step "back from the characters list" l "mapedit: 13" || return 1
  # The place menu's panel row (the fourth), its first colour, K paints
  # the cursor's cell.
  step "the place menu" k "mapedit: 2" || return 1
  edit_row s 3 || return 1
  step "the panel colours" k "mapedit: 7" &&
    step "the panel painting" k "mapedit: 8" || return 1
  # The press that opens the painting may still be held there: it paints.
  wait_passes 1
  [ "$(count_of "mapedit panels: 1")" -ge 1 ] || step "a panel painted" k "mapedit panels: 1" || return 1
  wait_passes 1
  check "the panel on the leader's cell" panel_shown
  check "the leader's status icon while painting" icon_shown
  step "back to the panel colours" l "mapedit: 7" &&
    step "back to the place menu" l "mapedit: 2" &&
    step "back to the edit menu" l "mapedit: 13" || return 1
  # The settings (seventh row): its first row opens the music picker,
  # cancel closes it; the light screen (second), D raises the first light
  # value a step.
  edit_row s 6 || return 1
  step "the settings" k "mapedit: 14" || return 1
  step "the music picker" k "mapedit: 16" || return 1
  wait_passes 1
  check "the music picker" picker_shown
  check "the music picker's frame, cursor and backdrop" picker_frame_shown
  step "back from the picker" l "mapedit: 14" || return 1
  edit_row s 1 || return 1
  step "the light screen" k "mapedit: 17" || return 1
  press d
  wait_passes 1
  grep -q "^mapedit light: " "$log" || fail "the light screen did not change a light value"
  step "back to the settings" l "mapedit: 14" &&
    step "back to the edit menu" l "mapedit: 13" || return 1
  # The store row (ninth), Yes (W, K): the edit menu again.
  edit_row s 8 || return 1
  step "the store question" k "mapedit: 24" || return 1
  keys w
  local popups
  popups=$(count_of "mapedit popups: 0")
  step "the map stored" k "mapedit: 13" || return 1
  # Its message closes before the menu takes input again.
  wait_count "mapedit popups: 0" $((popups + 1)) 120 || { fail "the stored message did not close"; return 1; }
  # The last row leaves the field for the main menu (nothing unsaved: no
  # question).
  edit_row s 9 || return 1
  local menus
  menus=$(count_of "mapedit: 0")
  step "the field left" k "mapedit: 31" || return 1
  wait_count "mapedit: 0" $((menus + 1)) 60 || { fail "the main menu did not come back"; return 1; }
  wait_passes 1
  # The main menu comes back on the level it was left at: Edit.
  [ "$(menu_level)" = 1 ] || fail "the main menu came back on level $(menu_level), not Edit's"
  test_battle || return 1
  map_choice || return 1
  # The main menu's cancel: event script 61 and the base.
  local scripts
  scripts=$(count_of "script: 61")
  leave "the map editor"
  [ "$(count_of "script: 61")" -gt "$scripts" ] || fail "the map editor was not left through event script 61"
}

# The shop from the main menu (its third row): the objects' list (the
# shop menu's third row), K asks, K buys the sample's object: the points
# go down by its price; back to the main menu's first row.
map_shop() {
  main_row s 2 || return 1
  step "the shop" k "mapedit: 36" || return 1
  shop_row s 2 || return 1
  step "the objects" k "mapedit: 39" || return 1
  wait_passes 1
  check "the shop's objects" shop_list_shown
  check "the edit points box" points_shown
  press k
  wait_passes 1
  step "the purchase" k "mapedit points: 900" || return 1
  wait_passes 1
  check "the edit points box lowered" points_lowered
  step "back to the shop menu" l "mapedit: 36" &&
    step "back to the main menu" l "mapedit: 0" || return 1
  main_row w 0
}

# The test battle from the main menu's Edit (its second row) on slot 1:
# the battle (task 6) opens on the stored map; its menu's give-up row
# (the sixth), yes (W, K): the editor comes back on its top menu.
test_battle() {
  local entered back
  entered=$(count_of "task: 6")
  back=$(count_of "task: 48")
  main_row s 1 || return 1
  step "the test battle's slots" k "mapedit: 42" || return 1
  press_until k "task: 6" $((entered + 1)) || { fail "the test battle did not open the battle"; return 1; }
  wait_count "battle: phase 0" $(($(count_of "battle: phase 0") + 1)) 120 || { fail "the test battle's field did not show"; return 1; }
  wait_passes 2
  check "the test battle's first turn" first_turn_shown
  step "the battle menu" i "battle: phase 100" || return 1
  keys s s s s s
  step "the give-up question" k "battle: phase 99" || return 1
  keys w
  local menus
  menus=$(count_of "mapedit menu: 0")
  press_until k "task: 48" $((back + 1)) || { fail "giving up did not bring the editor back"; return 1; }
  wait_count "mapedit menu: 0" $((menus + 1)) 60 || { fail "the editor's main menu did not come back"; return 1; }
  wait_passes 1
  check "the editor's main menu after the test battle" main_menu_shown
}

# A game map as terrain, from the main menu's top level: Edit, the map
# slots, the empty second slot, the secondary menu's game map row and its
# layout open the editing field; the edit menu's second row on a game map
# opens the map choice, whose area list holds the story map's area once the
# map was reached; K takes the area, K the map, Yes (W, K) loads it. Its
# ground shows under the cursor. The menu's last row asks (the map
# changed), Yes (W, K) leaves for the main menu's Edit; cancel goes up to
# the top level.
map_choice() {
  main_row w 0 || return 1
  step "Edit" k "mapedit menu: 1" || return 1
  main_row w 0 || return 1
  step "the map slots" k "mapedit: 35" || return 1
  slot_row s 1 || return 1
  step "an empty slot" k "mapedit menu: 11" || return 1
  keys s
  step "a game map as terrain" k "mapedit menu: 21" &&
    step "its layout" k "mapedit: 1" || return 1
  wait_passes 1
  step "the edit menu" i "mapedit: 13" || return 1
  edit_row s 1 || return 1
  step "the map choice" k "mapedit: 41" || return 1
  wait_passes 1
  press k
  wait_passes 1
  press k
  wait_passes 1
  keys w
  # The load ends on the editing field (state 1) with the map current.
  step "the map loaded" k "mapedit map: $story_map" || return 1
  wait_passes 2
  check "the story map's ground" ground_shown
  step "the edit menu" i "mapedit: 13" || return 1
  edit_row w 9 || return 1
  step "the leave question" k "mapedit: 30" || return 1
  keys w
  local menus
  menus=$(count_of "mapedit: 0")
  step "the field left" k "mapedit: 31" || return 1
  wait_count "mapedit: 0" $((menus + 1)) 60 || { fail "the main menu did not come back"; return 1; }
  wait_passes 1
  step "the top menu" l "mapedit menu: 0" || return 1
}

# The sortie (the base menu's last entry, I then W): the dungeon list's
# one area and map enter the story map, which makes it reached; at the
# battle's first turn its menu's sixth row offers the retry choice, whose
# second row goes back (script 14) to the free walk; its field menu's last
# row, the system entries' Save (K, K) opens the save screen, whose closing
# talk (L) opens the base.
story_map=101
sortie() {
  local bases
  press i
  wait_passes 1
  press w
  step "the dungeon list" k "task: 10" || return 1
  wait_passes 1
  press k
  wait_passes 1
  step "the story map" k "battle: phase 0" || return 1
  wait_passes 2
  step "the battle menu" i "battle: phase 100" || return 1
  keys s s s s s
  step "the retry choice" k "battle: phase 99" || return 1
  keys s
  press_until k "task: 14" $(($(count_of "task: 14") + 1)) || { fail "going back from the story map did not open the free walk"; return 1; }
  # The autosave may show its notice first (a pass of 60 frames or more).
  wait_passes 3
  press i
  wait_passes 1
  press w
  wait_passes 1
  press k
  wait_passes 1
  press_until k "task: 23" $(($(count_of "task: 23") + 1)) || { fail "the free walk's field menu did not open the save screen"; return 1; }
  wait_passes 1
  bases=$(count_of "task: 7")
  press_until l "task: 7" $((bases + 1)) || { fail "the save screen's closing talk did not open the base"; return 1; }
  at_base "the story map left" $((bases + 1))
}

# The save screen from the keeper (type 110): K on slot 1 and K on the
# box's Yes write it, L leaves through its closing talk. The map stored in
# the editor's first slot is compared, in the save the game wrote, with the
# fixture writer's record of the map edited above (stored_map_check).
saved_map() {
  visit save 110 0 1 23 || return 1
  press k
  wait_passes 1
  press k
  for _ in 1 2 3; do saved_file Save_001.sav && break; wait_passes 1; done
  saved_file Save_001.sav || { fail "slot 1 was not written"; return 1; }
  leave save
}

before=$failures
if start editors; then
  new_game editors && sortie && map_editor && saved_map
fi
close_game editors "$before"
if saved_file Save_001.sav; then
  "$stored_map_check" 1 0 || fail "the stored map's bytes differ from the fixture writer's"
fi
echo "run time: $(($(date +%s) - started)) s"
finish
