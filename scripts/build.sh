#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). Extra arguments go to
# cmake's configure step, e.g. -DZANT_SANITIZE=address. $TARGETS, when set,
# names the targets to build instead of all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
# Let ccache share results between clones in different folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B "$build_dir" -G Ninja -DZANT_WERROR=$werror "$@" >/dev/null
# shellcheck disable=SC2086 # the targets are words of their own
cmake --build "$build_dir" ${TARGETS:+--target $TARGETS}
