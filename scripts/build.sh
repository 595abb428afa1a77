#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). Extra arguments go to
# cmake's configure step, e.g. -DZANT_SANITIZE=address. $TARGETS, when set,
# names the targets to build instead of all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
# Let ccache share results between clones in different folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# CI: warnings are errors, and debug information is line tables only (what
# crash reports and sanitizer traces read; nobody runs a debugger there).
werror=OFF
debug_info=full
if [ "${CI:-}" = "true" ]; then
  werror=ON
  debug_info=lines
fi
cmake -S . -B "$build_dir" -G Ninja -DZANT_WERROR=$werror -DZANT_DEBUG_INFO=$debug_info "$@" >/dev/null
# shellcheck disable=SC2086 # the targets are words of their own
cmake --build "$build_dir" ${TARGETS:+--target $TARGETS}
