#!/usr/bin/env bash
# The soak run: an hour of simulated play (the whole game's script on a loop, with its death) in
# one process built with ASan and UBSan (build-asan/, as `scripts/test.sh --sanitize` builds it).
# Fails on a leak at exit, on memory that grows after the fifth simulated minute, on an error
# line in the log, or on a cycle that plays otherwise than the first. Not part of the test
# command or CI (it takes minutes); see bench/README.md for its figures.
#   scripts/soak.sh [--minutes N] [--tolerance-mb MB]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${QUORVEL_JOBS:-$(nproc)}
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF \
  -DQUORVEL_WERROR=ON
ninja -C build-asan -j"$jobs" soak_whole_game
# The resident size counts what ASan holds back of the freed memory to catch late uses; a
# hold of 4 MB instead of its 256 MB default is full within the first simulated minutes (16 MB
# still grows 2 MB after the fifth, 256 MB for ten minutes), so what grows
# after them is the game's. The sound and font libraries' caches are named in tests/lsan.supp.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=4 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
  build-asan/tests/soak/soak_whole_game "$@"
