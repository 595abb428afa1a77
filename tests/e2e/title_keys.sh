# Sourced after common.sh by the scripts that type into the title and the
# screens it opens, with the game's log in $log and its process in $pid
# (both set before the first call). Waits count task switches ("task: N",
# ZANT_TRACE_TASKS) and the game loop's passes ("frames:" every 60 passes,
# ZANT_TRACE_FRAMES); a key's hold and the pause after it are measured in
# passes of the loop as it runs at that moment, so that a loaded machine's
# slow frames neither miss a press nor turn it into a held key's repeat.

# count_of TEXT: how many lines of the log are TEXT.
count_of() { grep -cxF -- "$1" "$log"; }
# passes: how many 60-pass lines of the frame trace the log holds.
passes() { grep -c "^frames: " "$log"; }

# wait_count TEXT N: true once TEXT shows N times in the log (at most 5
# minutes, times the slowdown; false at once when the game has ended).
wait_count() {
  for _ in $(seq 1 $((6000 * slowdown))); do
    [ "$(count_of "$1")" -ge "$2" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# wait_passes N: waits until the game loop has made N x 60 more passes (at
# most 5 minutes, times the slowdown).
wait_passes() {
  local target=$(($(passes) + $1))
  for _ in $(seq 1 $((6000 * slowdown))); do
    [ "$(passes)" -ge "$target" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# pass_ms N: N passes of the loop in milliseconds, at the pace of its last
# 60 passes (a pass of 16.7 ms before there are two lines).
pass_ms() {
  grep "^frames: " "$log" | tail -2 |
    awk -v n="$1" '{ at[NR] = $7 } END { us = NR == 2 ? (at[2] - at[1]) / 60 : 16667; printf "%d\n", n * us / 1000 }'
}

# press KEY: the key held four passes (a poll sees it; a held key repeats
# only after fourteen), then a pause of four passes before the next key.
press() {
  local hold
  hold=$(pass_ms 4)
  [ "$hold" -lt 50 ] && hold=50
  "$xkeys" "$title" press "$1" "$hold" || fail "could not type $1"
  sleep "$(awk -v ms="$hold" 'BEGIN { printf "%.3f\n", ms / 1000 }')"
}

# press_keys KEY...: each key in turn.
press_keys() {
  local key
  for key in "$@"; do press "$key"; done
}

# skip_intro: on the title's first pass line, the decide key (K unless
# given) skips the intro; its countdown ends well within the next 60 passes.
skip_intro() {
  wait_passes 1
  press "${1:-k}"
  wait_passes 1
}
