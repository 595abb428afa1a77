#!/usr/bin/env bash
# Starts the game as the README's run command does, over the sample Data/
# folder the build put beside it: the start-up shows the pulsing Nowloading
# sprite at (832, 467) of the game's screen on black, ends, and hands over to
# the title; closing the window then ends the game cleanly.
set -uo pipefail
game=$1
xclose=$2
xgrab=$3
source "$(dirname "$0")/common.sh"

[ -f "$(dirname "$game")/Data/DATA/NOWLOADING.dat" ] || { fail "no sample Data/ beside the game"; exit 1; }

"$game" 2>"$tmp/boot.log" &
pid=$!
if ! "$xclose" --wait "$title" $((120 * slowdown)); then
  cat "$tmp/boot.log"
  fail "the game window did not appear"
  exit 1
fi

# Frames captured until the start-up is over (the opening's logos come
# first, and a loaded machine runs them slower): the sprite's rectangle is
# lit in its colour (red and green well above blue) while the rest of the
# screen is dark.
seen=0
for _ in $(seq 1 $((6000 * slowdown))); do
  kill -0 "$pid" 2>/dev/null || break
  line=$("$xgrab" "$title" 832 467 106 58 2>/dev/null) || { sleep 0.05; continue; }
  echo "$line" >>"$tmp/frames.log"
  read -r _ r g b _ rr rg rb <<<"$line"
  if [ "$r" -gt 40 ] && [ "$g" -gt 30 ] && [ "$r" -gt $((b + 20)) ] && [ "$rr" -lt 20 ] && [ "$rg" -lt 20 ] && [ "$rb" -lt 20 ]; then
    seen=1
    break
  fi
  grep -qF "startup: over" "$tmp/boot.log" && break
  sleep 0.03
done
[ $seen -eq 1 ] || { fail "no captured frame showed the Nowloading sprite"; tail -5 "$tmp/frames.log" 2>/dev/null; }

wait_for "$tmp/boot.log" "startup: over; the title is requested" || fail "the start-up did not hand over to the title"
grep -qF "could not be read" "$tmp/boot.log" && fail "a start-up file could not be read"
# The packs, object files, effect bank, sound tables and banks, pictures,
# database tables, fonts, resident animations, map parts, ship parts and item
# symbols of the sample data all load.
grep -E 'startup: (pack|3D object|animation|map parts|ship part|item symbols|no |")|mappack: archive|effect package .* could not be loaded|Data/SOUND/SoundData_|sound: (bank|effect bank)|ship part pack|item symbols "|load: image|its images are left out|database: |left empty|font pack' "$tmp/boot.log" &&
  fail "a start-up file of the sample data was left out"

"$xclose" "$title" $((5 * slowdown)) || fail "could not close the game window"
wait_exit
[ $rc -eq 0 ] || fail "the game exited with $rc, expected 0"
check_shutdown boot "$tmp/boot.log"

case_done "boot" "$tmp/boot.log" 0
finish
