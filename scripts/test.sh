#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual X
# server with the dummy audio driver.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh "$@"
export SDL_AUDIODRIVER=dummy ZANT_MESSAGEBOX=stderr
jobs=$(nproc)
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$jobs"
