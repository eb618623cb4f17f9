#!/usr/bin/env bash
# Instructions (valgrind's callgrind, which no machine load moves) of two headless figures:
#   bench/app/instructions.sh [BUILD_DIR] [BASELINE_BINARY]
#   - the whole game: assets/input/whole-game.txt, 165 simulated seconds, a fresh data folder
#   - the start: one headless frame, against an empty program that links the same libraries
# With BASELINE_BINARY (an older build's quorvel) the whole game is also counted for it.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
baseline=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {  # count NAME COMMAND...: prints the instructions the command took
  local name=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$work/$name.cg" "$@" >/dev/null 2>"$work/$name.log" ||
    { cat "$work/$name.log" >&2; exit 1; }
  sed -n 's/.*Collected : \([0-9]*\)/\1/p' "$work/$name.log"
}
whole() {
  local dir
  dir=$(mktemp -d -p "$work")
  count "whole-$(basename "$dir")" "$1" --headless --input assets/input/whole-game.txt --seconds 165 --data-dir "$dir"
}

# The floor of the start: main() returning at once, linked against what the program needs.
libs=$(readelf -d "$build/quorvel" | sed -n 's/.*Shared library: \[\(.*\)\]/-l:\1/p')
echo 'int main(void) { return 0; }' >"$work/empty.c"
# shellcheck disable=SC2086
cc "$work/empty.c" -o "$work/empty" -Wl,--no-as-needed $libs

now=$(whole "$build/quorvel")
echo "whole game: $now instructions"
if [ -n "$baseline" ]; then
  before=$(whole "$baseline")
  echo "whole game, baseline: $before instructions ($(awk -v a="$now" -v b="$before" 'BEGIN { printf "%.3f", a / b }')x)"
fi
start=$(count start "$build/quorvel" --headless --frames 1 --data-dir "$work/start")
floor=$(count empty "$work/empty")
echo "start (one headless frame): $start instructions; empty program with the same $(wc -w <<<"$libs") libraries: $floor ($(awk -v a="$start" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')x)"
