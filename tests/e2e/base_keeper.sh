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

# text_at X Y W H: the sample font's warm glyphs in the rectangle (red above
# blue, dim on a dark screen); dark_text X Y W H: a text in the base colour,
# near black, fills it.
text_at() {
  local r b
  read -r r _ b _ < <(grab "$@") || return 1
  [ "$r" -ge 4 ] && [ "$r" -gt "$b" ]
}
dark_text() {
  local r g b
  read -r r g b _ < <(grab "$@") || return 1
  [ "$r" -le 30 ] && [ "$g" -le 30 ] && [ "$b" -le 30 ]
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
