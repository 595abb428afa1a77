#!/usr/bin/env bash
# A process rewriting a good Save_005.sav or SystemSave.sav is killed at
# chosen points of the write (by a file-size limit, whose signal ends it when
# its write passes that many bytes, and by SIGKILL at chosen moments of a
# run of rewrites), or meets a write failure: the save that stood before, or
# a whole newer one, still loads, and the next save removes the temporaries
# the killed writes left.
set -uo pipefail
writer=$1
source "$(dirname "$0")/common.sh"

folder="$XDG_DATA_HOME/Company/Title/SaveData"

for kind in slot system; do
  before=$failures
  log="$tmp/$kind.log"
  : >"$log"
  "$writer" write $kind 7 >>"$log" 2>&1 || fail "$kind: the first save failed"
  [ "$("$writer" check $kind)" = 7 ] || fail "$kind: the first save does not load"

  # Killed by the file-size limit at 0, 1, 64 and 256 KiB of the write
  # (ulimit -f counts KiB).
  for limit in 0 1 64 256; do
    sh -c "ulimit -f $limit && exec \"$writer\" write $kind 8" >>"$log" 2>&1
    rc=$?
    seed=$("$writer" check $kind) || { fail "$kind: nothing loads after a kill at $limit KiB"; continue; }
    if [ $rc -eq 0 ]; then
      [ "$seed" = 8 ] || fail "$kind: a finished rewrite at $limit KiB loads $seed"
      "$writer" write $kind 7 >>"$log" 2>&1 || fail "$kind: could not save again"
    else
      [ "$seed" = 7 ] || fail "$kind: a rewrite killed at $limit KiB left $seed"
    fi
  done

  # A write that fails (its limit's signal ignored): reported, and the
  # previous save stays.
  sh -c "ulimit -f 0 && exec \"$writer\" fail $kind 9" >>"$log" 2>&1 && fail "$kind: a failed write was reported as written"
  [ "$("$writer" check $kind)" = 7 ] || fail "$kind: a failed write lost the previous save"

  # SIGKILL at chosen moments of a run of rewrites: whichever save was
  # whole last loads.
  for delay in 0.01 0.05 0.1 0.2 0.35 0.5; do
    "$writer" loop $kind 10 11 >>"$log" 2>&1 &
    pid=$!
    sleep $delay
    kill -9 $pid 2>/dev/null
    wait $pid 2>/dev/null
    pid=
    seed=$("$writer" check $kind) || { fail "$kind: nothing loads after SIGKILL at $delay s"; continue; }
    case $seed in 7 | 10 | 11) ;; *) fail "$kind: SIGKILL at $delay s left $seed" ;; esac
  done

  # The next save clears what the killed writes left beside the file.
  "$writer" write $kind 12 >>"$log" 2>&1 || fail "$kind: the last save failed"
  [ "$("$writer" check $kind)" = 12 ] || fail "$kind: the last save does not load"
  left=$(find "$folder" -name '*.tmp')
  [ -z "$left" ] || fail "$kind: temporaries left: $left"
  case_done $kind "$log" "$before"
done
finish
