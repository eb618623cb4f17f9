#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j"${QUORVEL_JOBS:-$(nproc)}" quorvel loc_tables 2>/dev/null || ninja -C build -j"${QUORVEL_JOBS:-$(nproc)}" quorvel
exec build/quorvel "$@"
