#!/usr/bin/env bash
# soak.sh [-n RUNS] [-j JOBS] [-c CPUS] [-p PATHS] [-o FOLDER] [BUILD]
#
# Plays the long end-to-end paths again and again, several at once on few
# cores, with glibc's heap checks on, to bring out faults that show once in
# many runs (a corrupted heap, a race at a save). Not part of CI or ctest:
# a soak of 30 runs a path takes a few minutes (4 at once on 2 processors: 210 s).
#
#   -n RUNS     runs of each path (default 30)
#   -j JOBS     runs at once (default 4)
#   -c CPUS     the processors they share, as taskset takes them (default 0-3)
#   -p PATHS    the paths, comma-separated (default play,editors):
#                 play     e2e.play's input scripts (play_new_game.input,
#                          then play_load_game.input), by tests/e2e/play.sh
#                 editors  the map editor's path from the base to the save
#                          screen, by tests/e2e/editors.sh
#   -o FOLDER   where each run's output, working folder and evidence go
#               (default BUILD/soak-DATE)
#   BUILD       the build folder (default build)
#
# Each run is its end-to-end script on an X server of its own, pinned to
# CPUS, with MALLOC_CHECK_=3 (glibc's checking allocator, preloaded) and
# MALLOC_PERTURB_ set to a byte of its own, in a working folder of its own,
# so that the core file a crash leaves is the run's. A failed run's output
# is kept as FOLDER/PATH-N.out, with the games' standard error and core
# files in FOLDER/evidence (common.sh). The runs are unpaced replays of
# input scripts, drawing only the frames their checks read, so they go as
# fast as the cores allow; more runs than cores make them meet at every
# frame. At the end: the runs and failures of
# each path, and the failed runs' outputs; exit 0 only when none failed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=30
jobs=4
cpus=0-3
paths=play,editors
out=
while getopts "n:j:c:p:o:" option; do
  case $option in
    n) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    c) cpus=$OPTARG ;;
    p) paths=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n '2,20s/^# \{0,1\}//p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=$(cd "${1:-$root/build}" && pwd) || exit 2
out=${out:-$build/soak-$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out/evidence" || exit 2
out=$(cd "$out" && pwd)

game=$build/app/morvane4
tools=$build/tests/tools
for program in "$game" "$tools/xclose" "$tools/capgrab" "$tools/stored_map_check"; do
  [ -x "$program" ] || { echo "soak: $program is not built"; exit 2; }
done
checking_allocator=$(ls /usr/lib/*/libc_malloc_debug.so.0 2>/dev/null | head -1)
[ -n "$checking_allocator" ] || echo "soak: no libc_malloc_debug.so.0: MALLOC_CHECK_ has no effect"

own_display=("$root/tests/fixtures/run_on_own_display.sh" 1920x1080x24)
command_of() {
  case $1 in
    play) echo "$root/tests/e2e/play.sh $game $tools/xclose $tools/capgrab" ;;
    editors) echo "$root/tests/e2e/editors.sh $game $tools/xclose $tools/capgrab $tools/stored_map_check" ;;
    *) return 1 ;;
  esac
}

# run PATH N: one run, its output in FOLDER/PATH-N.out, its status in
# FOLDER/PATH-N.status.
run() {
  local path=$1 n=$2 command perturb cwd status
  command=$(command_of "$path")
  perturb=$(( (n * 37 + ${#path}) % 255 + 1 ))
  cwd="$out/work/$path-$n"
  mkdir -p "$cwd"
  (
    cd "$cwd" || exit 2
    export MALLOC_CHECK_=3 MALLOC_PERTURB_=$perturb ZANT_E2E_EVIDENCE="$out/evidence"
    [ -n "$checking_allocator" ] && export LD_PRELOAD="$checking_allocator${LD_PRELOAD:+:$LD_PRELOAD}"
    echo "soak: $path run $n, MALLOC_PERTURB_=$perturb, on processors $cpus"
    # shellcheck disable=SC2086 # the command's words
    taskset -c "$cpus" "${own_display[@]}" $command
  ) >"$out/$path-$n.out" 2>&1
  status=$?
  echo "$status" >"$out/$path-$n.status"
  rmdir "$cwd" 2>/dev/null
  if [ "$status" -eq 0 ]; then
    rm -f "$out/$path-$n.out"
    echo "soak: $path run $n passed"
  else
    echo "soak: $path run $n FAILED ($status): $out/$path-$n.out"
  fi
}

IFS=, read -r -a chosen <<<"$paths"
for path in "${chosen[@]}"; do
  command_of "$path" >/dev/null || { echo "soak: no path $path"; exit 2; }
done
echo "soak: ${chosen[*]}, $runs runs each, $jobs at once on processors $cpus; output in $out"
started=$(date +%s)
# The runs of all paths interleaved, at most JOBS at once.
for n in $(seq 1 "$runs"); do
  for path in "${chosen[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    run "$path" "$n" &
  done
done
wait

failed_any=0
for path in "${chosen[@]}"; do
  done_runs=$(ls "$out"/"$path"-*.status 2>/dev/null | wc -l)
  failed=$(grep -Lx 0 "$out"/"$path"-*.status 2>/dev/null | wc -l)
  echo "soak: $path: $done_runs runs, $failed failed"
  [ "$failed" -eq 0 ] || failed_any=1
done
aborts=$(grep -l "malloc\|free()\|corrupted\|double free" "$out"/*.out 2>/dev/null | wc -l)
echo "soak: $aborts failed runs name the heap; $(( $(date +%s) - started )) s in all"
[ "$failed_any" -eq 0 ]
