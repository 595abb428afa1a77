#!/usr/bin/env bash
# A failed bill fought through, played as a player plays it over the sample
# Data/ by the input script beside this file (assembly_fight.input: keys at
# counted frames and a fixed seed, the same on every run): a new game from
# the title to the base; the base menu's assembly (its proposer and bill
# lists with their texts), the leader as the proposer and the bill the
# senators dislike; the hall (task 9), its first
# talk and the quick vote, which fails; the battle offer's fight row takes
# the hall to the battle against the senators (task 6), where the leader's
# hall magic (its area in the skill list's window) fells every senator at
# once; the won battle's tally (phase 1000) returns to the hall, whose vote
# passes the bill (state 111, then result 1); the result window shows, the
# bill takes effect (its flag set) and the end script of a vote asked from
# the base, 200202, opens the base again. Checks by the task, battle and
# vote traces (ZANT_TRACE_TASKS, ZANT_TRACE_BATTLE, ZANT_TRACE_SCRIPTS:
# "vote: N" the vote's states, "vote result: N", "bill flag: N" each flag a
# passed bill sets, "base: N" the base's modes) and the pictures of the
# script's captures; the game ends with a close and exit code 0.
set -uo pipefail
game=$1
xclose=$2
capgrab=$3
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SCRIPTS=1 ZANT_TRACE_BATTLE=1
started=$(date +%s)

# The flag the bill the senators dislike sets once passed (the sample's
# kSampleUnpopularBillFlag), and the end script of a vote asked from the
# base.
bill_flag=6311
end_script=200202

# The battle's map is the hall's: its gradient (the sample's sky, 100 30
# 110 at half intensity) at the top of the screen, red and blue without
# green.
hall_battle() {
  local r g b
  read -r r g b _ < <(grab 0 0 960 60) || return 1
  [ "$r" -ge 150 ] && [ "$b" -ge 160 ] && [ "$g" -le 100 ]
}

# The skill list on the hall's magic: its area window shows the area's
# struck cells (blue) across the rows in front of the user, the user's row
# and those behind it dark; the sample's first magic strikes only the four
# cells round the user, which leave the rows in front mostly dark.
hall_area_shown() {
  local r g b
  read -r r g b _ < <(grab 196 316 94 84) || return 1
  [ "$b" -gt $((r + 50)) ] && [ "$b" -gt $((g + 50)) ] || return 1
  read -r _ _ b _ < <(grab 196 410 94 40) || return 1
  [ "$b" -le 100 ]
}

# The result window at the screen's centre over the hall: its blue frame
# and, inside it, the window's light middle about its second line.
result_shown() { dominant B 430 238 100 4 && parchment 470 274 30 16; }

# The assembly's windows are light, their texts white (a little bluer than
# the bare window) or dark. lighter X Y W H BX BY BW BH: the rectangle's
# blue stands 6 above the bare rectangle B's; darker ...: its red 20 below.
lighter() {
  local b bb
  read -r _ _ b _ < <(grab "$1" "$2" "$3" "$4") || return 1
  read -r _ _ bb _ < <(grab "$5" "$6" "$7" "$8") || return 1
  [ "$b" -ge $((bb + 6)) ]
}
darker() {
  local r br
  read -r r _ < <(grab "$1" "$2" "$3" "$4") || return 1
  read -r br _ < <(grab "$5" "$6" "$7" "$8") || return 1
  [ "$r" -le $((br - 20)) ]
}

# The proposer list (the leader on its first row): the points label in its
# window at the upper right, the seat line's OK under the list and the
# second roster row's name, dark, each against its window's bare part; a
# menu that left its texts undrawn shows only the bare windows.
proposers_shown() {
  lighter 662 80 60 16 760 80 60 18 &&
    lighter 58 288 34 16 180 290 100 16 &&
    darker 116 106 60 16 200 150 60 16
}

# The bill list: each of its three bills' names, the description line
# under it, the price header's OK on its dark bar and the switch window's
# OK at the lower right.
bills_shown() {
  local i
  for i in 0 1 2; do
    lighter 74 $((101 + 28 * i)) 120 18 300 160 100 14 || return 1
  done
  lighter 58 199 150 16 400 199 150 16 &&
    lighter 560 80 36 12 480 80 36 12 &&
    lighter 640 485 32 16 700 483 100 20
}

# after LINE|LINE|...: the log's lines hold each LINE whole, in this order
# (others may come between).
after() {
  awk -v want="$*" '
    BEGIN { n = split(want, w, "|"); i = 1 }
    i <= n && $0 == w[i] { ++i }
    END { exit i <= n }' "$log"
}

before=$failures
anti_alias off
play_script assembly_fight assembly_fight.input
look proposers "the proposer list's texts" proposers_shown
look bills "the bill list's texts" bills_shown
look "first turn" "the battle on the hall's map" hall_battle
look skills "the skill list with the hall magic's area" hall_area_shown
look result "the result window after the won battle" result_shown
look base "the base after the vote" base_shown
script_done || fail "the input script did not end"
# The failed vote's offer, the fight row, the battle and its won return
# to the hall, which passes the bill and ends with the base.
after "vote result: 0|vote: 101|vote: 112|vote: 103|vote: 111|task: 6|battle: phase 1000|task: 9|vote: 111|vote: 110|vote result: 1|vote: 102|bill flag: $bill_flag|vote: 1300|script: $end_script|task: 7|base: 0" ||
  fail "the fought-through vote's road differs: $(grep -E '^(task|vote|vote result|bill flag|script): ' "$log" | tr '\n' ' ')"
[ "$(tasks)" = "27 1 4 7 9 6 9 7 " ] || fail "the tasks were $(tasks)"
in_order 0 10 60 62 0 100 1000 || fail "the battle's phases were out of order"
[ "$(count_of "vote result: 1")" -eq 1 ] || fail "the bill passed $(count_of "vote result: 1") times, not once after the battle"
grep -q "cannot be placed in the hall\|the vote is not requested" "$log" && fail "the hall's set-up or the request failed"
close_game assembly_fight "$before"
echo "run time: $(($(date +%s) - started)) s"
finish
