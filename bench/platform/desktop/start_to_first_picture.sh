#!/bin/sh
# Start to first picture of the built game: from just before the program is started to the end
# of its first picture of the level (the first one after a step, as its --frame-times file tells
# on the wall clock), for `quorvel --scene SCENE --frames 1`, RUNS times in one Xvfb display.
# Prints every run and the median in milliseconds.
#   bench/platform/desktop/start_to_first_picture.sh [BUILD_DIR] [SCENE] [RUNS]
# Run it pinned and on two llvmpipe threads, as bench/README.md says.
set -eu
build=${1:-build}
scene=${2:-level1}
runs=${3:-11}
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$build" "$scene" "$runs"
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
i=0
while [ "$i" -lt "$runs" ]; do
    start=$(date +%s.%N)
    SDL_AUDIODRIVER=dummy "$build/quorvel" --scene "$scene" --frames 1 --frame-times "$dir/times" \
        --data-dir "$dir/data" >/dev/null 2>&1
    awk -v start="$start" '!/^#/ && $2 > 0 { printf "%.0f\n", ($4 - start) * 1000; exit }' "$dir/times" |
        tee -a "$dir/all"
    i=$((i + 1))
done
sort -n "$dir/all" | awk '{ v[NR] = $1 } END { printf "median %d ms of %d runs\n", v[int((NR + 1) / 2)], NR }'
