#!/bin/sh
# The whole game at a glance: every screen and every level at a few moments, in English and in
# Chinese, captured from the game's own window and laid out on one contact sheet.
#   scripts/gallery.sh [BUILD_DIR] [OUT.png]      (defaults: build, build/gallery.png)
# The pictures themselves stay beside the sheet (OUT's folder, gallery/), one PNG a moment,
# named SCENE-LANGUAGE-FRAME.png, listed in order in gallery/index.txt. Without a display it
# runs itself under xvfb-run. Needs the built game and quorvel-sheet (ninja quorvel quorvel-sheet).
set -eu
build=${1:-build}
out=${2:-$build/gallery.png}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build" "$out"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
for tool in "$build/quorvel" "$build/tools/sheet/quorvel-sheet"; do
    [ -x "$tool" ] || { echo "gallery: $tool is not built (ninja -C $build quorvel quorvel-sheet)" >&2; exit 1; }
done
dir=$(dirname "$out")/gallery
rm -rf "$dir"
mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$dir/index.txt"

# shot SCENE LANGUAGE FRAME [ARGS...]: the picture after FRAME steps.
shot() {
    scene=$1 language=$2 frame=$3
    shift 3
    file="$dir/$scene-$language-$frame.png"
    if SDL_AUDIODRIVER=dummy "$build/quorvel" --scene "$scene" --language "$language" --frames "$frame" \
        --capture "$file" --data-dir "$work/data-$scene-$language-$frame" "$@" >"$work/log" 2>&1; then
        echo "$file" >>"$dir/index.txt"
    else
        echo "gallery: $scene ($language) at frame $frame failed:" >&2
        cat "$work/log" >&2
        echo "$file" >>"$dir/index.txt"
    fi
}

# The pause button sits at the HUD's top right; a tap there opens the pause screen.
printf 'frame 100 down 1200 660\nframe 104 up 1200 660\n' >"$work/pause.txt"

for language in en zh; do
    shot opening "$language" 40
    shot opening "$language" 240
    shot level1 "$language" 160 --input "$work/pause.txt"
done
for level in 1 2 3 4 5 6 7 8 9 10; do
    script="$root/assets/input/level-level$level.txt"
    for frame in 60 420; do
        if [ -f "$script" ]; then
            shot "level$level" en "$frame" --input "$script"
        else
            shot "level$level" en "$frame" --hold
        fi
    done
done
# level10's autoplay reaches the goal: the end screen, in both languages.
shot level10 en 1420 --input "$root/assets/input/level-level10.txt"
shot level10 zh 1420 --input "$root/assets/input/level-level10.txt"
shot example en 120

# shellcheck disable=SC2046  # one argument a picture; the names have no spaces
"$build/tools/sheet/quorvel-sheet" "$out" 4 480 $(cat "$dir/index.txt")
echo "gallery: $(wc -l <"$dir/index.txt") pictures in $out"
