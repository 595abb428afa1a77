#!/usr/bin/env bash
# The base's facilities as a player reaches them, over the sample Data/: the
# avatar walks from the leader's seat to the facility keeper (S and A held
# together walk it one way along the map under the base's camera, let go
# once the walk's trace shows the keeper in reach), K talks, and the
# keeper's choice (six facilities a page, then "More" on to the next page
# and "Leave") runs the script that opens that facility type. First start: the facility frame (type 70: the base's sky
# gone, the caption, the bag's charm in the sell list's menu preview; L, its
# cancel, starts event script 10, the task stays until the base comes back),
# the save screen (110) writing slot 2, the encyclopedia (230: the item book
# with the charm marked, then the record pages and a page turn),
# the survival entry (200), the character world (170) and the dungeon list
# (30, whose cancel starts the departure script, which takes the base back
# while the list is open), each left again for the base, and last the map
# editor (250), left by its main menu's
# cancel through event script 61. Second start: the title's Load loads
# slot 2 and the base comes back; the delete screen (180) removes the file.
# Checks by the task trace (ZANT_TRACE_TASKS), the script and talk trace
# (ZANT_TRACE_SCRIPTS), pixels read back and the save files; waits count the
# game loop's passes, never seconds.
set -uo pipefail
game=$1
xkeys=$2
xclose=$3
xgrab=$4
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SCRIPTS=1 ZANT_TRACE_SAVES=1
started=$(date +%s)

slot2() { find "$XDG_DATA_HOME" -name Save_002.sav -size +0 2>/dev/null | grep -q .; }

# The sample charm's picture in a menu preview's box at X Y: the colour of
# its square (220, 40, 220), drawn as a diamond about the box's centre.
charm_shown() {
  local r g b
  read -r r g b _ < <(grab "$1" "$2" 32 32) || return 1
  [ "$r" -gt $((g + 80)) ] && [ "$b" -gt $((g + 80)) ]
}
no_charm() { ! charm_shown "$@"; }

# The item shop's caption ("Item shop", the sample font's warm glyphs) on
# the frame's black, under its plate at the top.
caption_shown() {
  local r b
  read -r r _ b _ < <(grab 444 68 80 24) || return 1
  [ "$r" -ge 4 ] && [ "$r" -gt "$b" ]
}

# The keeper's list closed by L: a cancelled choice takes the page's last
# row, Leave, so the talk ends, and the next K starts a talk of the keeper's
# first page again (were More the last row, the page would turn and K would
# open that page's first facility).
keeper_cancel() {
  local talks opened
  talks=$(keeper_talks)
  opened=$(lines_of "^script: 5[0-9]")
  wait_reach || { fail "the free walk traced no reach"; return 1; }
  [ "$(reach)" = $keeper_class ] || walk_to_keeper "the keeper's list" || return 1
  for _ in 1 2 3; do
    [ "$(keeper_talks)" -gt "$talks" ] && break
    press k
    wait_passes 1
  done
  [ "$(keeper_talks)" -eq $((talks + 1)) ] || { fail "the keeper's talk did not start"; return 1; }
  press l
  wait_passes 1
  press k
  wait_passes 1
  [ "$(keeper_talks)" -eq $((talks + 2)) ] || fail "L did not close the keeper's list (talks $(keeper_talks))"
  [ "$(lines_of "^script: 5[0-9]")" -eq "$opened" ] || fail "the keeper's list opened a facility on L and K"
  press l
  wait_passes 1
}

# The facility frame: its caption and background, the sell list's menu
# preview of the charm the new game gave (the preview's box at (556, 276),
# 164 x 160), gone again on the shop's menu; then its cancel starts script
# 10 while the frame's task stays current, and the script brings the base
# back.
frame_tour() {
  visit frame 70 0 0 11 || return 1
  check "the facility frame" not_base
  check "the item shop's caption" caption_shown
  press s
  press k
  wait_passes 1
  check "the bag's charm in the sell list's preview" charm_shown 622 340
  press l
  wait_passes 1
  check "no preview on the shop's menu" no_charm 622 340
  local scripts=$(count_of "script: 10")
  press l
  wait_count "script: 10" $((scripts + 1)) 10 || fail "the facility's cancel did not start event script 10"
  [ "$(grep -A1000 "^script: 10$" "$log" | grep -m1 "^task: ")" = "task: 7" ] ||
    fail "a task other than the base followed event script 10"
  at_base "the facility frame's cancel" "$(count_of "task: 7")"
}

# The slot list as the save screen shows it once slot 2 holds the save: the
# side panels, the cursor's bar on slot 2's row, the plain bar of slot 1's
# row, and slot 2's save icon (the sample's icons are a light grey).
slot_list_shown() {
  local r g b
  dominant G 20 505 40 30 && dominant G 900 505 40 30 || return 1
  dominant R 480 325 40 10 && dominant B 480 195 40 10 || return 1
  read -r r g b _ < <(grab 140 300 20 20) || return 1
  [ "$r" -ge 140 ] && [ "$g" -ge 140 ] && [ "$b" -ge 140 ]
}

# The digest of the game work the save wrote to (or the load read from)
# slot 2, from the ZANT_TRACE_SAVES line.
work_digest() { grep -m1 "^$1: slot 2 game work " "$2" | awk '{print $NF}'; }

# The save screen from the keeper: S to slot 2, K and K on Yes write it, L
# leaves through the closing talk.
save_tour() {
  visit save 110 0 1 23 || return 1
  check "the save screen" not_base
  press s
  press k
  wait_passes 1
  press k
  for _ in 1 2 3; do slot2 && break; wait_passes 1; done
  slot2 || fail "slot 2 was not written"
  wait_passes 1
  check "the slot list with slot 2 saved" slot_list_shown
  saved_digest=$(work_digest save "$log")
  [ -n "$saved_digest" ] || fail "the save traced no game work digest"
  leave save
}

# The encyclopedia: the item book (K on the top row), its first group and
# category, where the charm the new game gave is marked: its picture in the
# preview (the box at (700, 108), 212 x 188); back (L, L, L), the record
# pages (S, K), a page turn (D), back, and L at the top starts script 10.
encyclopedia_tour() {
  visit encyclopedia 230 0 3 46 || return 1
  check "the encyclopedia" not_base
  press k
  wait_passes 1
  check "the item book" not_base
  press k
  press k
  wait_passes 1
  check "the charm marked in the item book" charm_shown 790 186
  press l
  wait_passes 1
  check "the preview closed with the category" no_charm 790 186
  press l
  press l
  press s
  press k
  wait_passes 1
  check "the record pages" not_base
  press d
  wait_passes 1
  check "the turned record page" not_base
  press l
  [ "$(current_task)" = 46 ] || fail "the encyclopedia left before its top menu's cancel"
  leave encyclopedia
}

# A screen entered from the keeper, seen, and left.
simple_tour() {
  visit "$@" || return 1
  check "$1" not_base
  leave "$1"
}

# The map editor (250): entered and drawn; its main menu's cancel starts
# event script 61, which brings the base back.
map_editor() {
  visit "map editor" 250 1 3 48 || return 1
  check "the map editor" not_base
  leave "map editor"
}

first_start() {
  local before=$failures
  if start tour; then
    press w
    wait_passes 1
    press k
    wait_passes 2
    press_until k "task: 7" 1
    if at_base tour 1; then
      keeper_cancel &&
        frame_tour &&
        save_tour &&
        encyclopedia_tour &&
        simple_tour survival 200 0 4 43 &&
        simple_tour "character world" 170 0 5 16 &&
        simple_tour "dungeon list" 30 3 5 10 &&
        map_editor
    fi
  fi
  close_game tour "$before"
}

# The title's Load (where the cursor starts) opens the load screen; K on
# slot 2 (the recent slot) and K on Yes load it, the base comes back; then
# the keeper's delete screen (180) removes slot 2's file.
second_start() {
  local before=$failures
  if start load && title_load load; then
    [ "$(work_digest load "$log")" = "$saved_digest" ] ||
      fail "the game work loaded from slot 2 is not the one saved ($(work_digest load "$log") against $saved_digest)"
    if at_base load 1; then
      if visit delete 180 0 2 25; then
        press s
        press k
        wait_passes 1
        press k
        for _ in 1 2 3; do slot2 || break; wait_passes 1; done
        slot2 && fail "the delete screen left slot 2's file"
        leave delete
      fi
    fi
  fi
  close_game load "$before"
}

saved_digest=
first_start
slot2 && second_start
echo "run time: $(($(date +%s) - started)) s"
finish
