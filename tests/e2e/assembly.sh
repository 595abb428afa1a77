#!/usr/bin/env bash
# The assembly as a player plays it from the field and the base, over the
# sample Data/, played by the input script beside this file (assembly.input:
# keys at counted frames after waits on the game's events, the same on
# every run): a new game takes the keeper's assembly walk, whose walk (task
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
# grade (its texts read), look, name entry, stat point and confirmation
# bring a new character into the roster; the base menu's transfer to the second base (sub-mode 251)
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
# pictures of the script's captures.
set -uo pipefail
game=$1
xclose=$2
capgrab=$3
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SCRIPTS=1
started=$(date +%s)

# The vote asked from the base ends with the base's own script.
end_script=200202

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

# vote_lines N: the log's lines from the N-th vote request (event script 15)
# to the next one; lines_from_mark LABEL: from the capture LABEL on.
vote_lines() { awk -v n="$1" '$0 == "script: 15" { k++ } k == n' "$log"; }
# last_value KIND [LINES...]: the last value the trace names for KIND
# ("vote yes bar" and the like), in the lines given on standard input.
last_value() { grep "^$1: " | tail -1 | sed "s/^$1: //"; }
# in_order LINE|LINE|...: the lines on standard input hold each LINE whole,
# in this order (others may come between).
lines_in_order() {
  awk -v want="$*" '
    BEGIN { n = split(want, w, "|"); i = 1 }
    i <= n && $0 == w[i] { ++i }
    END { exit i <= n }'
}

# The field's entry: the keeper's assembly walk (type 20) enters the town's
# free walk (task 14) with game flag 2250 set, and the walk's first frame
# opens the assembly menu on its proposer list; its cancel walks the field
# again; the field menu's save row opens the save screen (task 23), whose
# cancel ends with the base's talk and the base again.
field_entry() {
  look "walk left" "the base after the walk" base_shown
  sed -n '/^task: 14$/,$p' "$log" | lines_in_order "assembly: 1|assembly result: -1|task: 23|task: 7" ||
    fail "the field's flag 2250 did not open the assembly menu, or the walk was not left: $(grep -E '^(task|assembly)' "$log" | tr '\n' ' ')"
  echo "field: the assembly menu opened from the walk and closed"
}

# A passed vote (the first request): the yes bar at half or more and read
# back; its result window's K and the end script bring the base back.
passed_vote() {
  local lines yes no gauge
  look "liked hall" "the hall's backdrop" hall_shown
  look "liked bars" "the passed vote's yes bar" bar_shown G 122
  look "passed base" "the base after the passed vote" base_shown
  lines=$(vote_lines 1)
  [ "$(last_value "vote result" <<<"$lines")" = 1 ] || fail "the liked bill did not pass (result $(last_value "vote result" <<<"$lines"))"
  yes=$(last_value "vote yes bar" <<<"$lines")
  no=$(last_value "vote no bar" <<<"$lines")
  gauge=$(last_value "vote gauge" <<<"$lines")
  [ -n "$yes" ] && [ "$yes" -ge 20 ] || fail "the yes bar stands at ${yes:-nothing}"
  echo "passed: yes bar $yes, no bar ${no:-0}, gauge ${gauge:-0}"
  lines_in_order "task: 9|vote: 110|vote: 102|vote: 1300|script: $end_script|task: 7" <<<"$lines" ||
    fail "the passed vote's result window and end script did not bring the base back"
}

# The creation's grade choice (its state 11): grade 0's letter on the
# cursor's row, dark on the sky (10 below the sky's red at the row's left
# end), the grades' column clear of the ranks' names beside it (the sky
# bare between them on the first two rows: a grade's text too long for its
# column runs into the name), and the side window's second line and the
# points row at the bottom right, letters on their windows' light middle
# (bare, it reads 220).
lettered() {
  local r g
  read -r r g _ _ < <(grab "$@") || return 1
  [ "$r" -ge 100 ] && [ "$r" -le 208 ] && [ "$g" -ge 90 ]
}
grades_shown() {
  local r sky
  read -r r _ < <(grab 72 150 14 16) && read -r sky _ < <(grab 4 150 20 16) || return 1
  [ "$r" -le $((sky - 10)) ] || return 1
  local y
  for y in 150 179; do
    read -r r _ < <(grab 86 $y 12 16) && read -r sky _ < <(grab 4 $y 20 16) || return 1
    [ "$r" -ge $((sky - 3)) ] || return 1
  done
  lettered 638 99 40 16 && lettered 638 427 40 16
}

# The creation bill: the class choice's one class, grade 1, the first
# look, the name entry's OK, one stat point and the confirmation bring a
# new character into the roster ("roster: N"); the menu's result 1 hands
# the base back, whose menus' cancels walk it again. The base menu's
# transfer to the second base (sub-mode 251) moves it into the departed
# area, which holds one more; the transfer back (261) one less.
create_and_transfer() {
  local members departed recalled
  look grades "the grade choice's texts" grades_shown
  look dismissed "the base after the dismissal" base_shown
  look recalled "the base after the recall" base_shown
  grep -q "^roster: " "$log" || fail "the new character did not join the roster"
  members=$(last_value roster <"$log")
  echo "created: the roster holds $members"
  sed -n '/^roster: /,$p' "$log" | lines_in_order "assembly result: 1|base: 0" || fail "the creation did not hand the base back"
  departed=$(sed -n '/^base: 251$/,$p' "$log" | grep -m1 "^departed: " | sed 's/^departed: //')
  [ -n "$departed" ] || fail "the transfer of sub-mode 251 moved nobody"
  echo "dismissed: the departed area holds ${departed:-nothing}"
  recalled=$(sed -n '/^base: 261$/,$p' "$log" | grep -m1 "^departed: " | sed 's/^departed: //')
  [ -n "$departed" ] && [ "${recalled:-x}" = $((departed - 1)) ] ||
    fail "the recall left the departed area at ${recalled:-nothing}, not $((departed - 1))"
  echo "recalled: the departed area holds ${recalled:-nothing}"
}

# A failed vote (request N): the no bar at half or more and read back; the
# battle offer opens, and its first row (leave) brings the base back, or its
# second row (fight) takes the hall to the battle against the senators
# (task 6), the vote standing in its return state.
failed_vote() {
  local n=$1 label=$2 lines no gauge
  look "$label hall" "the hall's backdrop" hall_shown
  look "$label bars" "the failed vote's no bar" bar_shown R 422
  if [ "$3" = fight ]; then
    script_done || fail "the input script did not end"
  else
    look "failed base" "the base after the failed vote" base_shown
  fi
  lines=$(vote_lines "$n")
  [ "$(last_value "vote result" <<<"$lines")" = 0 ] || fail "the disliked bill did not fail (result $(last_value "vote result" <<<"$lines"))"
  no=$(last_value "vote no bar" <<<"$lines")
  gauge=$(last_value "vote gauge" <<<"$lines")
  [ -n "$no" ] && [ "$no" -ge 20 ] || fail "the no bar stands at ${no:-nothing}"
  echo "failed: no bar $no, gauge ${gauge:-0}"
  if [ "$3" = fight ]; then
    lines_in_order "vote: 110|vote: 101|vote: 112|vote: 111|task: 6" <<<"$lines" ||
      fail "the battle against the senators (task 6) was not entered"
    echo "fought: the battle against the senators is on"
    return
  fi
  lines_in_order "vote: 110|vote: 101|script: $end_script|vote: 10000|task: 7" <<<"$lines" ||
    fail "the battle offer's leave row did not bring the base back"
}

before=$failures
anti_alias off
play_script assembly assembly.input
look base "the base" base_shown
field_entry
passed_vote
create_and_transfer
failed_vote 2 disliked leave
failed_vote 3 again fight
grep -q "cannot be placed in the hall\|the vote is not requested" "$log" && fail "the hall's set-up or the request failed"
close_game assembly "$before"
echo "run time: $(($(date +%s) - started)) s"
finish
