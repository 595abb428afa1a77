#!/usr/bin/env bash
# missing_texts.sh LOG   Lists the text ids the game asked for that its game
#                        texts lack, screen by screen, from the log of a run
#                        with ZANT_TRACE_TEXTS and ZANT_TRACE_TASKS on: one
#                        line a screen task, "task 7: 10223 60313" (ids in
#                        the order first asked for; "task -" before the
#                        first switch). Exit 0 when none is missing, 1 when
#                        some are, 2 when the log cannot be read.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: missing_texts.sh LOG" >&2; exit 2; }
[ -r "$1" ] || { echo "missing_texts.sh: cannot read $1" >&2; exit 2; }
awk '
  BEGIN { task = "-"; n = 0 }
  /^task: / { task = $2 }
  /^text: missing / {
    if (!(task in ids)) order[n++] = task
    ids[task] = ids[task] " " $3
  }
  END {
    for (i = 0; i < n; ++i) print "task " order[i] ":" ids[order[i]]
    exit n > 0
  }' "$1"
