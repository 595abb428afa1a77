#!/usr/bin/env bash
# A new game played as a player plays it over the sample Data/, by the input
# scripts beside this file (ZANT_INPUT_SCRIPT: keys at counted frames, the
# same on every run). First start, play_new_game.input: the title, New game,
# the opening talk, the base; the base menu's sortie opens the dungeon list,
# whose one map opens the battle; at its first turn the leader comes out of
# the base panel and, from the command menu's Skills, casts its class magic,
# whose area round it holds the enemy beside it, and fells it; the tally; the
# free walk after the battle, where the game saves itself (the autosave
# option is on by default): the notice shows at least 60 frames and
# AutoSave.sav is written; the field menu's save writes slot 1 and its
# closing talk shows the base again. Second start, play_load_game.input: the
# title's Load of slot 1 shows the base with the same party (the game work's
# digest and the party the save trace writes, ZANT_TRACE_SAVES: levels,
# experience, items). The pictures of the scripts' captures are read back;
# the task, battle and save traces give the order, and the battle's trace
# the play records its exit leaves (one battle cleared, one enemy
# defeated, the magic seen in the magic book). Each start ends with a close
# and exit code 0.
set -uo pipefail
game=$1
xclose=$2
capgrab=$3
here=$(dirname "$0")
source "$here/common.sh"
source "$here/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_BATTLE=1 ZANT_TRACE_SAVES=1

# The title at the intro's end: the night backdrop, the four rows' light
# letters (New game's and Load's bands lighter than the sky beside them) and
# the cursor's row, Load, under the blue highlight bar (its right end, past
# the letters, blue; the same place on New game's row the sky, well less
# blue).
title_shown() {
  local r b nb letters
  read -r r _ b _ < <(grab 572 350 20 26) || return 1
  read -r _ _ nb _ < <(grab 572 307 20 26) || return 1
  read -r letters _ < <(grab 412 309 136 22) || return 1
  [ "$b" -ge 130 ] && [ "$b" -gt $((r + 70)) ] && [ "$nb" -lt $((b - 30)) ] && [ "$letters" -ge 60 ]
}

# A screen's text over black (the sample font's glyphs are warm stripes):
# the rectangle X Y W H shows red, the screen's corner X2 Y2 W2 H2 stays
# black.
text_on_black() {
  local r b rr
  read -r r _ b _ < <(grab "$1" "$2" "$3" "$4") || return 1
  read -r rr _ < <(grab "$5" "$6" "$7" "$8") || return 1
  [ "$r" -ge 4 ] && [ "$r" -gt "$b" ] && [ "$rr" -le 2 ]
}
# The opening talk's line in the message window's band at the bottom left
# (the light window's middle darkened by its letters; bare further right).
talk_shown() { inked 180 405 120 20 && parchment 560 470 120 20; }
# The dungeon list: the area's name in the list's first row.
dungeon_list_shown() { text_on_black 58 84 160 20 0 200 400 100; }

# The story map's sky (sample_story.h) at the screen's top (or in the
# rectangle X Y W H given): green, well above red and blue.
story_sky() {
  local r g b rect=("$@")
  [ $# -eq 4 ] || rect=(0 0 960 60)
  read -r r g b _ < <(grab "${rect[@]}") || return 1
  [ "$g" -ge 160 ] && [ "$g" -gt $((r + 60)) ] && [ "$g" -gt $((b + 40)) ]
}
# dark X Y W H: text or a picture darker than the sky there.
dark() {
  local g
  read -r _ g _ _ < <(grab "$@") || return 1
  [ "$g" -le 100 ]
}

# The battle's first turn: the button guide's window with its lines in the
# lower right under the map's sky.
first_turn_shown() { story_sky && inked 615 415 75 80; }

# A unit out on the map: its status in the lower left, the face picture
# (grey in the sample) and the HP bar (blue to green, darker than the sky).
unit_out_shown() {
  local r g b hr hg
  read -r r g b _ < <(grab 70 330 100 100) || return 1
  read -r hr hg _ < <(grab 300 347 150 4) || return 1
  [ "$r" -ge 100 ] && [ "$g" -ge 100 ] && [ "$b" -ge 100 ] && [ $((g - r)) -lt 30 ] &&
    [ "$hg" -lt 200 ] && [ "$hg" -gt $((hr + 40)) ]
}

# blue X Y: the 6 x 6 rectangle from X Y (inside a cell of the skill
# list's area window, 8 pixels a side) is blue.
blue() {
  local r g b
  read -r r g b _ < <(grab "$1" "$2" 6 6) || return 1
  [ "$b" -gt $((r + 60)) ] && [ "$b" -gt $((g + 60)) ]
}
# The skill list with the leader's magic: the area window shows its area,
# the four cells round the user (blue) about the user's own (dark).
skill_area_shown() {
  local b
  blue 231 407 && blue 247 407 && blue 239 399 && blue 239 415 || return 1
  read -r _ _ b _ < <(grab 239 407 6 6) || return 1
  [ "$b" -le 100 ]
}

# The magic's target, the enemy in its area: the enemy's status at the top
# left, its HP bar red.
target_shown() {
  local r g
  read -r r g _ _ < <(grab 60 86 300 6) || return 1
  [ "$r" -gt $((g + 40)) ]
}

# The victory's tally: the bonus rows' lines down the left under the sky,
# which shows above them (the right half holds the background picture the
# story has loaded, from x 416).
victory_shown() { green_band 0 0 400 60 && dark 58 180 24 270; }
# green_band X Y W H: the story map's green, dimmer than its open sky (the
# tally's band shows the lit map through its backdrop).
green_band() {
  local r g b
  read -r r g b _ < <(grab "$@") || return 1
  [ "$g" -ge 120 ] && [ "$g" -gt $((r + 60)) ] && [ "$g" -gt $((b + 40)) ]
}

# The free walk under the story map's sky; the autosave's notice ("Saving...")
# in the band at the screen's middle (bluer than green there), which is the
# green sky again once it ends.
notice_band() {
  local g b
  read -r _ g b _ < <(grab 520 258 22 20) || return 1
  [ "$b" -gt $((g + 20)) ]
}
notice_shown() { story_sky && notice_band; }
notice_gone() { story_sky && ! notice_band; }

# The slot list (its green side panels) with slot 1's icon in the top row:
# the empty slot's grey, or the save icon's brighter one once written.
slot_icon() {
  local r
  read -r r _ _ _ < <(grab 90 140 100 60) || return 1
  echo "$r"
}
slot_1_empty() { dominant G 20 505 40 30 && [ "$(slot_icon)" -le 120 ]; }
slot_1_written() { dominant G 20 505 40 30 && [ "$(slot_icon)" -ge 150 ]; }
# The third row's chapter line: "This file is damaged." reaches well past
# the short empty-slot line: its dark letters there (x 360-410) take 30 or
# more of the row's blue, which shows bare beyond the line's end.
slot_2_damaged() {
  local b bare
  read -r _ _ b _ < <(grab 360 403 50 16) && read -r _ _ bare _ < <(grab 440 403 50 16) || return 1
  [ "$b" -le $((bare - 30)) ]
}

# What a newcomer reads, each a row's text there and not its neighbour's
# (row_differs, base_keeper.sh). The title's rows: New game over Options,
# Options over Exit (off the highlight bar, whose blue alone would differ).
title_rows_read() { row_differs 400 308 160 24 394 && row_differs 400 394 160 24 437; }
# The base with the facility keeper standing at its place, its amber body,
# and the leader at its seat, its blue body over the stone (bare, the floor
# is well less blue than red).
figures_shown() {
  local r b
  read -r r _ b _ < <(grab 279 336 16 8) || return 1
  [ "$r" -ge 180 ] && [ "$b" -le 80 ] || return 1
  read -r r _ b _ < <(grab 466 225 26 22) || return 1
  [ "$b" -ge $((r + 20)) ]
}
# The battle's first turn with the leader out: the enemy's red body and,
# beside it, the leader's blue one under the cell cursor, and the command
# menu's rows (Attack over Skills).
both_units_shown() {
  local r g b
  read -r r g _ _ < <(grab 432 258 14 14) || return 1
  [ "$r" -ge $((g + 100)) ] || return 1
  read -r r _ b _ < <(grab 470 244 20 10) || return 1
  [ "$b" -ge $((r + 50)) ] && row_differs 772 148 128 22 176
}
# The tally's bonus rows (row 5, "12 gold", over row 6, "50").
tally_rows_read() { row_differs 58 322 160 22 350; }
# The save screen's second slot: its name over its empty line.
slot_rows_read() { row_differs 257 250 100 22 282; }

# start NAME INPUT: starts the game with its log, played by the input
# script INPUT (a file beside this one).
start() { play_script "$@"; }

# trace WHAT: the save trace's line "WHAT ..." without its head.
trace() { sed -n "s/^$1 //p" "$log" | head -1; }

new_game() {
  local before=$failures notice records
  anti_alias off
  start new_game play_new_game.input
  look title "new game: the title" title_shown && keep_shot title title
  look title "the title's rows read" title_rows_read
  look talk "the opening talk" talk_shown
  look base "the base" base_shown
  look base "the facility keeper and the leader in the base" figures_shown && keep_shot base base
  look "dungeon list" "the dungeon list" dungeon_list_shown
  look "first turn" "the battle's first turn" first_turn_shown
  look "leader out" "the leader out of the base panel" unit_out_shown && keep_shot "leader out" battle
  look "leader out" "the leader, the enemy and the command menu's rows" both_units_shown
  look "skill list" "the skill list with the magic's area" skill_area_shown
  look target "the magic's target in its area" target_shown
  look victory "the victory's tally" victory_shown
  look victory "the tally's rows read" tally_rows_read && keep_shot victory tally
  look notice "the autosave's notice in the free walk" notice_shown
  look "free walk" "the free walk after the notice" notice_gone
  saved_file AutoSave.sav || fail "the autosave wrote no AutoSave.sav"
  notice=$(sed -n 's/^autosave: done, the notice shown \([0-9]*\) frames$/\1/p' "$log")
  [ "${notice:-0}" -ge 60 ] || fail "the autosave's notice showed ${notice:-no} frames, not 60 or more"
  look "save screen" "the save screen" slot_1_empty
  look "save screen" "the save screen's slot rows read" slot_rows_read && keep_shot "save screen" save
  look saved "slot 1 written in the list" slot_1_written
  saved_file Save_001.sav || fail "slot 1 was not written"
  look "base again" "the base after the save" base_shown
  script_done || fail "new game: the input script did not end"
  [ "$(tasks)" = "27 1 4 7 10 6 14 23 7 " ] || fail "new game: the tasks were $(tasks)"
  in_order 0 50 10 60 62 0 100 1000 1005 1001 || fail "new game: the battle's phases were out of order"
  # The won story map's exit has counted it and the felled enemy in the
  # play records (a new game starts them at 0), and the magic cast is seen
  # in the magic book.
  records=$(sed -n 's/^battle: records //p' "$log" | head -1)
  [[ $records =~ ^battles\ cleared\ ([0-9]+)\ enemies\ defeated\ ([0-9]+)\ magic\ seen\ ([0-9]+) ]] &&
    [ "${BASH_REMATCH[1]}" -eq 1 ] && [ "${BASH_REMATCH[2]}" -eq 1 ] && [ "${BASH_REMATCH[3]}" -eq 1 ] ||
    fail "the battle's exit left the play records at: ${records:-no trace}"
  grep -q "could not be loaded\|is missing or damaged\|cannot be read" "$log" &&
    fail "the path met a file the sample data lacks"
  saved_digest=$(trace "save: slot 1 game work")
  saved_party=$(trace "save: slot 1 party")
  [[ $saved_party =~ class\ 10\ level\ [0-9]+\ exp\ ([0-9]+) ]] && [ "${BASH_REMATCH[1]}" -gt 0 ] ||
    fail "the leader saved without the battle's experience: $saved_party"
  close_game new_game "$before"
}

load_game() {
  local before=$failures saves
  # Slot 2 holds a damaged file for this start (slot 1's first 100 bytes, a
  # header cut short): the list shows its row with the damaged line.
  saves=$(dirname "$(find "$XDG_DATA_HOME" -name Save_001.sav | head -1)")
  head -c 100 "$saves/Save_001.sav" >"$saves/Save_002.sav"
  start load_game play_load_game.input
  look title "load game: the title" title_shown
  look "load screen" "the load screen with slot 1" slot_1_written
  look "load screen" "slot 2's damaged line" slot_2_damaged && keep_shot "load screen" load
  rm -f "$saves/Save_002.sav"
  look base "the base of the loaded game" base_shown && keep_shot base loaded_base
  script_done || fail "load game: the input script did not end"
  [ "$(tasks)" = "27 1 4 24 7 " ] || fail "load game: the tasks were $(tasks)"
  [ -n "$saved_digest" ] && [ "$(trace "load: slot 1 game work")" = "$saved_digest" ] ||
    fail "the game work loaded is not the one saved"
  [ "$(trace "load: slot 1 party")" = "$saved_party" ] ||
    fail "the party loaded ($(trace "load: slot 1 party")) is not the one saved ($saved_party)"
  close_game load_game "$before"
}

saved_digest=
saved_party=
new_game
saved_file Save_001.sav && load_game
finish
