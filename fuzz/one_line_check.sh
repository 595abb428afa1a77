#!/bin/sh
# one_line_check.sh REPLAY INPUT...: the fuzz replay REPLAY writes exactly one
# line of standard error for each INPUT (inputs chosen because their rows are
# refused many times over), never more.
replay=$1
shift
status=0
for input in "$@"; do
  lines=$("$replay" "$input" 2>&1 >/dev/null | wc -l)
  if [ "$lines" -ne 1 ]; then
    echo "FAIL: $input wrote $lines lines of standard error, not 1"
    status=1
  fi
done
exit "$status"
