#!/usr/bin/env bash
# The assembly as a player plays it from the field and the base, over the
# sample Data/: a new game takes the keeper's assembly walk, whose walk (task
# 14) opens the assembly menu under game flag 2250, and leaves it and the walk
# for the base; then the base menu (I) and its assembly entry (the third row)
# choose the leader as the proposer and the bill the senators like; the
# request's event script 15 loads the hall's map and opens the hall (task 9),
# whose backdrop is read back. The first vote's talk is pressed on, I opens
# the vote menu and I again starts the quick vote: every senator votes, the
# bars and the approval gauge follow the cast votes, the yes bar is read back,
# the bill passes (and opens the second base), its result window takes K, and
# the end script of a vote asked from the base, 200202, opens the base again
# (task 7) and its field is seen. Then the creation bill: the class choice,
# grade, look, name entry, stat point and confirmation bring a new character
# into the roster; the base menu's transfer to the second base (sub-mode 251)
# moves it into the departed area, and the transfer back from it (261) into
# the roster again. Then the bill the senators dislike: its
# vote fails (the no bar read back), and the battle offer's first row leaves
# the hall for the base; put again and failed again, its second row takes the
# hall to the battle against the senators (task 6).
# Checks by the task trace (ZANT_TRACE_TASKS), the script, talk and vote
# traces (ZANT_TRACE_SCRIPTS: "assembly: N" the menu's states, "vote: N"
# the vote's, "vote result: N", "vote yes bar: N", "vote no bar: N", "vote
# gauge: N", "roster: N" a creation's roster count, "departed: N" the
# departed area's after a transfer either way, "base: N" the base's modes) and the
# screen read back; waits count the game loop's passes, never seconds.
set -uo pipefail
game=$1
xkeys=$2
xclose=$3
xgrab=$4
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SCRIPTS=1
started=$(date +%s)

# The vote asked from the base ends with the base's own script.
end_script=200202

# step WHAT KEY TEXT: presses KEY until TEXT shows once more in the log.
step() {
  local what=$1 key=$2 text=$3
  press_until "$key" "$text" $(($(count_of "$text") + 1)) || { fail "$what: \"$text\" did not show"; return 1; }
}

# The last value the trace names for KIND ("vote yes bar" and the like).
last_value() { grep "^$1: " "$log" | tail -1 | sed "s/^$1: //"; }

# bill_list: from the base's free walk, the base menu's assembly entry (its
# third row) and the leader as the proposer: the bill list.
bill_list() {
  press i
  wait_passes 1
  press_keys s s
  step "the base menu's assembly entry" k "assembly: 1" || return 1
  wait_passes 1
  step "the leader as the proposer" k "assembly: 2" || return 1
  wait_passes 1
}

# propose ROW: from the base's free walk (the hall's free cursor states so
# far counted in $frees), the base menu's assembly entry,
# the leader as the proposer and the bill list's row ROW (S presses down):
# the vote is requested and the hall (task 9) entered.
propose() {
  local halls requests
  frees=$(count_of "vote: 0")
  halls=$(count_of "task: 9")
  requests=$(count_of "script: 15")
  bill_list || return 1
  for _ in $(seq 1 "$1"); do press s; done
  step "the bill" k "assembly result: 3" || return 1
  wait_count "script: 15" $((requests + 1)) 30 || { fail "the vote request's script 15 did not start"; return 1; }
  wait_count "task: 9" $((halls + 1)) 60 || { fail "the hall (task 9) was not entered"; return 1; }
  wait_passes 1
}

# The hall under its map's gradient (the sample's sky, 100 30 110 at half
# intensity): the top of the screen mostly red and blue.
hall_shown() {
  local r g b
  read -r r g b _ < <(grab 0 0 960 20) || return 1
  [ "$r" -ge 150 ] && [ "$b" -ge 160 ] && [ "$g" -le 100 ]
}

# bar_shown R|G ROW: the vote's bar at that row of the sample's hall
# animation stands across the screen's middle in its colour: against the
# same strip at row 300 (the backdrop, veiled as the bar may be), green
# rises (the yes bar), or blue falls (the red no bar over the blue sky).
bar_shown() {
  local r g b rr rg rb
  read -r r g b _ < <(grab 380 $(($2 - 4)) 200 8) || return 1
  read -r rr rg rb _ < <(grab 380 296 200 8) || return 1
  case $1 in
    G) [ "$g" -ge $((rg + 60)) ] ;;
    R) [ "$b" -le $((rb - 60)) ] && [ "$r" -ge $((rr - 20)) ] ;;
  esac
}

# quick_vote: from the hall's free cursor (after its opening talks), I
# opens the vote menu and I starts the quick vote, which runs to its result.
quick_vote() {
  local results
  # The first vote's talk waits for K; later votes open without one.
  if [ "$frees" -eq 0 ]; then
    wait_count "talk: 2002038" 1 30 || { fail "the first vote's talk did not start"; return 1; }
    press_until k "vote: 0" 1 || { fail "the first vote's talk did not end on the hall"; return 1; }
  else
    wait_count "vote: 0" $((frees + 1)) 60 || { fail "the hall's free cursor did not come"; return 1; }
  fi
  wait_passes 1
  check "the hall's backdrop" hall_shown
  step "the vote menu" i "vote: 10" || return 1
  wait_passes 1
  results=$(count_of "vote: 110")
  step "the quick vote" i "vote: 301" || return 1
  wait_count "vote: 110" $((results + 1)) 60 || { fail "the quick vote did not reach its result"; return 1; }
}

# A passed vote: the yes bar at half or more; its result window's K and the
# end script bring the base back.
passed_vote() {
  local yes no gauge bases
  [ "$(last_value "vote result")" = 1 ] || { fail "the liked bill did not pass (result $(last_value "vote result"))"; return 1; }
  yes=$(last_value "vote yes bar")
  no=$(last_value "vote no bar")
  gauge=$(last_value "vote gauge")
  [ -n "$yes" ] && [ "$yes" -ge 20 ] || { fail "the yes bar stands at ${yes:-nothing}"; return 1; }
  echo "passed: yes bar $yes, no bar ${no:-0}, gauge ${gauge:-0}"
  check "the passed vote's yes bar" bar_shown G 122
  wait_count "vote: 102" 1 30 || { fail "the result window did not open"; return 1; }
  wait_passes 1
  bases=$(count_of "task: 7")
  step "the result window" k "vote: 1300" || return 1
  wait_count "script: $end_script" 1 60 || { fail "the vote's end script $end_script did not start"; return 1; }
  at_base "the passed vote" $((bases + 1))
}

# A failed vote: the no bar at half or more; the battle offer opens (once
# for each failed vote), and its first row (leave) brings the base back, or
# its second row (fight) takes the hall to the battle against the senators
# (task 6) 90 + 30 frames later, the vote standing in its return state.
failed_vote() {
  local no gauge bases ends battles
  [ "$(last_value "vote result")" = 0 ] || { fail "the disliked bill did not fail (result $(last_value "vote result"))"; return 1; }
  no=$(last_value "vote no bar")
  gauge=$(last_value "vote gauge")
  [ -n "$no" ] && [ "$no" -ge 20 ] || { fail "the no bar stands at ${no:-nothing}"; return 1; }
  echo "failed: no bar $no, gauge ${gauge:-0}"
  check "the failed vote's no bar" bar_shown R 422
  wait_count "vote: 101" "$(count_of "vote result: 0")" 30 || { fail "the battle offer did not open"; return 1; }
  wait_passes 1
  if [ "$1" = fight ]; then
    battles=$(count_of "task: 6")
    press s
    step "the offer's fight row" k "vote: 112" || return 1
    wait_count "vote: 111" "$(count_of "vote: 112")" 60 || { fail "the battle was not requested"; return 1; }
    wait_count "task: 6" $((battles + 1)) 60 || { fail "the battle against the senators (task 6) was not entered"; return 1; }
    echo "fought: the battle against the senators is on"
    return 0
  fi
  bases=$(count_of "task: 7")
  ends=$(count_of "script: $end_script")
  step "the offer's leave row" k "vote: 10000" || return 1
  wait_count "script: $end_script" $((ends + 1)) 60 || { fail "the leave row's end script $end_script did not start"; return 1; }
  at_base "the failed vote" $((bases + 1))
}

# menu_up N: from the base's free walk, the base menu (I) with its cursor
# moved up (W) N rows from the first, round to the last rows.
menu_up() {
  press i
  wait_passes 1
  for _ in $(seq 1 "$1"); do press w; done
}

# traced KIND: how many "KIND: N" lines the log holds.
traced() { grep -c "^$1: " "$log"; }

# create: the base menu's assembly, the leader as the proposer and the
# creation bill (the third row); the class choice's one class, grade 1,
# the first look, the name entry's OK (its last row, W from the first), one
# stat point (D) and the confirmation bring a new character into the
# roster ("roster: N", one more than before); the menu's result 1 hands
# the base back.
create() {
  local rosters results members
  rosters=$(traced roster)
  results=$(count_of "assembly result: 1")
  bill_list || return 1
  press_keys s s
  step "the creation bill" k "assembly: 10" || return 1
  wait_passes 1
  step "the newcomer's class" k "assembly: 11" || return 1
  wait_passes 1
  press s
  step "grade 1" k "assembly: 12" || return 1
  wait_passes 1
  step "the first look" k "assembly: 13" || return 1
  wait_passes 1
  press w
  step "the name entry's OK" k "assembly: 14" || return 1
  wait_passes 1
  press d
  step "the stat point spent" k "assembly: 15" || return 1
  wait_passes 1
  for _ in 1 2 3; do
    [ "$(traced roster)" -gt "$rosters" ] && break
    press k
    wait_passes 1
  done
  [ "$(traced roster)" -gt "$rosters" ] || { fail "the new character did not join the roster"; return 1; }
  members=$(last_value roster)
  wait_count "assembly result: 1" $((results + 1)) 60 || { fail "the creation did not hand the base back"; return 1; }
  echo "created: the roster holds $members"
  # The proposer list stays, and its cancel leaves the assembly for the
  # base menu, whose cancel for the walk.
  wait_passes 1
  to_walk || return 1
}

# to_walk: L until the base walks (mode 0) again.
to_walk() {
  local walks
  walks=$(count_of "base: 0")
  for _ in 1 2 3 4; do
    [ "$(count_of "base: 0")" -gt "$walks" ] && break
    press l
    wait_passes 1
  done
  [ "$(count_of "base: 0")" -gt "$walks" ] || { fail "the base did not walk again"; return 1; }
}

# transfer MODE: the base menu's transfers (its eighth row, W three times
# from the first), the sub-menu's first row (to the second base: base
# sub-mode 251) or second (back from it: 261), the list's last row (W from
# the first: the newcomer, the last to join the roster or the departed
# area), yes (W) and decide; the departed area's count is traced
# ("departed: N") and the screen closes on the base menu.
transfer() {
  local before
  before=$(traced departed)
  menu_up 3
  press k
  wait_passes 1
  if [ "$1" = 261 ]; then press s; fi
  step "the transfer's sub-mode $1" k "base: $1" || return 1
  wait_passes 1
  press w
  press k
  wait_passes 1
  press w
  for _ in 1 2 3; do
    press k
    wait_passes 1
    [ "$(traced departed)" -gt "$before" ] && break
  done
  [ "$(traced departed)" -gt "$before" ] || { fail "the transfer of sub-mode $1 moved nobody"; return 1; }
  wait_count "base: 50" $(($(count_of "base: 50") + 1)) 60 || { fail "the transfer did not close"; return 1; }
  # The base menu's cancel, then the notice (120 frames) goes.
  to_walk || return 1
  wait_passes 2
}

# The newcomer goes to the second base: the departed area (the new game's
# guests stand there already) holds one more.
dismiss() {
  transfer 251 || return 1
  departed=$(last_value departed)
  echo "dismissed: the departed area holds $departed"
}

# And comes back to the roster (the base's spare seats leave room for it):
# the departed area holds one less.
recall() {
  transfer 261 || return 1
  [ "$(last_value departed)" -eq $((departed - 1)) ] ||
    { fail "the recall left the departed area at $(last_value departed), not $((departed - 1))"; return 1; }
  echo "recalled: the departed area holds $(last_value departed)"
}

# field_entry: the keeper's assembly walk (type 20, the last page's fifth
# row) enters the town's free walk (task 14) with game flag 2250 set, and
# the walk's first frame opens the assembly menu on its proposer list; its
# cancel walks the field again; the field menu (I), its system entries (its
# last row) and their save row open the save screen (task 23), whose cancel
# ends with the base's talk and the base again.
field_entry() {
  local bases
  visit "the assembly walk" 20 4 1 14 || return 1
  wait_count "assembly: 1" 1 30 || { fail "the field's flag 2250 did not open the assembly menu"; return 1; }
  wait_passes 1
  press_until l "assembly result: -1" 1 || { fail "the field's assembly menu did not close"; return 1; }
  echo "field: the assembly menu opened from the walk and closed"
  wait_passes 1
  press i
  wait_passes 1
  press w
  wait_passes 1
  press k
  wait_passes 1
  step "the field menu's save row" k "task: 23" || return 1
  wait_passes 1
  bases=$(count_of "task: 7")
  press_until l "task: 7" $((bases + 1)) || { fail "the save screen's cancel did not bring the base back"; return 1; }
  at_base "the walk left" $((bases + 1))
}

before=$failures
if start assembly; then
  if new_game assembly; then
    field_entry &&
      propose 0 && quick_vote && passed_vote &&
      create && dismiss && recall &&
      propose 1 && quick_vote && failed_vote leave &&
      propose 1 && quick_vote && failed_vote fight
  fi
fi
grep -q "cannot be placed in the hall\|the vote is not requested" "$log" && fail "the hall's set-up or the request failed"
close_game assembly "$before"
echo "run time: $(($(date +%s) - started)) s"
finish
