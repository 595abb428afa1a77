# Shared by the end-to-end scripts that look at the game's pictures over the
# sample Data/ (sourced after common.sh, with $xclose and $capgrab set):
# pixel checks on the captures of an input script (grab, dominant, the
# base's sky) and the close that ends a start.
# The keys that walk to the facility keeper and open a facility live in the
# runs' input scripts (facilities_tour.input shows each step).

# grab X Y W H: "R G B r g b", the mean colour of the rectangle of the
# game's 960 x 544 screen and of the rest of it, in the capture that look
# reads ($shot).
grab() {
  local line
  [ -n "${shot:-}" ] || return 1
  line=$("$capgrab" "$shot" "$@" 2>/dev/null) || return 1
  read -r _ r g b _ rr rg rb <<<"$line"
  echo "$r $g $b $rr $rg $rb"
  echo "grab ${shot##*/} $* -> $line" >>"$log.frames"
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
  [ "$r" -ge 110 ] && [ "$r" -le 208 ] && [ "$g" -ge 100 ] && [ "$r" -ge "$b" ]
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

# text_at X Y W H: a text in the rectangle: warm letters on a dark screen
# (red above blue, dim) or dark ones on a window's light middle (warm too,
# and darker than its bare 220); dark_text X Y W H: a text in the base
# colour, near black, fills it.
text_at() {
  local r b
  read -r r _ b _ < <(grab "$@") || return 1
  [ "$r" -ge 4 ] && [ "$r" -gt "$b" ] && [ "$r" -le 208 ]
}
dark_text() {
  local r g b
  read -r r g b _ < <(grab "$@") || return 1
  [ "$r" -le 30 ] && [ "$g" -le 30 ] && [ "$b" -le 30 ]
}

# cells X Y W H: the mean brightness ((R + G + B) / 3) of eight equal cells
# side by side across the rectangle, on one line.
cells() {
  local i r g b w=$(($3 / 8)) out=
  for i in 0 1 2 3 4 5 6 7; do
    read -r r g b _ < <(grab $(($1 + i * w)) "$2" "$w" "$4") || return 1
    out+="$(((r + g + b) / 3)) "
  done
  echo "$out"
}

# row_differs X Y W H Y2: the text row in the rectangle is there (its cells'
# brightness spans 15 or more: letters on a window or a backdrop, where a bare
# band is even) and is not the row of the same size at Y2 (some cell differs
# from that row's by 12 or more: another text, not the same one drawn twice
# nor a blank row).
row_differs() {
  local a b
  a=$(cells "$1" "$2" "$3" "$4") && b=$(cells "$1" "$5" "$3" "$4") || return 1
  awk -v a="$a" -v b="$b" 'BEGIN {
    n = split(a, x, " "); split(b, y, " "); lo = 999; hi = -1; apart = 0
    for (i = 1; i <= n; ++i) {
      if (x[i] < lo) lo = x[i]; if (x[i] > hi) hi = x[i]
      d = x[i] - y[i]; if (d < 0) d = -d; if (d > apart) apart = d
    }
    exit !(hi - lo >= 15 && apart >= 12) }'
}

# keep_shot LABEL NAME: with ZANT_E2E_SHOTS naming a folder, the picture of
# the capture LABEL goes there as NAME.png, at the game's 960 x 544
# (docs/title.png and docs/battle.png are e2e.play's).
keep_shot() {
  [ -n "${ZANT_E2E_SHOTS:-}" ] || return 0
  mkdir -p "$ZANT_E2E_SHOTS"
  "$capgrab" --png "$(capture_file "$1")" "$ZANT_E2E_SHOTS/$2.png" || fail "could not keep the picture $2"
}

# Any screen but the base: the sky is gone from the screen's top.
not_base() { ! base_shown; }

# close_game NAME FAILURES_BEFORE: closes the window as a window manager
# does, waits for the end: exit code 0 and every shut-down step; the case is
# counted (its log and pixel reads shown when it failed).
close_game() {
  "$xclose" "$title" $((5 * slowdown)) || fail "$1: could not close the game window"
  wait_exit
  [ $rc -eq 0 ] || fail "$1: the game exited with $rc, expected 0"
  check_shutdown "$1" "$log"
  [ -f "$log.frames" ] && [ "$failures" -ne "$2" ] && cat "$log.frames"
  case_done "$1" "$log" "$2"
}
