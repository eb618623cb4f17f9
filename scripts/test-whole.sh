#!/usr/bin/env bash
# Runs every test program of a build whole: all its cases one after another in one process.
# CTest gives each case a process of its own, so a case that leans on a fresh process's state
# (a cache filled, a counter done "once per process") passes there and fails here.
#   scripts/test-whole.sh [BUILD_DIR] [JOBS]      (the window tests need a display: xvfb-run)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
jobs=${2:-$(nproc)}
logs=$(mktemp -d)
# A window run that fails would otherwise wait for its message box to be closed.
export QUORVEL_NO_MESSAGE_BOX=1
trap 'rm -rf "$logs"' EXIT

run_whole() {
  local program=$1 logs=$2
  local log="$logs/$(basename "$program").log"
  if "$program" --gtest_brief=1 >"$log" 2>&1; then
    return 0
  fi
  {
    echo "test-whole: $program failed when run whole:"
    grep -E -A4 '(Failure|FAILED|Segmentation|terminate called)' "$log" | head -n 60
  } >&2
  return 1
}
export -f run_whole

mapfile -t programs < <(find "$build/tests" -type f -executable -name '*_tests' | sort)
if [ "${#programs[@]}" -eq 0 ]; then
  echo "test-whole: no test programs under $build/tests" >&2
  exit 1
fi
if printf '%s\0' "${programs[@]}" | xargs -0 -P "$jobs" -I{} bash -c 'run_whole "$1" "$2"' _ {} "$logs"; then
  echo "test-whole: ${#programs[@]} test programs pass run whole"
else
  exit 1
fi
