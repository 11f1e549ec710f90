#!/usr/bin/env bash
# Installs what is missing, builds Solvar in Release, generates its data and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DSOLVAR_TESTS=OFF -DSOLVAR_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)"
cd build-release
if [ -z "${DISPLAY:-}" ]; then
  echo "No DISPLAY: starting Solvar under xvfb-run (a virtual screen, nothing visible)."
  exec xvfb-run -a -s "-screen 0 1024x768x24" ./solvar
fi
exec ./solvar
