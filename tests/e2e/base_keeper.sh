# Shared by the end-to-end scripts that play from the base over the sample
# Data/ (sourced after common.sh, with $game, $xkeys, $xclose and $xgrab
# set): starting the game with its log, the base's field seen by its sky,
# the facility keeper's talk, whose rows open each facility type, and pixel
# checks (grab, dominant). Waits
# count task switches and the game loop's passes, never seconds.

# grab X Y W H: "R G B r g b", the mean colour of the rectangle of the
# game's 960 x 544 screen and of the rest of the window.
grab() {
  local line
  line=$("$xgrab" "$title" "$@" 2>/dev/null) || return 1
  read -r _ r g b _ rr rg rb <<<"$line"
  echo "$r $g $b $rr $rg $rb"
  echo "grab $* -> $line" >>"$log.frames"
}

# shot NAME: with ZANT_E2E_SHOTS naming a folder (and the run given xshot),
# the screen as it stands goes there as NAME.png.
shot() {
  [ -n "${ZANT_E2E_SHOTS:-}" ] && [ -n "${xshot:-}" ] || return 0
  mkdir -p "$ZANT_E2E_SHOTS"
  "$xshot" "$title" "$ZANT_E2E_SHOTS/$1.png" || fail "could not take the picture $1"
}

# The base's field under its sky: the top of the screen is blue, well above
# red (the stone floor's far edge and the windows take a little of it), and
# bluer than the rest.
base_shown() {
  local r b rb
  read -r r _ b _ _ rb < <(grab 0 0 960 60) || return 1
  [ "$b" -ge 160 ] && [ "$b" -gt $((r + 40)) ] && [ "$b" -gt "$rb" ]
}

# The sample's windows are light with dark letters. parchment X Y W H: the
# rectangle shows a window's light middle; inked X Y W H: a band of a
# window's text, darker than the bare middle for its letters, lighter than
# anything else.
parchment() {
  local r g b
  read -r r g b _ < <(grab "$@") || return 1
  [ "$r" -ge 170 ] && [ "$g" -ge 160 ] && [ "$b" -ge 130 ] && [ "$r" -ge "$b" ]
}
inked() {
  local r g b
  read -r r g b _ < <(grab "$@") || return 1
  [ "$r" -ge 110 ] && [ "$r" -le 220 ] && [ "$g" -ge 100 ] && [ "$r" -ge "$b" ]
}

# dominant R|G|B X Y W H: the rectangle's mean colour is mostly that
# primary (the sample's slot list sheets are plain red, green and blue).
dominant() {
  local r g b
  read -r r g b _ < <(grab "${@:2}") || return 1
  case $1 in
    R) [ "$r" -gt $((g + 60)) ] && [ "$r" -gt $((b + 60)) ] ;;
    G) [ "$g" -gt $((r + 60)) ] && [ "$g" -gt $((b + 60)) ] ;;
    B) [ "$b" -gt $((r + 60)) ] && [ "$b" -gt $((g + 60)) ] ;;
  esac
}

# Any screen but the base: the sky is gone from the screen's top.
not_base() { ! base_shown; }

# check_within WHAT PASSES PREDICATE...: the predicate holds within PASSES
# looks, a pass of the loop apart (a view the camera is still moving
# towards takes more than one). A view not shown is pictured (see shot).
check_within() {
  local what=$1 limit=$2
  shift 2
  for _ in $(seq 1 "$limit"); do
    "$@" && return 0
    wait_passes 1 || break
  done
  shot "not-shown-${what//[^A-Za-z0-9]/_}"
  fail "$what: not shown"
}
# check WHAT PREDICATE: the predicate holds at once or a pass later.
check() {
  local what=$1
  shift
  check_within "$what" 2 "$@"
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

# The sample keeper's class: the free walk traces it ("reach: 20") while
# the leader stands within its talk's reach, and 0 once no one is.
keeper_class=20
# reach: the class the last "reach:" line since the last task switch names
# (empty before the base's walk has traced its first frame).
reach() { awk '/^task: /{r=""} /^reach: /{r=$2} END{print r}' "$log"; }

# wait_reach: true once the walk has traced whom the leader reaches (within
# 10 passes).
wait_reach() {
  local until=$(($(passes) + 10))
  while [ -z "$(reach)" ]; do
    alive && [ "$(passes)" -le "$until" ] || return 1
    sleep 0.05
  done
}

# walk_to_keeper WHAT: S and A held together walk the leader from its seat
# along the map under the base's camera toward the keeper, and are let go as
# soon as the trace shows the keeper in reach. Pressed against the keeper on
# its axis, the leader would stay there; but a frame that reads only one of
# the two keys (under load the game can read them apart) puts it off the
# axis, and held on it slides round the keeper and past within some dozens
# of frames: so the walk ends on the trace, never after a count of passes.
# True once the keeper is still in reach with both keys let go.
walk_to_keeper() {
  local reaches downs ups
  reaches=$(count_of "reach: $keeper_class")
  downs=$(key_reads down)
  ups=$(key_reads up)
  "$xkeys" "$title" down s down a || { fail "$1: could not walk"; return 1; }
  wait_reads down $((downs + 2)) || fail "$1: the game did not read the walk's keys"
  # Well under a pass of walking; the check below tells where it ended.
  wait_count "reach: $keeper_class" $((reaches + 1)) 10
  "$xkeys" "$title" up s up a || fail "$1: could not stop walking"
  wait_reads up $((ups + 2)) || fail "$1: the game did not read the walk's end"
  # The frame that reads the keys let go traces where the last step ended.
  wait_passes 1
  [ "$(reach)" = $keeper_class ] ||
    { fail "$1: the walk did not stop the leader in the keeper's reach (reach: $(reach))"; return 1; }
}

# keeper TYPE PAGE ROW: from the base's free walk, walks to the keeper
# (unless the leader stands in its reach already) and talks to it, pages on
# PAGE times by "More", moves down ROW rows and decides; true once the
# script opening TYPE has started.
keeper() {
  local type=$1 page=$2 row=$3 talks before
  talks=$(keeper_talks)
  before=$(count_of "script: $((5000 + type))")
  # The walk's first frame traces whom the leader reaches.
  wait_reach || { fail "$type: the free walk traced no reach"; return 1; }
  if [ "$(reach)" != $keeper_class ]; then
    walk_to_keeper "$type" || return 1
  fi
  for _ in 1 2 3; do
    press k
    wait_passes 1
    [ "$(keeper_talks)" -gt "$talks" ] && break
  done
  [ "$(keeper_talks)" -gt "$talks" ] ||
    { fail "$type: the keeper's talk did not start ($(grep "^no talk: " "$log" | tail -1))"; return 1; }
  for p in $(seq 1 "$page"); do
    # Down to "More" (the seventh row, below the page's six facilities),
    # each row seen in the choice trace.
    for r in $(seq 1 6); do
      press_until s "choice: $r" $(($(count_of "choice: $r") + 1)) || { fail "$type: the choice cursor did not reach row $r"; return 1; }
    done
    press_until k "talk: $((2002600 + p))" $(($(count_of "talk: $((2002600 + p))") + 1)) ||
      { fail "$type: the keeper's page $p did not show"; return 1; }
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

# title_load NAME: from the title, K on Load (where the cursor starts) opens
# the load screen, K on the recent slot and K on the box's Yes load it; true
# once the loaded game enters the base.
title_load() {
  press k
  wait_count "task: 24" 1 120 || { fail "$1: Load did not open the load screen"; return 1; }
  wait_passes 2
  press k
  wait_passes 1
  press_until k "task: 7" 1
}

# new_game NAME: from the title (the cursor on New game after W), the
# opening talk pressed on, until the base shows its field.
new_game() {
  press w
  wait_passes 1
  press k
  wait_passes 2
  press_until k "task: 7" 1
  at_base "$1" 1
}
