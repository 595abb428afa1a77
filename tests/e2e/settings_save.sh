#!/usr/bin/env bash
# Where and how the game saves its settings when things are not as they should
# be: a user folder path too long to keep is refused with a message (nothing
# is saved, never in another folder); without HOME the working folder stands
# in, with a message; a file-size limit makes the saves fail with a report
# while the game shuts down in order; temporaries that killed saves left
# beside the settings files are removed.
set -uo pipefail
game=$1
xclose=$2
source "$(dirname "$0")/common.sh"
export ZANT_TRACE_FRAMES=1

a200=$(printf 'a%.0s' $(seq 1 200))

# long_folder BASE LENGTH: BASE followed by folders of 'a's, LENGTH characters.
long_folder() {
  local path=$1
  while [ ${#path} -lt "$2" ]; do
    local room=$(($2 - ${#path}))
    if [ $room -gt 202 ]; then path="$path/$a200"
    elif [ $room -eq 202 ]; then path="$path/${a200:0:100}"
    else path="$path/${a200:0:$((room - 1))}"
    fi
  done
  echo "$path"
}

# run_closed NAME [PREFIX...]: runs the game (through the prefix command, if
# any) from the current folder, closes its window and waits for the exit.
# Standard error reaches the log through a pipe, which no file-size limit of
# the game's concerns.
run_closed() {
  local name=$1
  shift
  log="$tmp/$name.log"
  "$@" "$game" 2> >(cat >"$log") &
  pid=$!
  if ! "$xclose" --wait "$title" $((120 * slowdown)); then
    fail "$name: the game window did not appear"
  elif ! wait_for "$log" "frames:"; then
    # (Its first frame count is written after 60 passes.)
    fail "$name: the game loop did not run"
  else
    "$xclose" "$title" $((5 * slowdown)) || fail "$name: could not close the game window"
  fi
  wait_exit
  [ $rc -eq 0 ] || fail "$name: the game exited with $rc, expected 0"
  wait_for "$log" "heaps left mapped for the exit handlers"
  check_shutdown "$name" "$log"
}

# settings_files FOLDER: the settings files found anywhere below FOLDER.
settings_files() {
  find "$1" \( -name config.ini -o -name keysettings.bin -o -name '*.tmp' \) 2>/dev/null
}

# A data folder path too long for the user folder: refused with a message,
# nothing made below it and nothing saved anywhere.
before=$failures
data=$(long_folder "$tmp/long" 2100)
mkdir -p "$data"
XDG_DATA_HOME=$data run_closed long-data-folder
grep -qF "its path is too long" "$log" || fail "long data folder: no message"
[ -e "$data/Brenhaldt, Inc" ] && fail "long data folder: a folder was made below it"
[ -z "$(settings_files "$tmp/long")" ] || fail "long data folder: settings were saved: $(settings_files "$tmp/long")"
case_done long-data-folder "$log" "$before"

# Without HOME the working folder stands in; one too long is refused the same
# way, and its parent gets nothing.
before=$failures
work=$(long_folder "$tmp/cwd" 263)
mkdir -p "$work"
cd "$work" && run_closed long-working-folder env -u HOME -u XDG_DATA_HOME
cd "$tmp"
grep -qF "its path is too long" "$log" || fail "long working folder: no message"
[ -z "$(settings_files "$tmp/cwd")" ] || fail "long working folder: settings were saved: $(settings_files "$tmp/cwd")"
case_done long-working-folder "$log" "$before"

before=$failures
mkdir -p "$tmp/work"
cd "$tmp/work" && run_closed no-home env -u HOME -u XDG_DATA_HOME
cd "$tmp"
grep -qF "The user data folder cannot be made under (no data folder" "$log" || fail "no HOME: no message"
for file in config.ini keysettings.bin; do
  [ -s "$tmp/work/$file" ] || fail "no HOME: $file was not saved in the working folder"
done
case_done no-home "$log" "$before"

# A file-size limit: every save fails with a report, once a file, and the
# game still shuts down in order; no temporary is left. Not under
# ThreadSanitizer: its runtime writes a file of its own while it starts,
# before the game is there to ignore the limit's signal, which then ends it.
if [ "${ZANT_E2E_SANITIZER:-}" = thread ]; then
  echo "file-size-limit: skipped under ThreadSanitizer"
else
  before=$failures
  export XDG_DATA_HOME="$tmp/limit-data"
  mkdir -p "$XDG_DATA_HOME"
  run_closed file-size-limit sh -c 'ulimit -f 0 && exec "$0"'
  folder="$XDG_DATA_HOME/Brenhaldt, Inc/$title"
  for file in config.ini keysettings.bin; do
    count=$(grep -cF "settings: $folder/$file could not be saved" "$log")
    [ "$count" = "1" ] || fail "file-size limit: $file: $count reports of the failed save, expected 1"
  done
  grep -q "Killed\|SIGXFSZ\|File size limit" "$log" && fail "file-size limit: the game was killed"
  [ -z "$(settings_files "$XDG_DATA_HOME")" ] || fail "file-size limit: files left: $(settings_files "$XDG_DATA_HOME")"
  case_done file-size-limit "$log" "$before"
fi

# Temporaries left by saves that were killed part-way go at the next save.
before=$failures
export XDG_DATA_HOME="$tmp/stale-data"
folder="$XDG_DATA_HOME/Brenhaldt, Inc/$title"
mkdir -p "$folder"
ended=$(sh -c 'echo $$')
for name in "config.ini.~$ended-0.tmp" "keysettings.bin.~$ended-3.tmp"; do
  echo "half a file" >"$folder/$name"
done
run_closed stale-temporaries
left=$(find "$folder" -name '*.tmp')
[ -z "$left" ] || fail "stale temporaries: still there: $left"
for file in config.ini keysettings.bin; do
  [ -s "$folder/$file" ] || fail "stale temporaries: $file was not saved"
done
case_done stale-temporaries "$log" "$before"
finish
