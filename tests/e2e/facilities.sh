#!/usr/bin/env bash
# The base's facilities as a player reaches them, over the sample Data/: the
# avatar walks from the leader's seat to the facility keeper (S and A held
# together walk it one way along the map under the base's camera, until the
# keeper stops it), K talks, and the keeper's choice (a row per facility, its
# last row "More" on to the next page) runs the script that opens that
# facility type. First start: the facility frame (type 70: the base's sky
# gone; L, its cancel, starts event script 10, the task stays until the base
# comes back), the save screen (110) writing slot 2, the
# encyclopedia (230: the item book, then the record pages and a page turn),
# the survival entry (200) and the character world (170), each left again
# for the base, and last the map editor (250), which the sample gives no way
# back. Second start: the title's Load loads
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
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SCRIPTS=1
started=$(date +%s)

# grab X Y W H: "R G B r g b", the mean colour of the rectangle of the
# game's 960 x 544 screen and of the rest of the window.
grab() {
  local line
  line=$("$xgrab" "$title" "$@" 2>/dev/null) || return 1
  read -r _ r g b _ rr rg rb <<<"$line"
  echo "$r $g $b $rr $rg $rb"
  echo "grab $* -> $line" >>"$log.frames"
}

# The base's field under its sky: the top of the screen is blue, well above
# red, and brighter than the bottom.
base_shown() {
  local r b rb
  read -r r _ b _ _ rb < <(grab 0 0 960 60) || return 1
  [ "$b" -ge 160 ] && [ "$b" -gt $((r + 60)) ] && [ "$b" -gt "$rb" ]
}

# Any screen but the base: the sky is gone from the screen's top.
not_base() { ! base_shown; }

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

# The last task the trace names.
current_task() { grep "^task: " "$log" | tail -1 | cut -d' ' -f2; }
keeper_talks() { grep -cE '^talk: 320002[0-4]$' "$log"; }

# start NAME: starts the game with its log; false when the title is not
# reached.
start() {
  log="$tmp/$1.log"
  "$game" 2>"$log" &
  pid=$!
  wait_count "task: 4" 1 120 || { fail "$1: the title was not reached"; return 1; }
  # The title's intro lasts 472 passes.
  wait_passes 9
}

# at_base WHAT N: the base is entered the N-th time and shows its field.
at_base() {
  wait_count "task: 7" "$2" 120 || { fail "$1: the base did not come back"; return 1; }
  wait_passes 2
  check "$1: the base" base_shown
}

# press_until KEY TEXT N: presses KEY, a pass of 60 frames apart, until TEXT
# shows N times in the log (at most three presses).
press_until() {
  for _ in 1 2 3; do
    press "$1"
    wait_count "$2" "$3" 10 && return 0
    wait_passes 1
  done
  [ "$(count_of "$2")" -ge "$3" ]
}

# keeper TYPE PAGE ROW: from the base's free walk, walks to the keeper and
# talks to it, pages on PAGE times by "More", moves down ROW rows and
# decides; true once the script opening TYPE has started.
keeper() {
  local type=$1 page=$2 row=$3 talks before
  talks=$(keeper_talks)
  before=$(count_of "script: $((5000 + type))")
  "$xkeys" "$title" down s down a wait "$(pass_ms 90)" up s up a || fail "could not walk"
  for _ in 1 2 3; do
    press k
    wait_passes 1
    [ "$(keeper_talks)" -gt "$talks" ] && break
  done
  [ "$(keeper_talks)" -gt "$talks" ] || { fail "$type: the keeper's talk did not start"; return 1; }
  for p in $(seq 1 "$page"); do
    press_keys s s s s s s s
    press_until k "talk: $((2002600 + p))" 1 || { fail "$type: the keeper's page $p did not show"; return 1; }
    wait_passes 1
  done
  # Each row down is seen in the choice trace before the next, so that a
  # press lost under load is pressed again.
  for r in $(seq 1 "$row"); do
    press_until s "choice: $r" $(($(count_of "choice: $r") + 1)) || { fail "$type: the choice cursor did not reach row $r"; return 1; }
  done
  press_until k "script: $((5000 + type))" $((before + 1)) || { fail "$type: its row did not run its script"; return 1; }
}

# visit NAME TYPE PAGE ROW TASK: the keeper opens TYPE and the trace shows
# its task.
visit() {
  local entered
  entered=$(count_of "task: $5")
  keeper "$2" "$3" "$4" || return 1
  wait_count "task: $5" $((entered + 1)) 30 || { fail "$1: task $5 was not entered"; return 1; }
  wait_passes 2
}

# leave NAME: L (the facility's cancel, again where a screen steps back a
# level first) until the base comes back.
leave() {
  local bases
  bases=$(count_of "task: 7")
  press_until l "task: 7" $((bases + 1)) || { fail "$1: its cancel did not bring the base back"; return 1; }
  at_base "$1" $((bases + 1))
}

close_game() {
  "$xclose" "$title" $((5 * slowdown)) || fail "$1: could not close the game window"
  wait_exit
  [ $rc -eq 0 ] || fail "$1: the game exited with $rc, expected 0"
  check_shutdown "$1" "$log"
  [ -f "$log.frames" ] && [ "$failures" -ne "$2" ] && cat "$log.frames"
  case_done "$1" "$log" "$2"
}

slot2() { find "$XDG_DATA_HOME" -name Save_002.sav -size +0 2>/dev/null | grep -q .; }

# The facility frame: its caption and background, then its cancel starts
# script 10 while the frame's task stays current, and the script brings the
# base back.
frame_tour() {
  visit frame 70 0 0 11 || return 1
  check "the facility frame" not_base
  local scripts=$(count_of "script: 10")
  press l
  wait_count "script: 10" $((scripts + 1)) 10 || fail "the facility's cancel did not start event script 10"
  [ "$(grep -A1000 "^script: 10$" "$log" | grep -m1 "^task: ")" = "task: 7" ] ||
    fail "a task other than the base followed event script 10"
  at_base "the facility frame's cancel" "$(count_of "task: 7")"
}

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
  leave save
}

# The encyclopedia: the item book (K on the top row), back (L), the record
# pages (S, K), a page turn (D), back, and L at the top starts script 10.
encyclopedia_tour() {
  visit encyclopedia 230 0 3 46 || return 1
  check "the encyclopedia" not_base
  press k
  wait_passes 1
  check "the item book" not_base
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

# The map editor (250): entered and drawn; its way back to the base is an
# event script the sample does not hold, so the first start ends there.
map_editor() {
  visit "map editor" 250 1 2 48 || return 1
  check "the map editor" not_base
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
      frame_tour &&
        save_tour &&
        encyclopedia_tour &&
        simple_tour survival 200 0 4 43 &&
        simple_tour "character world" 170 0 5 16 &&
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
  if start load; then
    press k
    if ! wait_count "task: 24" 1 120; then
      fail "Load did not open the load screen"
    else
      wait_passes 2
      press k
      wait_passes 1
      press_until k "task: 7" 1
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
  fi
  close_game load "$before"
}

first_start
slot2 && second_start
echo "run time: $(($(date +%s) - started)) s"
finish
