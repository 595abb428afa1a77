#!/usr/bin/env bash
# The editors as a player reaches them from the base, over the sample Data/:
# a new game, the facility keeper's talk opens the map editor (type 250, task
# 48). There: the main menu's Edit and its first row open the map slots,
# the empty first slot asks terrain and layout (the secondary menu, twice K)
# and opens the editing field; I opens the edit menu, its part row the part
# category list, K the placement screen, K sets the sample's part down under
# the cursor (the part count goes up); the place menu's characters list puts
# the leader onto the part; the settings' light screen raises a light value
# (D); the store row stores the map into the slot (Yes); the menu's last row
# leaves the field for the main menu, whose cancel starts event script 61
# and the base comes back. (The town and ship editors are played by
# town_ship.sh.)
# Checks by the task trace (ZANT_TRACE_TASKS) and the script trace
# (ZANT_TRACE_SCRIPTS: the editors' states, menu levels, part and character
# counts and light values); waits count the game loop's passes, never
# seconds.
set -uo pipefail
game=$1
xkeys=$2
xclose=$3
xgrab=$4
source "$(dirname "$0")/common.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SCRIPTS=1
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

# The map editor: a part and a character put down on a new map in slot 1,
# a light value raised, the map stored.
map_editor() {
  visit "map editor" 250 1 2 48 || return 1
  wait_count "mapedit menu: 0" 1 30 || { fail "the map editor's main menu did not show"; return 1; }
  check "the map editor" not_base
  step "Edit" k "mapedit menu: 1" &&
    step "the map slots" k "mapedit: 35" &&
    step "an empty slot" k "mapedit menu: 11" &&
    step "the terrain" k "mapedit menu: 21" &&
    step "the layout" k "mapedit: 1" || return 1
  wait_passes 1
  # The edit menu (I), its part row (the second), the category list, the
  # placement screen; K puts the part down.
  step "the edit menu" i "mapedit: 13" || return 1
  keys s
  step "the part category list" k "mapedit: 46" &&
    step "the placement screen" k "mapedit: 47" &&
    step "the part put down" k "mapedit parts: 1" || return 1
  step "back to the category list" l "mapedit: 46" &&
    step "back to the edit menu" l "mapedit: 13" || return 1
  # The place menu (the first row), its characters list, K on the leader,
  # K on the cursor's cell (on the part).
  keys w
  step "the place menu" k "mapedit: 2" &&
    step "the characters list" k "mapedit: 4" &&
    step "the character placement" k "mapedit: 5" &&
    step "the leader put down" k "mapedit characters: 1" || return 1
  step "back from the characters list" l "mapedit: 13" || return 1
  # The settings (seventh row), the light screen (second), D raises the
  # first light value a step.
  keys s s s s s s
  step "the settings" k "mapedit: 14" || return 1
  keys s
  step "the light screen" k "mapedit: 17" || return 1
  press d
  wait_passes 1
  grep -q "^mapedit light: " "$log" || fail "the light screen did not change a light value"
  step "back to the settings" l "mapedit: 14" &&
    step "back to the edit menu" l "mapedit: 13" || return 1
  # The store row (ninth), Yes (W, K): the edit menu again.
  keys s s
  step "the store question" k "mapedit: 24" || return 1
  keys w
  local popups
  popups=$(count_of "mapedit popups: 0")
  step "the map stored" k "mapedit: 13" || return 1
  # Its message closes before the menu takes input again.
  wait_count "mapedit popups: 0" $((popups + 1)) 120 || { fail "the stored message did not close"; return 1; }
  # The last row leaves the field for the main menu (nothing unsaved: no
  # question).
  keys s
  local menus
  menus=$(count_of "mapedit: 0")
  step "the field left" k "mapedit: 31" || return 1
  wait_count "mapedit: 0" $((menus + 1)) 60 || { fail "the main menu did not come back"; return 1; }
  wait_passes 1
  # The main menu comes back on the level it was left at (Edit): L steps up.
  [ "$(menu_level)" = 0 ] || step "the main menu's top" l "mapedit menu: 0" || return 1
  # The main menu's cancel: event script 61 and the base.
  local scripts
  scripts=$(count_of "script: 61")
  leave "the map editor"
  [ "$(count_of "script: 61")" -gt "$scripts" ] || fail "the map editor was not left through event script 61"
}

before=$failures
if start editors; then
  new_game editors && map_editor
fi
close_game editors "$before"
echo "run time: $(($(date +%s) - started)) s"
finish
