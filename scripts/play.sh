#!/usr/bin/env bash
# Installs what building and playing need, builds the game in build/ and opens its window.
# Arguments go to the game. A build/ made before (by the test command, or by hand with any
# generator) is used as it is; a new one is made without the tests and benchmarks, which need
# packages a player does not. Without a display it says so in one line, with the command that
# runs the game headless.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-folder.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "play: no display to open the game window on; run it headless: build/quorvel --headless --scene 1 --seconds 20 (after scripts/test.sh or a build)" >&2
  exit 1
fi
scripts/install-deps.sh --play
[ -f build/CMakeCache.txt ] ||
  configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF
cmake --build build -j"${QUORVEL_JOBS:-$(nproc)}" --target quorvel
exec build/quorvel "$@"
