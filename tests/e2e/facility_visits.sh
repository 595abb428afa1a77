#!/usr/bin/env bash
# The base's other facilities as a player reaches them, over the sample
# Data/: a new game walks from the leader's seat to the facility keeper, and
# each facility of one group is opened from the keeper's talk (its page and
# row), seen (the base's sky gone, its task in the trace) and left again by
# its cancel until the base comes back. Group "story": the event scene (its
# own sky while it lasts), the event viewer (its two pages opened in turn),
# the hospital, the skills, the music list, the item-world gate (an item's
# world entered) and the save screen (slot 1 written); then a second start
# loads slot 1, to which the save writer ($6) has given a crew the ship
# editor stored, and plays the survival entry (a run started) and the
# dungeon list (its map entered, the battle opened). Group "shops": the
# colours, the classes, the committee, the exchange, the save icons, the
# one-time shop, the class prices, the special shop, the squads (a squad
# picked and its battle fought to its return) and the music list (a track
# bought and set in the base slot, which the story's music command then
# plays). Checks by the task trace (ZANT_TRACE_TASKS), the script and talk
# trace (ZANT_TRACE_SCRIPTS, with the screens' own state lines), the
# battle's phases (ZANT_TRACE_BATTLE), the music requests
# (ZANT_TRACE_SOUND) and pixels read back; waits count the game loop's
# passes, never seconds.
set -uo pipefail
game=$1
xkeys=$2
xclose=$3
xgrab=$4
group=$5
writer=$6
xshot=${7:-}
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SCRIPTS=1 ZANT_TRACE_BATTLE=1 ZANT_TRACE_SOUND=1
started=$(date +%s)

# name, facility type, keeper page, row on the page, task; `later`: the
# visits of a second start from the save the first one leaves.
later=()
case $group in
  story)
    visits=("event scene:300:1:0:53" "event viewer:281:1:1:51" "hospital:80:1:4:12" "skills:120:1:5:13"
            "music:130:2:0:37" "item world:60:1:2:15" "save:110:0:1:23")
    later=("survival:200:0:4:43" "dungeon list:30:3:5:10") ;;
  shops)
    visits=("colours:140:2:1:38" "classes:150:2:2:39" "committee:160:2:3:41" "exchange:190:2:4:42"
            "save icons:210:2:5:44" "one-time shop:220:3:0:45" "class prices:260:3:2:40"
            "special shop:310:3:3:54" "squads:1500:3:4:57" "music:130:2:0:37") ;;
  *) echo "unknown group $group"; exit 2 ;;
esac

# ---- the story group's screens, played further than their visit

# The event scene (53) on the sample's scene map: while the scene lasts its
# background shows that map's sky (orange: red well above blue, top to
# bottom), not the base's; it takes no input, and its script opens the base
# again, whose blue sky comes back.
scene_shown() {
  local r b br bb
  read -r r _ b _ < <(grab 0 0 960 60) || return 1
  read -r br _ bb _ < <(grab 0 440 960 100) || return 1
  [ "$r" -ge 200 ] && [ "$r" -gt $((b + 100)) ] && [ "$br" -ge 200 ] && [ "$br" -gt $((bb + 100)) ]
}
seen_53() {
  [ "$(current_task)" = 53 ] || { fail "the $1 ended before it was seen"; return 1; }
  check "the $1's sky" scene_shown
  at_base "$1" $(($2 + 1))
}

# text_row X Y: a row of the list window's letters at the list's text
# position (the window's light middle, darkened by its dark letters).
text_row() { inked "$1" "$2" 160 20; }
no_text_row() { ! text_row "$@"; }

# The event viewer's list of N rows (10 at most), centred on the screen
# 596 wide: row i's text at x 192, y (532 - 28 N) / 2 + 6 + 28 i; nothing
# in the row below the list.
viewer_rows_shown() {
  local n=$1 top=$(((532 - 28 * $1) / 2 + 6)) i
  for i in $(seq 0 $((n - 1))); do text_row 192 $((top + 28 * i)) || return 1; done
  no_text_row 192 $((top + 28 * n + 6))
}

# The event viewer (51) from its set-up: the page list shows the sample's
# two page titles; K opens page 1's two events, L goes back to the pages, S
# and K open page 2's one event (each state and page in the viewer's
# trace); L, L leave through event script 10.
seen_51() {
  local lists
  wait_count "viewer: 1" 1 30 || { fail "the event viewer's page list did not open"; return 1; }
  wait_passes 1
  check "the event viewer's two pages" viewer_rows_shown 2
  press_until k "viewer page: 1" 1 || { fail "the event viewer's first page did not open"; return 1; }
  wait_passes 1
  check "the first page's two events" viewer_rows_shown 2
  lists=$(count_of "viewer: 1")
  press_until l "viewer: 1" $((lists + 1)) || { fail "the event viewer did not go back to its pages"; return 1; }
  wait_passes 1
  press s
  press_until k "viewer page: 2" 1 || { fail "the event viewer's second page did not open"; return 1; }
  wait_passes 1
  check "the second page's one event" viewer_rows_shown 1
  leave "$1"
}

# The item-world gate (15): K on its first row (enter), K on the bag's
# first item (the new game's three charms), K on the question's yes: the
# item's world is entered by event script 13, whose sample script opens the
# base again.
seen_15() {
  local runs
  check "the $1" not_base
  runs=$(count_of "script: 13")
  press k
  wait_passes 1
  press k
  wait_passes 1
  press_until k "script: 13" $((runs + 1)) || { fail "the item's world was not entered"; return 1; }
  at_base "the $1's run" $(($2 + 1))
}

# The save screen (23): K on slot 1 and K on the box's Yes write it, L
# leaves through the closing talk.
slot1() { find "$XDG_DATA_HOME" -name Save_001.sav -size +0 2>/dev/null | grep -q .; }
seen_23() {
  check "the $1 screen" not_base
  press k
  wait_passes 1
  press k
  for _ in 1 2 3; do slot1 && break; wait_passes 1; done
  slot1 || fail "slot 1 was not written"
  leave "$1"
}

# The survival entry (43) with the crew the loaded save holds: K on the
# menu's first sub-mode, S and K on the bag's second entry (a charm: the
# item's world took the first), K on crew 1, K on the question's yes (each
# mode, step and question in the screen's trace): the run starts with event
# script 13, whose sample script opens the base again.
seen_43() {
  local runs
  check "the $1" not_base
  runs=$(count_of "script: 13")
  press_until k "survival mode: 1" 1 || { fail "the $1's first sub-mode was not chosen"; return 1; }
  wait_passes 1
  press s
  press_until k "survival step: 3" 1 || { fail "the $1's item was not chosen"; return 1; }
  wait_passes 1
  press_until k "survival confirm: 1" 1 || { fail "the $1's stored crew was not taken"; return 1; }
  wait_passes 1
  press_until k "script: 13" $((runs + 1)) || { fail "the $1's run did not start"; return 1; }
  at_base "the $1's run" $(($2 + 1))
}

# The dungeon list: the story map's area in the list's first row, the screen
# below the list dark.
dungeon_list_shown() {
  local rr
  text_row 58 84 || return 1
  read -r rr _ < <(grab 0 200 400 100) || return 1
  [ "$rr" -le 2 ]
}

# The dungeon list (10): K takes the area (event script 31), K the map
# (script 11), which enters it and opens the battle (task 6).
seen_10() {
  check "the $1" dungeon_list_shown
  press_until k "script: 31" 1 || { fail "the dungeon list's area was not chosen"; return 1; }
  wait_passes 1
  press_until k "script: 11" 1 || { fail "the dungeon list's map was not entered"; return 1; }
  wait_count "task: 6" 1 60 || fail "the map entered did not open the battle"
}

# ---- the shops group's screens, played further than their visit

# A light grey near 144 (the sample's portraits) fills the rectangle.
portrait_grey() {
  local r g b
  read -r r g b _ < <(grab "$@") || return 1
  [ "$r" -ge 120 ] && [ "$r" -le 170 ] && [ "$g" -ge 120 ] && [ "$g" -le 170 ] && [ "$b" -ge 120 ] && [ "$b" -le 170 ]
}

# The squad's stage notice over the middle: its two lines in the light
# window (its middle darkened by the dark letters) and, below them, the
# stage's field, no window.
notice_shown() {
  local r g b
  read -r r g b _ < <(grab 400 176 150 16) || return 1
  [ "$r" -ge 140 ] && [ "$r" -le 215 ] && [ "$b" -ge 140 ] || return 1
  read -r r g b _ < <(grab 400 206 130 16) || return 1
  [ "$r" -ge 140 ] && [ "$r" -le 215 ] && [ "$b" -ge 140 ] || return 1
  read -r r g b _ < <(grab 400 232 150 16) || return 1
  [ "$r" -le 100 ]
}

# The value of the last "NAME: value" line of the trace.
traced() { grep "^$1: " "$log" | tail -1 | cut -d' ' -f$(($(wc -w <<<"$1") + 1)); }

# next KEY TEXT WHAT: KEY pressed until TEXT shows once more in the trace.
next() {
  press_until "$1" "$2" $(($(count_of "$2") + 1)) || { fail "$3"; return 1; }
}

# True when TEXT shows in the trace after the last LINE.
after_last() {
  awk -v line="$1" -v text="$2" '$0 == line { n = NR } { l[NR] = $0 } END { for (i = n; i <= NR; i++) if (n && l[i] == text) f = 1; exit !f }' "$log"
}

# The squads (57) picked by keys and their battle fought to its return:
# category 0 and its sub-window, the sample's stage, the leader, the
# keeper as a member, the start question's yes (event script 11 enters the
# stage, which holds no enemy, so the squad wins at once); the tally pays
# its rows, the copies are written back and the leader's experience
# reaches the roster; the leader's reward screen (phase 10135) shows the
# leader's portrait in its status window; the stage notice (phase 10132)
# stands over the middle; script 551 opens the base again.
seen_57() {
  check "the $1" not_base
  next k "squad: 9" "squads: no category menu" || return 1
  next k "squad: 1" "squads: no stage list" || return 1
  next k "squad: 2" "squads: the stage was not chosen" || return 1
  next k "squad chosen: 1" "squads: no leader chosen" || return 1
  next i "squad: 7" "squads: the leader was not confirmed" || return 1
  next k "squad chosen: 2" "squads: the keeper did not join" || return 1
  # A candidate is left (the new game's third member): the start asks.
  next i "squad: 8" "squads: the start was not asked" || return 1
  next s "squad answer: 0" "squads: the cursor did not reach yes" || return 1
  next k "script: 11" "squads: the squad did not start" || return 1
  wait_count "task: 6" 1 60 || { fail "squads: the battle was not entered"; return 1; }
  wait_count "battle: phase 1000" 1 120 || { fail "squads: the stage was not won"; return 1; }
  wait_passes 1
  # Two presses: the tally's count ends, then the tally itself.
  next k "squad written back: 2" "squads: the copies were not written back" || return 1
  [ "$(traced "squad leader experience")" -gt 0 ] || fail "squads: the leader's experience did not reach the roster"
  wait_count "battle: phase 10135" 1 60 || { fail "squads: no reward screen"; return 1; }
  wait_passes 1
  check "the squad leader's reward" portrait_grey 80 400 80 40
  next k "battle: phase 10132" "squads: the reward was not confirmed" || return 1
  wait_passes 1
  check "the squad's stage notice" notice_shown
  wait_count "script: 551" 1 60 || { fail "squads: no hand-over to script 551"; return 1; }
  at_base "the $1' return" $(($2 + 1))
}

# The music list (37) in the shops group, whose row the sample's keeper
# opens with the base slot (game flag 3701): the shop refuses the tracks
# nobody played (42 and the list's own 35); listening to the new game's
# track 1 ends with the list's track 35, which that music change marks
# heard, so the shop then sells it; the player lists it beside track 1, and
# it goes into the base slot; leaving through script 10, whose music
# command asks for the base slot, plays 35 again.
seen_shops_37() {
  next s "music row: 1" "music: the cursor did not reach the shop" || return 1
  next k "music: 10" "music: the shop did not open" || return 1
  next s "music row: 1" "music: no second row" || return 1
  next s "music row: 2" "music: no third row" || return 1
  press k
  next w "music row: 1" "music: back to the second row" || return 1
  press k
  wait_passes 1
  [ "$(count_of "music: 11")" -eq 0 ] || fail "music: a track never heard was offered for sale"
  next w "music row: 0" "music: back to the first row" || return 1
  next i "music: 12" "music: track 1 was not listened to" || return 1
  next l "music: 10" "music: the listening did not end" || return 1
  after_last "music: 12" "sound: bgm 35" || fail "music: the listening did not end with track 35"
  next s "music row: 1" "music: the cursor did not reach track 35" || return 1
  next k "music: 11" "music: track 35, heard now, was not offered" || return 1
  next k "music: 10" "music: the purchase did not end" || return 1
  next l "music: 0" "music: the shop did not close" || return 1
  next w "music row: 0" "music: the cursor did not reach the player" || return 1
  next k "music: 23" "music: the player did not open" || return 1
  [ "$(traced "music owned")" -eq 2 ] || fail "music: the bought track is not owned"
  next s "music row: 1" "music: no second owned track" || return 1
  next k "music: 24" "music: no slot choice" || return 1
  # The base slot is the choice's last option (slot 0 stands before it
  # while game flag 2502 is clear): W wraps to it.
  press w
  next k "music: 23" "music: the slot was not set" || return 1
  leave "$1" || return 1
  after_last "script: 10" "sound: bgm 35" || fail "music: the base slot's track 35 did not play on the way to the base"
}

# tour VISIT...: each visit from the base in turn, until one fails.
tour() {
  local entry name type page row task bases
  for entry in "$@"; do
    IFS=: read -r name type page row task <<<"$entry"
    bases=$(count_of "task: 7")
    visit "$name" "$type" "$page" "$row" "$task" || return 1
    # A screen played further than its visit has its own steps (seen_TASK,
    # or seen_GROUP_TASK for one group's alone).
    if declare -F "seen_${group}_$task" >/dev/null; then
      "seen_${group}_$task" "$name" "$bases" || return 1
    elif declare -F "seen_$task" >/dev/null; then
      "seen_$task" "$name" "$bases" || return 1
    else
      check "the $name" not_base
      leave "$name" || return 1
    fi
  done
}

before=$failures
if start "$group"; then
  new_game "$group" && tour "${visits[@]}"
fi
close_game "$group" "$before"

# The second start: the title's Load (where the cursor starts) opens the load
# screen, K on slot 1 (the recent slot) and K on Yes load the save the first
# start left, with the stored crew the writer gave it; the base comes back.
if [ ${#later[@]} -gt 0 ] && slot1; then
  "$writer" crew 1 || fail "the save's crew could not be stored"
  before=$failures
  if start "$group-loaded" && title_load "$group-loaded"; then
    at_base "$group-loaded" 1 && tour "${later[@]}"
  fi
  close_game "$group-loaded" "$before"
fi
echo "run time: $(($(date +%s) - started)) s"
finish
