#!/usr/bin/env bash
# The base's facilities as a player reaches them over the sample Data/,
# played by the input scripts beside this file (replays: keys at counted
# frames after waits on the game's events, the same on every run). The
# avatar walks from the leader's seat to the facility keeper (S and A held
# together, let go once the walk's trace shows the keeper in reach), K
# talks, and the keeper's choice (six facilities a page, then "More" on to
# the next page and "Leave") runs the script that opens that facility type; each
# facility is seen (the base's sky gone, its task in the trace) and left by
# its cancel until the base comes back with its field.
#
# First start (facilities_tour.input), a new game: the facility frame (type
# 70: its caption, the bag's charm in the sell list's menu preview, gone
# again on the shop's menu; its cancel starts event script 10 while the
# frame's task stays, and the script brings the base back), the save screen
# (110) writing slot 2, the encyclopedia (230: the item book with the charm
# marked, then the record pages and a page turn), the survival entry (200),
# the character world (170) and the dungeon list (30, whose cancel starts
# the departure script, which takes the base back while the list is open);
# the event scene (300: its own sky while it
# lasts, its script opens the base again), the event viewer (281: its two
# pages opened in turn), the hospital, the skills, the item-world gate (its
# caption; an item's world entered by event script 13) and the save screen writing
# slot 1; the colours, the classes, the committee, the exchange, the save
# icons, the one-time shop, the class prices and the special shop; the
# squads (a squad picked and its stage, which holds no enemy, won at once:
# the tally, the leader's reward, the stage notice, script 551 to the
# base); the music list (its menu's side rows, the shop's and the player's
# captions in the caption window, the player's side rows, its stop entry
# while track 1 plays and gone once stopped; the tracks nobody
# heard refused, track 1 listened
# to ends with the list's track 35, which is then sold and set in the base
# slot, and the base's music command plays it on the way back); last the
# map editor (250), left by its main menu's cancel through event script 61,
# and the keeper's list closed by L (its talk ends; K talks anew).
# Second start (facilities_load.input): the title's Load loads slot 2 (the
# game work as the save wrote it) and the delete screen (180) removes its
# file. Third start (facilities_crew.input): slot 1, to which the save
# writer ($5) has given a crew the ship editor stored, is loaded; the
# survival entry starts a run with that crew (event script 13 opens the base
# again) and the dungeon list's map opens a battle. And the first start's
# script played again with every frame drawn, up to slot 2's save, saves
# the same game work and captures the same pictures at the same passes as
# the run that drew only the captured frames.
# Checks by the task trace (ZANT_TRACE_TASKS), the script and talk trace
# (ZANT_TRACE_SCRIPTS, with the screens' own state lines), the battle's
# phases (ZANT_TRACE_BATTLE), the music requests (ZANT_TRACE_SOUND), the
# saves (ZANT_TRACE_SAVES), the save files and the pictures of the scripts'
# captures; each start ends with a close and exit code 0.
set -uo pipefail
game=$1
xclose=$2
capgrab=$3
writer=$4
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SCRIPTS=1 ZANT_TRACE_BATTLE=1 ZANT_TRACE_SOUND=1 \
  ZANT_TRACE_SAVES=1
started=$(date +%s)

slot_file() { find "$XDG_DATA_HOME" -name "Save_00$1.sav" -size +0 2>/dev/null | grep -q .; }

# ---- the facility frame, the save screen and the encyclopedia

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
frame_shown() { not_base && caption_shown; }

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
# slot N, from the ZANT_TRACE_SAVES line.
work_digest() { grep -m1 "^$1: slot $2 game work " "$3" | awk '{print $NF}'; }

# empty_at X Y W H: nothing drawn there, pure black (beside text_at's glyphs,
# base_keeper.sh).
empty_at() {
  local r g b
  read -r r g b _ < <(grab "$@") || return 1
  [ $((r + g + b)) -eq 0 ]
}

# The item-world gate's caption at the top, in the caption window's place
# on the facility frame (a screen that never set its caption leaves it
# black).
gate_caption_shown() { not_base && text_at 440 68 40 14; }

# ---- the story's screens

# The event scene's map: its background shows that map's sky (orange:
# red well above blue) above its ground, at the screen's top left, not the
# base's.
scene_shown() {
  local r b
  read -r r _ b _ < <(grab 0 0 200 100) || return 1
  [ "$r" -ge 200 ] && [ "$r" -gt $((b + 100)) ]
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

# The dungeon list: the story map's area in the list's first row, the screen
# below the list dark.
dungeon_list_shown() {
  local rr
  text_row 58 84 || return 1
  read -r rr _ < <(grab 0 200 400 100) || return 1
  [ "$rr" -le 2 ]
}

# ---- the shops' screens

# A light grey near 144 (the sample's portraits) fills the rectangle.
portrait_grey() {
  local r g b
  read -r r g b _ < <(grab "$@") || return 1
  [ "$r" -ge 120 ] && [ "$r" -le 170 ] && [ "$g" -ge 120 ] && [ "$g" -le 170 ] && [ "$b" -ge 120 ] && [ "$b" -le 170 ]
}

# The squad's stage notice over the middle: its two lines of text (the
# light window darkened by its letters) and the map's ground below them.
notice_line() {
  local r g
  read -r r g _ _ < <(grab "$@") || return 1
  [ "$r" -ge 120 ] && [ "$r" -le 220 ] && [ "$g" -ge 120 ]
}
notice_shown() {
  local r
  notice_line 400 176 150 16 && notice_line 400 206 130 16 || return 1
  read -r r _ < <(grab 400 232 150 16) || return 1
  [ "$r" -le 100 ]
}

# The music list's screens. On entry: the menu's side window at the bottom
# right, its two rows' texts. The shop: its caption in the caption window
# at the top, nothing where the caption stood before that window held it.
# The player: its caption there too; the side window's four rows (the
# player's keys), the row above them empty; the stop entry at the list's
# top right not shown before a track plays.
music_menu_shown() { not_base && text_at 758 372 40 16 && text_at 758 400 40 16; }
music_shop_shown() { text_at 430 36 80 14 && empty_at 410 74 80 14; }
music_player_shown() {
  local y
  text_at 430 36 80 14 || return 1
  for y in 361 389 417 445; do text_at 614 $y 40 16 || return 1; done
  empty_at 614 333 40 16 && bare_window 560 115 20 14
}
# While a track plays: the stop entry at the list's top right, the now
# playing line and track 1's help at the left; once stopped, the entry and
# the help gone again, their windows' light middle bare there (the letters
# take it from about 220 to 185 or less).
bare_window() {
  local r g
  read -r r g _ _ < <(grab "$@") || return 1
  [ "$r" -ge 205 ] && [ "$g" -ge 195 ]
}
music_playing_shown() { text_at 560 115 20 14 && text_at 60 115 40 14 && text_at 60 151 40 12; }
music_stopped_shown() { bare_window 560 115 20 14 && bare_window 60 151 40 12; }

# ---- the log

# The value of the last "NAME: value" line of the trace.
traced() { grep "^$1: " "$log" | tail -1 | cut -d' ' -f$(($(wc -w <<<"$1") + 1)); }
# before_mark LABEL: the log up to the input script's mark LABEL.
before_mark() { sed "/^input script: mark $1 (pass/q" "$log"; }
# True when TEXT shows in the trace after the last LINE.
after_last() {
  awk -v line="$1" -v text="$2" '$0 == line { n = NR } { l[NR] = $0 } END { for (i = n; i <= NR; i++) if (n && l[i] == text) f = 1; exit !f }' "$log"
}
# entered TASK: the task trace shows TASK entered.
entered() { grep -qx "task: $1" "$log" || fail "task $1 was not entered"; }

# visited NAME TASK WHAT: the capture NAME shows a screen of TASK's, not the
# base; and the capture "NAME left" the base again.
visited() {
  look "$1" "$3" not_base
  entered "$2"
  look "$1 left" "$3: the base again after its cancel" base_shown
}

tour() {
  local before=$failures
  anti_alias off
  play_script tour facilities_tour.input
  look base "the base" base_shown
  # The facility frame.
  look "keeper rows" "the keeper's first page of facilities, its rows read" row_differs 98 34 140 22 62 &&
    keep_shot "keeper rows" keeper_list
  look frame "the facility frame and the item shop's caption" frame_shown
  look frame "the item shop's menu rows read (Sell over Talk)" row_differs 734 371 120 22 399 &&
    keep_shot frame item_shop
  entered 11
  look "sell list" "the bag's charm in the sell list's preview" charm_shown 622 340
  look "shop menu" "no preview on the shop's menu" no_charm 622 340
  look "frame left" "the base after the facility frame" base_shown
  # The save screen: slot 2.
  look "save screen" "the save screen" not_base
  look "slot 2 saved" "the slot list with slot 2 saved" slot_list_shown
  slot_file 2 || fail "slot 2 was not written"
  saved_digest=$(work_digest save 2 "$log")
  [ -n "$saved_digest" ] || fail "the save traced no game work digest"
  look "save left" "the base after the save screen" base_shown
  # The encyclopedia.
  look encyclopedia "the encyclopedia" not_base
  look "item book" "the item book" not_base
  look "charm marked" "the charm marked in the item book" charm_shown 790 186
  look category "the preview closed with the category" no_charm 790 186
  look "record pages" "the record pages" not_base
  look "turned page" "the turned record page" not_base
  [ "$(before_mark "encyclopedia top" | grep '^task: ' | tail -1)" = "task: 46" ] ||
    fail "the encyclopedia left before its top menu's cancel"
  look "encyclopedia left" "the base after the encyclopedia" base_shown
  visited survival 43 "the survival entry"
  visited "character world" 16 "the character world"
  # The dungeon list's cancel starts the departure script, which takes the
  # base back while the list is open.
  visited "dungeon list" 10 "the dungeon list"
  # The event scene: its own sky while it lasts; it takes no input and its
  # script opens the base again.
  look "event scene" "the event scene's sky" scene_shown
  entered 53
  look "event scene left" "the base after the event scene" base_shown
  # The event viewer's two pages.
  look "viewer pages" "the event viewer's two pages" viewer_rows_shown 2
  entered 51
  look "viewer page 1" "the first page's two events" viewer_rows_shown 2
  look "viewer page 2" "the second page's one event" viewer_rows_shown 1
  look "event viewer left" "the base after the event viewer" base_shown
  visited hospital 12 "the hospital"
  visited skills 13 "the skills"
  # The item-world gate: an item's world entered by event script 13, whose
  # sample script opens the base again.
  look "item world gate" "the item-world gate and its caption" gate_caption_shown
  entered 15
  look "item world left" "the base after the item's world" base_shown
  grep -qx "script: 13" "$log" || fail "the item's world was not entered"
  # The save screen again: slot 1.
  look "save screen 1" "the save screen" not_base
  look "save 1 left" "the base after the second save" base_shown
  slot_file 1 || fail "slot 1 was not written"
  local shop
  for shop in "colours:38" "classes:39" "committee:41" "exchange:42" "save icons:44" "one-time shop:45" \
              "class prices:40" "special shop:54"; do
    visited "${shop%:*}" "${shop#*:}" "the ${shop%:*}"
  done
  squads
  music
  visited "map editor" 48 "the map editor"
  script_done || fail "the tour's input script did not end"
  # The keeper's list closed by L: a cancelled choice takes the page's last
  # row, Leave, so the talk ends, and the next K starts a talk of the
  # keeper's first page again (were More the last row, the page would turn
  # and K would open that page's first facility).
  local closing
  closing=$(sed -n '/^input script: mark keeper list (pass/,/^input script: mark keeper closed (pass/p' "$log")
  [ "$(grep -cE '^talk: 320002[0-4]$' <<<"$closing")" -eq 2 ] ||
    fail "L did not close the keeper's list (talks $(grep -cE '^talk: 320002[0-4]$' <<<"$closing"))"
  grep -qE '^script: 5[0-9]' <<<"$closing" && fail "the keeper's list opened a facility on L and K"
  grep -qx "script: 61" "$log" || fail "the map editor was not left through event script 61"
  # Each facility's cancel starts event script 10 while the facility's task
  # stays current, and the base follows it.
  [ "$(grep -A1000 "^script: 10$" "$log" | grep -m1 "^task: ")" = "task: 7" ] ||
    fail "a task other than the base followed event script 10"
  close_game tour "$before"
}

# The squads (57) picked by keys and their battle fought to its return:
# category 0 and its sub-window, the sample's stage, the leader, the keeper
# as a member (a candidate is left, the new game's third member: the start
# asks), the start question's yes (event script 11 enters the stage, which
# holds no enemy, so the squad wins at once); the tally pays its rows, the
# copies are written back and the leader's experience reaches the roster;
# the leader's reward screen (phase 10135) shows the leader's portrait in
# its status window; the stage notice (phase 10132) stands over the
# middle; script 551 opens the base again.
squads() {
  look squads "the squads" not_base
  entered 57
  look "squads left" "the base after the squad's return" base_shown
  local expected="squad: 9|squad: 1|squad: 2|squad chosen: 1|squad: 7|squad chosen: 2|squad: 8|squad answer: 0|script: 11|task: 6|battle: phase 1000|squad written back: 2|battle: phase 10135|battle: phase 10132|script: 551|task: 7"
  awk -v want="$expected" 'BEGIN { n = split(want, w, "|"); i = 1 } i <= n && $0 == w[i] { ++i } END { exit i <= n }' "$log" ||
    fail "squads: the squad's road differs: $(grep -E '^(squad|task|script|battle: phase)' "$log" | sed -n '/^task: 57$/,$p' | tr '\n' ' ')"
  [ "$(traced "squad leader experience")" -gt 0 ] || fail "squads: the leader's experience did not reach the roster"
  look "squad reward" "the squad leader's reward" portrait_grey 80 400 80 40
  look "stage notice" "the squad's stage notice" notice_shown
}

# The music list (37), whose row the sample's keeper opens with the base
# slot (game flag 3701): the shop refuses the tracks nobody played (42 and
# the list's own 35); listening to the new game's track 1 ends with the
# list's track 35, which that music change marks heard, so the shop then
# sells it; the player lists it beside track 1, and it goes into the base
# slot; leaving through script 10, whose music command asks for the base
# slot, plays 35 again.
music() {
  look "music list" "the music list's menu and its side rows" music_menu_shown
  look "music shop" "the music shop's caption in its window" music_shop_shown
  look "music player" "the music player's caption and side rows" music_player_shown
  look "music playing" "the player's stop entry and now playing while track 1 plays" music_playing_shown
  look "music stopped" "the player without its stop entry once stopped" music_stopped_shown
  entered 37
  look "music left" "the base after the music list" base_shown
  [ "$(before_mark "nothing offered" | sed -n '/^task: 37$/,$p' | grep -c "^music: 11$")" -eq 0 ] ||
    fail "music: a track never heard was offered for sale"
  after_last "music: 12" "sound: bgm 35" || fail "music: the listening did not end with track 35"
  grep -qx "music: 11" "$log" || fail "music: track 35, heard now, was not offered"
  [ "$(traced "music owned")" = 2 ] || fail "music: the bought track is not owned"
  grep -qx "music: 24" "$log" || fail "music: no slot choice"
  after_last "script: 10" "sound: bgm 35" || fail "music: the base slot's track 35 did not play on the way to the base"
}

# The title's Load (where the cursor starts once a save exists) opens the
# load screen; slot 2 and Yes load it and the base comes back with the game
# work as the save wrote it; then the keeper's delete screen (180) removes
# slot 2's file.
load_and_delete() {
  local before=$failures
  play_script load facilities_load.input
  look "loaded base" "the base of the loaded game" base_shown
  [ "$(work_digest load 2 "$log")" = "$saved_digest" ] ||
    fail "the game work loaded from slot 2 is not the one saved ($(work_digest load 2 "$log") against $saved_digest)"
  look "delete screen" "the delete screen" not_base
  entered 25
  wait_mark deleted || fail "the delete screen's script did not get to its end"
  slot_file 2 && fail "the delete screen left slot 2's file"
  look "delete left" "the base after the delete screen" base_shown
  script_done || fail "the load's input script did not end"
  close_game load "$before"
}

# The survival entry (43) with the crew the loaded save holds: the menu's
# first sub-mode, the bag's second entry (a charm: the item's world took the
# first), crew 1 and the question's yes (each mode, step and question in
# the screen's trace): the run starts with event script 13, whose sample
# script opens the base again. The dungeon list (10): the area (event script
# 31), the map (script 11), which enters it and opens the battle (task 6).
crew_start() {
  local before=$failures
  "$writer" crew 1 || fail "the save's crew could not be stored"
  play_script crew facilities_crew.input
  look "crew base" "the base of the game with a crew" base_shown
  look "survival entry" "the survival entry" not_base
  entered 43
  look "survival run left" "the base after the survival run" base_shown
  local expected="survival mode: 1|survival step: 3|survival confirm: 1|script: 13|task: 7"
  awk -v want="$expected" 'BEGIN { n = split(want, w, "|"); i = 1 } i <= n && $0 == w[i] { ++i } END { exit i <= n }' "$log" ||
    fail "the survival run with the stored crew did not start: $(grep -E '^(survival|script|task)' "$log" | tr '\n' ' ')"
  look "dungeon list" "the dungeon list" dungeon_list_shown
  script_done || fail "the map entered did not open the battle"
  grep -qx "script: 31" "$log" || fail "the dungeon list's area was not chosen"
  grep -qx "script: 11" "$log" || fail "the dungeon list's map was not entered"
  close_game crew "$before"
}

# The replay drawn whole: the tour's script again in a user folder of its
# own with every frame drawn (ZANT_DRAW_ALL_FRAMES), up to slot 2's save:
# the game work it saves and every picture it captures are those of the run
# that drew only the captured frames, at the same passes. Drawing a frame or
# not changes nothing of the game.
drawn_whole() {
  local before=$failures tour_log=$log tour_shots=$shots label file differ=0
  local own="$tmp/drawn-data"
  mkdir -p "$own"
  XDG_DATA_HOME=$own anti_alias off
  XDG_DATA_HOME=$own ZANT_DRAW_ALL_FRAMES=1 play_script drawn facilities_tour.input
  wait_capture "slot 2 saved" || fail "drawn whole: the replay did not get to slot 2's save"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
  [ -n "$saved_digest" ] && [ "$(work_digest save 2 "$log")" = "$saved_digest" ] ||
    fail "drawn whole: the game work saved to slot 2 is $(work_digest save 2 "$log"), drawn only where captured $saved_digest"
  for label in base frame "sell list" "shop menu" "frame left" "save screen" "slot 2 saved"; do
    file="${label// /_}.ppm"
    cmp -s "$shots/$file" "$tour_shots/$file" || { differ=$((differ + 1)); echo "drawn whole: the capture \"$label\" differs"; }
    [ "$(grep -F "input script: capture $label (pass" "$log")" = "$(grep -F "input script: capture $label (pass" "$tour_log")" ] ||
      fail "drawn whole: the capture \"$label\" came at another pass"
  done
  [ "$differ" -eq 0 ] || fail "drawn whole: $differ captures differ from those drawn only where captured"
  case_done drawn "$log" "$before"
}

saved_digest=
tour
drawn_whole
slot_file 2 && load_and_delete
slot_file 1 && crew_start
echo "run time: $(($(date +%s) - started)) s"
finish
