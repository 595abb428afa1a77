#!/usr/bin/env bash
# Builds the tree under a sanitizer, in a build folder of its own, and runs the
# whole test suite there as scripts/test.sh does:
#   scripts/test-sanitizers.sh asan   AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   scripts/test-sanitizers.sh tsan   ThreadSanitizer (build-tsan/)
# Arguments after the first go to ctest, e.g. `-R Thread --repeat until-fail:3`.
# JOBS sets the parallel compiles and tests (default: every core); BUILD_DIR
# another build folder. Not part of .ci/run: a sanitizer suite takes several
# times the plain one.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  asan) sanitize=address ;;
  tsan) sanitize=thread ;;
  *)
    echo "usage: $0 asan|tsan [ctest arguments]" >&2
    exit 2
    ;;
esac
export BUILD_DIR=${BUILD_DIR:-build-$1}
shift
jobs=${JOBS:-$(nproc)}
scripts/install-deps.sh
# Benchmarks are left out: figures taken under a sanitizer mean nothing.
CMAKE_BUILD_PARALLEL_LEVEL=$jobs scripts/build.sh -DZANT_SANITIZE="$sanitize" -DZANT_BUILD_BENCH=OFF
export SDL_AUDIODRIVER=dummy ZANT_MESSAGEBOX=stderr
# Mesa's software renderer starts one rasteriser thread per core in every
# program that draws; with several instrumented programs at once that
# overloads the machine (and each thread costs the thread sanitizer its
# own history). Two are enough for the drawn tests: the renderer's threads
# are the library's own (not instrumented, see the suppressions).
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
# An instrumented test runs several times slower than a plain one (the
# thread sanitizer up to ten times), hence the long time limit of a test.
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs" --timeout 1800 "$@"
