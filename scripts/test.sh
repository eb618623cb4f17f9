#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh             the normal build (build/): unit, scenario and tool tests
#   scripts/test.sh --sanitize  the same tests built with ASan and UBSan (build-asan/)
#   scripts/test.sh --fuzz      the libFuzzer targets built with clang, each run for a bounded time
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-folder.sh

mode=${1:-normal}
jobs=${QUORVEL_JOBS:-$(nproc)}
fuzz_seconds=${QUORVEL_FUZZ_SECONDS:-60}
fuzz_seed=${QUORVEL_FUZZ_SEED:-1}

scripts/install-deps.sh

# The window tests need a display: every test runs under a virtual one (Mesa's software GL),
# on a desktop as on CI, so the results do not depend on the machine's screen. -noreset: Xvfb
# otherwise restarts when its last client leaves, and a window opened meanwhile finds no display.
display=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")

case "$mode" in
  normal)
    scripts/check-layers.sh
    scripts/check-format.sh
    # The tests and benchmarks are turned on again in a build/ that scripts/play.sh made.
    configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON -DQUORVEL_TESTS=ON -DQUORVEL_BENCH=ON
    cmake --build build -j"$jobs"
    "${display[@]}" ctest --test-dir build --output-on-failure -j"$jobs"
    "${display[@]}" scripts/test-whole.sh build "$jobs"
    build/quorvel check assets
    build/tools/txt/quorvel-txt check assets/loc
    ;;
  --sanitize)
    configure_build build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF \
      -DQUORVEL_WERROR=ON
    cmake --build build-asan -j"$jobs"
    # The sound and font libraries keep caches for the process's life (tests/lsan.supp). The GL
    # driver is unloaded before the leak check runs, so its caches cannot even be named: the
    # window tests run with every check but the leak check.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
      "${display[@]}" ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE window
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "${display[@]}" ctest --test-dir build-asan --output-on-failure -j"$jobs" -L window
    ;;
  --fuzz)
    CC=clang CXX=clang++ configure_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON \
      -DQUORVEL_FUZZ=ON -DQUORVEL_BENCH=OFF -DQUORVEL_TESTS=OFF
    cmake --build build-fuzz -j"$jobs" --target fuzz_all
    for target in build-fuzz/tests/fuzz/fuzz_*; do
      [ -x "$target" ] || continue
      name=$(basename "$target")
      corpus="tests/fuzz/corpus/${name#fuzz_}"
      work=$(mktemp -d)
      [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
      log="$work.log"
      echo "fuzzing $name for ${fuzz_seconds}s (seed $fuzz_seed)"
      # A fixed seed makes a finding reproducible with the same command; the inputs that crash
      # are kept under build-fuzz/findings/ and the whole report is shown.
      mkdir -p build-fuzz/findings
      # libFuzzer's default of 4 KB per input cannot reach what hurt level data before: scenes
      # nested tens of thousands deep. 256 KB can (the corpus holds such a scene).
      max_len=4096
      case "$name" in fuzz_level) max_len=262144 ;; esac
      if "$target" -seed="$fuzz_seed" -max_total_time="$fuzz_seconds" -max_len="$max_len" -print_final_stats=1 \
          -artifact_prefix=build-fuzz/findings/"$name"- "$work" >"$log" 2>&1; then
        tail -n 5 "$log"
        rm -rf "$work" "$log"
      else
        status=$?
        grep -v '^#[0-9]' "$log" | tail -n 80
        echo "$name failed (exit $status); replay with: $target build-fuzz/findings/$name-crash-..." >&2
        rm -rf "$work" "$log"
        exit "$status"
      fi
    done
    ;;
  *)
    echo "usage: scripts/test.sh [--sanitize|--fuzz]" >&2
    exit 2
    ;;
esac
