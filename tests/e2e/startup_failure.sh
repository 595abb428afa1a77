#!/usr/bin/env bash
# A graphics start-up that fails shows its box and the program then ends, with
# exit code 1 and the full shut-down, instead of running on unseen: for each
# failure point of the device layer before and after the window exists, on an
# 8-bit screen, with a display that no server answers, and for a start-up
# file that cannot be read.
set -uo pipefail
game=$1
failing_game=$2

source "$(dirname "$0")/common.sh"

# has_text LOG TEXT: TEXT, line breaks and all, stands in LOG.
has_text() {
  local flat
  flat=$(tr '\n' '\001' <"$1")
  [[ "$flat" == *"$(printf '%s' "$2" | tr '\n' '\001')"* ]]
}

# check NAME LOG RC BOX [UNWANTED]: exit code 1, the box shown, no frame run,
# every shut-down step done, and (when given) a box that must not show.
check() {
  local name=$1 log=$2 rc=$3 box=$4 unwanted=${5:-}
  local before=$failures
  [ "$rc" -eq 1 ] || fail "$name: exit code $rc, expected 1"
  has_text "$log" "$box" || fail "$name: the box did not show: $box"
  if [ -n "$unwanted" ] && has_text "$log" "$unwanted"; then fail "$name: a second box showed: $unwanted"; fi
  grep -qF "lifecycle: start-up failed: no frame runs" "$log" || fail "$name: frames ran after the failure"
  check_shutdown "$name" "$log"
  case_done "$name" "$log" "$before"
}

cases=(
  "CreateFactory|Failed to initialize the window.
Process Code:101"
  "EnumAdapters|Failed to initialize the window.
Process Code:102"
  "GetDisplayModeList|Failed to initialize the window.
Process Code:103"
  "GetAdapterDesc:2|Failed to initialize the window.
Process Code:106"
  "CreateDevice:3|Failed to create the OpenGL 4.5 device.
Process Code:107"
  "CreateSwapChain|Failed to create the OpenGL 4.5 device.
Process Code:108"
  "GetBuffer|Failed to initialize the window.
Process Code:109"
)
for case in "${cases[@]}"; do
  point=${case%%|*}
  box=${case#*|}
  timeout 60 "$failing_game" "$point" 2>"$tmp/$point.log"
  check "$point" "$tmp/$point.log" $? "$box"
done

# An 8-bit screen gives no OpenGL 4.5 visual: the swap chain cannot be made.
xvfb-run -a -s "-screen 0 1280x720x8" timeout 60 "$game" 2>"$tmp/8bit.log"
check "8-bit screen" "$tmp/8bit.log" $? "Failed to create the OpenGL 4.5 device.
Process Code:108"

# A display that no server answers: the window cannot be made, and the
# device is not tried after it.
DISPLAY=:4095 SDL_VIDEODRIVER=x11 timeout 60 "$game" 2>"$tmp/nodisplay.log"
check "no display server" "$tmp/nodisplay.log" $? "Failed to initialize the window.
Process Code:302" "Process Code:108"

# A start-up file that cannot be read (the Nowloading image, in a copy of the
# game over the sample Data/ without it): its "Error" box, then the program
# ends with 1 after the full shut-down, asking nothing more.
name="no Nowloading image"
before=$failures
[ -f "$(dirname "$game")/Data/DATA/NOWLOADING.dat" ] || fail "$name: no sample Data/ beside the game"
mkdir -p "$tmp/nonowloading"
cp "$game" "$tmp/nonowloading/morvane4"
cp -r "$(dirname "$game")/Data" "$tmp/nonowloading/Data"
rm -f "$tmp/nonowloading/Data/DATA/NOWLOADING.dat"
(cd "$tmp/nonowloading" && exec timeout $((180 * slowdown)) ./morvane4) 2>"$tmp/nonowloading.log"
rc=$?
log="$tmp/nonowloading.log"
[ "$rc" -eq 1 ] || fail "$name: exit code $rc, expected 1"
grep -q '^Error: .*NOWLOADING.dat' "$log" || fail "$name: the error box did not show"
grep -qF "Do you wish to exit the game?" "$log" && fail "$name: the exit question followed the error"
check_shutdown "$name" "$log"
case_done "$name" "$log" "$before"

finish
