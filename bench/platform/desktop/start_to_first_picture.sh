#!/bin/sh
# Start to first picture of the built game against its floor, in one Xvfb display: from just
# before a program is started to the end of its first picture. The game: `quorvel --scene SCENE
# --frames 1`, its first picture after a step, as its --frame-times file tells on the wall clock.
# The floor: first_picture_floor, an SDL2 + GL program that opens the same window and context,
# presents one cleared frame and prints the clock. The two run in turn, RUNS times each.
# Prints every pair, both medians in milliseconds and the game's over the floor's (goal: 1.5).
#   bench/platform/desktop/start_to_first_picture.sh [BUILD_DIR] [SCENE] [RUNS]
# Run it pinned and on two llvmpipe threads, as bench/README.md says.
set -eu
build=${1:-build}
scene=${2:-level1}
runs=${3:-11}
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$build" "$scene" "$runs"
fi
floor="$build/bench/platform/desktop/first_picture_floor"
[ -x "$floor" ] || { echo "start_to_first_picture: build $floor first (ninja first_picture_floor)" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
i=0
while [ "$i" -lt "$runs" ]; do
    start=$(date +%s.%N)
    shown=$("$floor")
    awk -v start="$start" -v shown="$shown" 'BEGIN { printf "%.0f\n", (shown - start) * 1000 }' >>"$dir/floor"
    start=$(date +%s.%N)
    SDL_AUDIODRIVER=dummy "$build/quorvel" --scene "$scene" --frames 1 --frame-times "$dir/times" \
        --data-dir "$dir/data" >/dev/null 2>&1
    awk -v start="$start" '!/^#/ && $2 > 0 { printf "%.0f\n", ($4 - start) * 1000; exit }' "$dir/times" >>"$dir/game"
    echo "floor $(tail -n 1 "$dir/floor") ms, game $(tail -n 1 "$dir/game") ms"
    i=$((i + 1))
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
f=$(median "$dir/floor")
g=$(median "$dir/game")
awk -v f="$f" -v g="$g" -v n="$runs" 'BEGIN { printf "median floor %d ms, game %d ms of %d runs: %.2fx\n", f, g, n, g / f }'
