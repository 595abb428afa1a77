#!/usr/bin/env bash
# Installs what is missing, builds the game and its sample Data/ folder (not
# the tests, benchmarks or fuzz replays), and starts the game (under a
# virtual X server when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
TARGETS="morvane4 sample_data" scripts/build.sh
cd build/app
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" ./morvane4
fi
exec ./morvane4
