#!/usr/bin/env bash
# The base's other facilities as a player reaches them, over the sample
# Data/: a new game walks from the leader's seat to the facility keeper, and
# each facility of one group is opened from the keeper's talk (its page and
# row), seen (the base's sky gone, its task in the trace) and left again by
# its cancel until the base comes back. Group "story": the event scene, the
# event viewer, the item-world gate, the hospital, the skills
# and the music list. Group "shops": the colours, the classes, the
# committee, the exchange, the save icons, the one-time shop, the class
# prices and the special shop; then a squad picked in the squads and its
# battle fought to its return, and a track bought in the music list and
# set in the base slot, which the story's music command then plays. Checks
# by the task trace (ZANT_TRACE_TASKS), the script, talk and screen state
# trace (ZANT_TRACE_SCRIPTS), the battle's phases (ZANT_TRACE_BATTLE), the
# music requests (ZANT_TRACE_SOUND) and pixels read back; waits count the
# game loop's passes, never seconds.
set -uo pipefail
game=$1
xkeys=$2
xclose=$3
xgrab=$4
group=$5
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/base_keeper.sh"
export ZANT_TRACE_TASKS=1 ZANT_TRACE_FRAMES=1 ZANT_TRACE_SCRIPTS=1 ZANT_TRACE_BATTLE=1 ZANT_TRACE_SOUND=1
started=$(date +%s)

# A light grey near 144 (the sample's portraits) fills the rectangle.
portrait_grey() {
  local r g b
  read -r r g b _ < <(grab "$@") || return 1
  [ "$r" -ge 120 ] && [ "$r" -le 170 ] && [ "$g" -ge 120 ] && [ "$g" -le 170 ] && [ "$b" -ge 120 ] && [ "$b" -le 170 ]
}

# The squad's stage notice over the middle: its two lines of text (the
# sample's windows draw no frame) and nothing below them.
notice_shown() {
  local r g b
  read -r r g b _ < <(grab 400 176 150 16) || return 1
  [ "$r" -ge 4 ] && [ "$g" -ge 4 ] || return 1
  read -r r g b _ < <(grab 400 206 130 16) || return 1
  [ "$r" -ge 4 ] && [ "$g" -ge 4 ] || return 1
  read -r r g b _ < <(grab 400 232 150 16) || return 1
  [ $((r + g + b)) -le 3 ]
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

# The squads (type 1500) picked by keys and their battle fought to its
# return: category 0 and its sub-window, the sample's stage, the leader,
# the keeper as a member, the start question's yes (event script 11
# enters the stage, which holds no enemy, so the squad wins at once);
# the tally pays its rows, the copies are written back and the leader's
# experience reaches the roster; the leader's reward screen (phase 10135)
# shows the leader's portrait in its status window; the stage notice
# (phase 10132) stands over the middle; script 551 opens the base again.
squad_battle() {
  local bases
  bases=$(count_of "task: 7")
  visit squads 1500 3 1 57 || return 1
  check "the squads" not_base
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
  at_base "the squads' return" $((bases + 1))
}

# The music list (type 130), whose row the sample's keeper opens with the
# base slot (game flag 3701): the shop refuses the tracks nobody played
# (42 and the list's own 35); listening to the new game's track 1 ends with
# the list's track 35, which that music change marks heard, so the shop then
# sells it; the player lists it beside track 1, and it goes into the base
# slot; leaving through script 10, whose music command asks for the base
# slot, plays 35 again.
music_slot() {
  visit music 130 1 5 37 || return 1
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
  leave music || return 1
  after_last "script: 10" "sound: bgm 35" || fail "music: the base slot's track 35 did not play on the way to the base"
}

# name, facility type, keeper page, row on the page, task.
case $group in
  story)
    visits=("event scene:300:0:6:53" "event viewer:281:1:0:51" "item world:60:1:1:15"
            "hospital:80:1:3:12" "skills:120:1:4:13" "music:130:1:5:37") ;;
  shops)
    visits=("colours:140:1:6:38" "classes:150:2:0:39" "committee:160:2:1:41" "exchange:190:2:2:42"
            "save icons:210:2:3:44" "one-time shop:220:2:4:45" "class prices:260:2:6:40"
            "special shop:310:3:0:54") ;;
  *) echo "unknown group $group"; exit 2 ;;
esac

before=$failures
if start "$group"; then
  if new_game "$group"; then
    for entry in "${visits[@]}"; do
      IFS=: read -r name type page row task <<<"$entry"
      bases=$(count_of "task: 7")
      visit "$name" "$type" "$page" "$row" "$task" || break
      if [ "$type" = 300 ]; then
        # The event scene draws the current terrain under its sky, as the
        # base does, and takes no input: its script opens the base again.
        at_base "$name" $((bases + 1)) || break
      else
        check "the $name" not_base
        leave "$name" || break
      fi
    done
    if [ "$group" = shops ] && [ "$failures" -eq "$before" ]; then
      squad_battle && music_slot
    fi
  fi
fi
close_game "$group" "$before"
echo "run time: $(($(date +%s) - started)) s"
finish
