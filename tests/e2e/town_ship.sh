#!/usr/bin/env bash
# The ship and town editors as a player reaches them from the base, over the
# sample Data/, in one game: a new game, then
# - the keeper opens the ship editor (type 240, task 47; its script gives
#   the sample's body): the loading screen while the ship part models load,
#   then the main menu; the build (the first row, the first slot), the edit
#   menu's part slots, the body slot's part choice, K takes the body: the
#   red slab stands at the screen's middle; the ship stored (Yes); the
#   build left; the boarding (the second row, the first slot): the deck,
#   K on the deck cell lists the roster, K boards the leader; the crew
#   menu (I) stores the crew (Yes) and its last row leaves the crew
#   screens; the main menu's cancel leaves through event script 60;
# - the keeper opens the map editor (type 250, task 48), whose town row
#   opens a new town (task 49): a part put down by hand (the part list, K);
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
# cells) and pixels read back; waits count the game loop's passes, never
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

# count_from PREFIX: how many lines of the log start with PREFIX; last_of
# PREFIX: the rest of the last such line.
count_from() { grep -c -- "^$1" "$log"; }
last_of() { grep -- "^$1" "$log" | tail -1 | cut -c$((${#1} + 1))-; }

# step_to WHAT KEY PREFIX: presses KEY, a pass apart, until a line starting
# with PREFIX shows once more (at most three presses).
step_to() {
  local what=$1 key=$2 prefix=$3 n
  n=$(count_from "$prefix")
  for _ in 1 2 3; do
    press "$key"
    wait_passes 1
    [ "$(count_from "$prefix")" -gt "$n" ] && return 0
  done
  fail "$what: \"$prefix\" did not show"
  return 1
}

# answer_yes WHAT EDITOR PREFIX [VALUE]: on a question's window, W moves to
# yes and K answers; true once a line starting with PREFIX shows (reading
# VALUE when given) and the message the editor then shows has closed
# (EDITOR's popup trace back at 0).
answer_yes() {
  local what=$1 editor=$2 prefix=$3 closed
  keys w
  closed=$(count_of "$editor popups: 0")
  step_to "$what" k "$prefix" || return 1
  [ -z "${4:-}" ] || [ "$(last_of "$prefix")" = "$4" ] || fail "$what: $(last_of "$prefix"), not $4"
  wait_count "$editor popups: 0" $((closed + 1)) 120 || { fail "$what: its message did not close"; return 1; }
}

# keys KEY...: each key pressed in turn, a pass apart (cursor moves that
# show in no trace).
keys() {
  press_keys "$@"
  wait_passes 1
}

# The sample's body is a red slab at the screen's middle.
ship_shown() { dominant R 430 222 100 100; }
no_ship() { ! ship_shown; }

# The ship editor: a body chosen and stored, the leader boarded and the
# crew stored, then the base again.
ship_editor() {
  visit "ship editor" 240 3 1 47 || return 1
  wait_count "shipedit: 0" 1 120 || { fail "the ship editor's main menu did not show"; return 1; }
  [ "$(last_of "shipedit models: ")" = 1 ] || fail "the ship part models loaded: $(last_of "shipedit models: "), not the sample's body"
  wait_passes 1
  check "the ship editor" not_base
  step "the ship choice" k "shipedit choice: 0" &&
    step "the build" k "shipedit: 15" || return 1
  wait_passes 1
  check "no ship before the body" no_ship
  step "the part slots" k "shipedit: 16" &&
    step "the body's part choice" k "shipedit: 17" &&
    step "the body taken" k "shipedit: 16" || return 1
  wait_passes 1
  check "the body on the ship" ship_shown
  step "back to the edit menu" l "shipedit: 15" || return 1
  keys s
  step "the store question" k "shipedit: 18" &&
    answer_yes "the ship stored" shipedit "shipedit stored ship: " 100 || return 1
  # The build's last row: the ship stands stored, no question.
  keys s
  step "the build left" k "shipedit: 0" || return 1
  wait_passes 1
  keys s
  step "the boarding choice" k "shipedit choice: 1" &&
    step "the deck" k "shipedit: 6" || return 1
  wait_passes 1
  step "the roster list" k "shipedit: 7" &&
    step "the leader boarded" k "shipedit deck: 1" || return 1
  step "the crew menu" i "shipedit: 10" || return 1
  keys s s s s
  step "the crew's store question" k "shipedit: 14" &&
    answer_yes "the crew stored" shipedit "shipedit stored crew: " 1 || return 1
  keys s
  step "the crew screens left" k "shipedit: 0" || return 1
  wait_passes 1
  local scripts
  scripts=$(count_of "script: 60")
  leave "the ship editor"
  [ "$(count_of "script: 60")" -gt "$scripts" ] || fail "the ship editor was not left through event script 60"
}

# The map editor: its town editor, then the town setting, then the base.
map_editor() {
  visit "map editor" 250 1 3 48 || return 1
  wait_count "mapedit menu: 0" 1 30 || { fail "the map editor's main menu did not show"; return 1; }
  keys s
  town_editor || return 1
  # The town row's setting (its second row): the base uses the town.
  keys s
  step "the town row" k "mapedit menu: 2" || return 1
  keys s
  step "the town setting" k "mapedit menu: 42" || return 1
  keys k
  step "back to the town row" l "mapedit menu: 2" &&
    step "back to the main menu" l "mapedit menu: 0" || return 1
  local scripts
  scripts=$(count_of "script: 61")
  leave "the map editor"
  [ "$(count_of "script: 61")" -gt "$scripts" ] || fail "the map editor was not left through event script 61"
}

# The town editor from the map editor's main menu (its second row, the
# secondary menu's first row), as the script's head tells.
town_editor() {
  local entered back persons parts
  entered=$(count_of "task: 49")
  step "the town row" k "mapedit menu: 2" &&
    step "a new town" k "mapedit menu: 32" || return 1
  press_until k "task: 49" $((entered + 1)) || { fail "the town editor was not entered"; return 1; }
  wait_count "townedit: 3" $((entered + 1)) 30 || { fail "the town's edit view did not show"; return 1; }
  wait_passes 1
  step "the town menu" i "townedit: 16" || return 1
  keys s
  step "the town part list" k "townedit: 11" &&
    step "the town placement" k "townedit: 12" &&
    step "the town part put down" k "townedit parts: 1" || return 1
  step "back to the part list" l "townedit: 11" &&
    step "back to the town menu" l "townedit: 16" || return 1
  # The arrangement (the fourth row) of everything (its last row), Yes.
  keys s s
  step "the arrangement" k "townedit: 17" || return 1
  keys s s s s
  step "its question" k "townedit: 18" || return 1
  keys w
  step "arranged" k "townedit: 3" || return 1
  wait_passes 1
  parts=$(last_of "townedit parts: ")
  persons=$(last_of "townedit persons: ")
  [ "$persons" = 21 ] || fail "the arrangement stood $persons persons, not the 21 available"
  # The unit menu (the main menu's first row), the resident list: K on the
  # first resident moves the cursor to it, Tab takes it off, K and K put it
  # down again on its cell. The arrangement scatters the residents by
  # chance: when the first one stands on the cursor's cell already, K opens
  # its placement at once, where Tab takes it off and one K puts it down.
  step "the town menu" i "townedit: 16" || return 1
  keys w w w
  step "the unit menu" k "townedit: 4" &&
    step "the resident list" k "townedit: 6" || return 1
  local placing
  placing=$(count_of "townedit: 9")
  keys k
  step "the resident taken off" Tab "townedit persons: $((persons - 1))" || return 1
  if [ "$(count_of "townedit: 9")" -eq "$placing" ]; then
    step "the resident placement" k "townedit: 9" || return 1
  fi
  step "the resident put down" k "townedit persons: $persons" || return 1
  resident=$(last_of "townedit person: ")
  step "back to the unit menu" l "townedit: 4" &&
    step "back to the main menu" l "townedit: 16" || return 1
  # The store row (the seventh), Yes.
  keys s s s s s s
  step "the store question" k "townedit: 19" &&
    answer_yes "the town stored" townedit "town stored: " || return 1
  stored=$(last_of "town stored: ")
  # The last row: nothing changed since the store, so no question.
  back=$(count_of "task: 48")
  keys s
  press_until k "task: 48" $((back + 1)) || { fail "the town editor's last row did not go back to the map editor"; return 1; }
  wait_count "mapedit: 0" 2 60 || { fail "the map editor's main menu did not come back"; return 1; }
  wait_passes 1
  # Entered again (the map editor's cursor back on its first row): the
  # stored town comes back as it was stored.
  entered=$(count_of "task: 49")
  keys s
  step "the town row again" k "mapedit menu: 2" || return 1
  press_until k "task: 49" $((entered + 1)) || { fail "the town editor was not entered again"; return 1; }
  wait_count "townedit: 3" $((entered + 1)) 30 || { fail "the stored town's edit view did not show"; return 1; }
  [ "$(last_of "town restored: ")" = "$stored" ] || fail "the town restored from $(last_of "town restored: "), stored $stored"
  wait_passes 1
  [ "$(last_of "townedit persons: ")" = "$persons" ] && [ "$(last_of "townedit parts: ")" = "$parts" ] ||
    fail "the stored town came back with $(last_of "townedit parts: ") parts and $(last_of "townedit persons: ") persons, not $parts and $persons"
  town_parts=$parts
  step "the town menu" i "townedit: 16" || return 1
  keys w
  back=$(count_of "task: 48")
  press_until k "task: 48" $((back + 1)) || { fail "the town editor was not left again"; return 1; }
  wait_count "mapedit: 0" 3 60 || { fail "the map editor's main menu did not come back"; return 1; }
  wait_passes 1
}

# The free walk into the town: the stored town built, the resident on its
# stored cell.
town_walk() {
  visit "the town" 22 4 0 14 || return 1
  wait_count "town resident: $resident" 1 60 || { fail "the resident did not stand on its cell ($resident)"; return 1; }
  [ "$(last_of "town map parts: ")" = "$town_parts" ] ||
    fail "the town map stood $(last_of "town map parts: ") parts, not the $town_parts stored"
}

resident=
stored=
town_parts=
before=$failures
if start town_ship; then
  new_game town_ship && ship_editor && map_editor && town_walk
fi
close_game town_ship "$before"
echo "run time: $(($(date +%s) - started)) s"
finish
