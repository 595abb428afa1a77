#!/usr/bin/env bash
# A new game played as a player plays it, over the sample Data/, then saved
# and loaded again. First start: past the title's intro the cursor moves up
# to New game (W) and K decides; the opening talk shows its line and waits
# for a press, whose K runs the story's script that opens the base; the base
# shows its field with the party. Its menu (I) one row up from the top is
# the last but one entry, whose first sub-entry runs the save talk: the save
# screen opens, K on slot 1 and K on the box's Yes write it, L leaves and the
# closing talk brings the base back. Second start: K on Load (where the
# cursor starts) opens the load screen, K on slot 1 and K on Yes load it,
# and the closing talk shows the base again; from there the sortie: the
# base menu's last entry opens the dungeon list, K on its one area and map
# opens the battle, whose first turn shows, and K on the base panel and on
# the base list sends the leader out (the battle's phases followed in the
# battle trace, ZANT_TRACE_BATTLE). Each start ends with a close and exit
# code 0. The script counts the game loop's passes in the frame
# trace, not seconds, before it types or looks.
set -uo pipefail
game=$1
xkeys=$2
xclose=$3
xgrab=$4
source "$(dirname "$0")/common.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_BATTLE=1


# grab X Y W H: "R G B r g b", the mean colour of the rectangle of the
# game's 960 x 544 screen and of the rest of the window.
grab() {
  local line
  line=$("$xgrab" "$title" "$@" 2>/dev/null) || return 1
  read -r _ r g b _ rr rg rb <<<"$line"
  echo "$r $g $b $rr $rg $rb"
  echo "grab $* -> $line" >>"$log.frames"
}

# The title's square (230, 200, 30 in the sample animation) at the screen's
# centre, small at the intro's end: red above green, both well above blue.
title_shown() {
  local r g b
  read -r r g b _ < <(grab 476 266 8 8) || return 1
  [ "$r" -gt 80 ] && [ "$r" -gt "$g" ] && [ "$g" -gt $((b * 3)) ]
}

# The opening talk's line, typed in the message window's band at the
# screen's bottom left (the sample font's glyphs are warm stripes on the
# dimmed scene): the band shows red, the screen's top corner stays black.
talk_shown() {
  local r b rr
  read -r r _ b _ < <(grab 180 405 120 20) || return 1
  read -r rr _ < <(grab 0 0 100 100) || return 1
  [ "$r" -ge 4 ] && [ "$r" -gt "$b" ] && [ "$rr" -le 2 ]
}

# The base's field under its sky: the top of the screen is blue, well above
# red, and brighter than the bottom.
base_shown() {
  local r b rb
  read -r r _ b _ _ rb < <(grab 0 0 960 60) || return 1
  [ "$b" -ge 160 ] && [ "$b" -gt $((r + 60)) ] && [ "$b" -gt "$rb" ]
}

# The dungeon list: the area's name in the list's first row (warm glyph
# stripes), the screen below the list dark.
dungeon_list_shown() {
  local r b rr
  read -r r _ b _ < <(grab 58 84 160 20) || return 1
  read -r rr _ < <(grab 0 200 400 100) || return 1
  [ "$r" -ge 4 ] && [ "$r" -gt "$b" ] && [ "$rr" -le 2 ]
}

# The battle's first turn: the start information's lines in the lower right
# (warm glyph stripes), the rest of the field dark.
first_turn_shown() {
  local r b rr
  read -r r _ b _ < <(grab 615 415 75 80) || return 1
  read -r rr _ < <(grab 0 0 400 300) || return 1
  [ "$r" -ge 4 ] && [ "$r" -gt "$b" ] && [ "$rr" -le 2 ]
}

# A unit out on the map: its status in the lower left, the face picture
# (grey in the sample) and the HP bar (blue to green).
unit_out_shown() {
  local r g b hr hg
  read -r r g b _ < <(grab 70 330 100 100) || return 1
  read -r hr hg _ < <(grab 300 347 150 4) || return 1
  [ "$r" -ge 60 ] && [ "$g" -ge 60 ] && [ "$b" -ge 60 ] && [ "$hg" -gt $((hr + 20)) ]
}

# check WHAT PREDICATE: the predicate holds within a pass of 60 frames.
check() {
  local what=$1
  shift
  for _ in 1 2; do
    "$@" && return 0
    wait_passes 1
  done
  fail "$what: not shown"
}

# start NAME: starts the game with its log; false when the title is not
# reached.
start() {
  log="$tmp/$1.log"
  "$game" 2>"$log" &
  pid=$!
  wait_count "task: 4" 1 120 || { fail "$1: the title was not reached"; return 1; }
  # The title's intro lasts 472 passes.
  wait_passes 9
  check "$1: the title" title_shown
}

# close_game NAME BEFORE: closes the window; the game ends in order with 0.
close_game() {
  "$xclose" "$title" $((5 * slowdown)) || fail "$1: could not close the game window"
  wait_exit
  [ $rc -eq 0 ] || fail "$1: the game exited with $rc, expected 0"
  check_shutdown "$1" "$log"
  [ -f "$log.frames" ] && [ "$failures" -ne "$2" ] && cat "$log.frames"
  case_done "$1" "$log" "$2"
}

# at_base NAME N: the base is entered the N-th time and shows its field.
at_base() {
  wait_count "task: 7" "$2" 120 || { fail "$1: the base was not entered"; return 1; }
  wait_passes 2
  check "$1: the base" base_shown
}

# press_until KEY TEXT N: presses KEY, a pass of 60 frames apart, until TEXT
# shows N times in the log (at most three presses): a press that lands while
# a talk still types its line only finishes the line.
press_until() {
  for _ in 1 2 3; do
    press "$1"
    wait_count "$2" "$3" 10 && return 0
    wait_passes 1
  done
  [ "$(count_of "$2")" -ge "$3" ]
}

save_file() { find "$XDG_DATA_HOME" -name Save_001.sav -size +0 2>/dev/null | grep -q .; }

# The sortie: the base menu's last entry (I, then W from the top row wraps
# to it) runs the sortie script, which opens the dungeon list; K takes the
# one area, K the one map, whose script enters the map and opens the
# battle. Its first turn opens on the field with the cursor on the base
# panel: K opens the base list, K sends the leader out, and the unit's
# command menu shows with its status.
sortie() {
  press i
  wait_passes 1
  press w
  press k
  if ! wait_count "task: 10" 1 60; then
    fail "the base menu's sortie did not open the dungeon list"
    return 1
  fi
  wait_passes 1
  check "the dungeon list" dungeon_list_shown
  press k
  wait_passes 1
  press k
  if ! wait_count "task: 6" 1 60 || ! wait_count "battle: phase 0" 1 60; then
    fail "the map chosen did not open the battle's first turn"
    return 1
  fi
  wait_passes 2
  check "the battle's first turn" first_turn_shown
  press_until k "battle: phase 50" 1 || { fail "the base panel did not open the base list"; return 1; }
  wait_passes 1
  press_until k "battle: phase 10" 1 || { fail "the leader did not come out of the base panel"; return 1; }
  wait_passes 1
  check "the leader on the map" unit_out_shown
}

new_game() {
  local before=$failures
  if start new_game; then
    press w
    wait_passes 1
    press k
    # The opening talk shows its line and waits on the title for a press.
    wait_passes 2
    check "the opening talk" talk_shown
    [ "$(count_of "task: 7")" -eq 0 ] || fail "the base opened before the talk's press"
    press_until k "task: 7" 1
    if at_base new_game 1; then
      grep -q "could not be loaded\|is missing or damaged\|cannot be read" "$log" &&
        fail "the base met a file the sample data lacks"
      # The menu, up to its last but one entry, its first sub-entry.
      press i
      wait_passes 1
      press w
      press w
      press k
      wait_passes 1
      if ! press_until k "task: 23" 1; then
        fail "the base menu's save entry did not open the save screen"
      else
        wait_passes 2
        press k
        wait_passes 1
        press k
        for _ in 1 2 3; do save_file && break; wait_passes 1; done
        save_file || fail "slot 1 was not written"
        wait_passes 1
        press_until l "task: 7" 2
        at_base save 2
      fi
    fi
  fi
  close_game new_game "$before"
}

load_game() {
  local before=$failures
  if start load_game; then
    press k
    if ! wait_count "task: 24" 1 120; then
      fail "Load did not open the load screen"
    else
      wait_passes 2
      press k
      wait_passes 1
      press_until k "task: 7" 1
      at_base load_game 1 && sortie
    fi
  fi
  close_game load_game "$before"
}

new_game
save_file && load_game
finish
