#!/usr/bin/env bash
# Installs what is missing, builds the game and opens its window. Arguments go to the game.
# Without a display it says so in one line, with the command that runs the game headless.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "play: no display to open the game window on; run it headless: build/quorvel --headless --scene 1 --seconds 20 (after scripts/test.sh or a build)" >&2
  exit 1
fi
scripts/install-deps.sh >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j"${QUORVEL_JOBS:-$(nproc)}" quorvel >/dev/null
exec build/quorvel "$@"
