#!/usr/bin/env bash
# Runs the unit tests that a GoogleTest filter names, whichever test programs
# hold them, as ctest runs them (in the program's build folder, with the
# dummy audio driver and message boxes on standard error, under a virtual X
# server for the drawn ones):
#   scripts/test-one.sh 'HeapTest.*'            every test of a suite
#   scripts/test-one.sh 'TallyGpu.TheGauge*'    one test, or a few
# Further arguments go to the test programs (e.g. --gtest_repeat=20).
# BUILD_DIR names another build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
filter=${1:?usage: scripts/test-one.sh <GoogleTest filter> [program arguments]}
shift
build_dir=${BUILD_DIR:-build}
export SDL_AUDIODRIVER=dummy ZANT_MESSAGEBOX=stderr
run=()
command -v xvfb-run >/dev/null && run=(xvfb-run -a -s "-screen 0 1920x1080x24")
found=0
status=0
while IFS= read -r program; do
  # A program lists the tests the filter picks; one that holds none is passed by.
  if ! "$program" --gtest_list_tests --gtest_filter="$filter" 2>/dev/null | grep -q '^  '; then
    continue
  fi
  found=1
  echo "== $program"
  (cd "$(dirname "$program")" && "${run[@]}" "$PWD/$(basename "$program")" --gtest_filter="$filter" "$@") || status=1
done < <(find "$build_dir/tests" -type f -name 'test_*' -perm -u+x ! -name '*.*' | sort)
if [ $found -eq 0 ]; then
  echo "no test program of $build_dir holds a test that '$filter' names" >&2
  exit 1
fi
exit $status
