#!/bin/sh
# The whole game at a glance: every screen and every level at a few moments, in English and in
# Chinese, captured from the game's own window and laid out on one contact sheet.
#   scripts/gallery.sh [BUILD_DIR] [OUT.png]      (defaults: build, build/gallery.png)
# The pictures themselves stay beside the sheet (OUT's folder, gallery/), one PNG a moment,
# named SCENE-LANGUAGE-FRAME.png (a menu dialog's SCENE-DIALOG-LANGUAGE-FRAME.png), listed in
# order in gallery/index.txt. Without a display it runs itself under xvfb-run. Needs the built
# game and quorvel-sheet (ninja quorvel quorvel-sheet).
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

# shot SCENE LANGUAGE FRAME [ARGS...]: the picture after FRAME steps (named after $what too when
# it is set: two pictures of one scene at one moment).
shot() {
    scene=$1 language=$2 frame=$3
    shift 3
    file="$dir/$scene${what:+-$what}-$language-$frame.png"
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
# The menu's dialogs, each opened by taps on the buttons of the window's 1280 x 720 layout.
tap() { printf 'frame %s down %s %s\nframe %s up %s %s\n' "$1" "$2" "$3" "$(($1 + 2))" "$2" "$3"; }
tap 60 1090 95 >"$work/quit.txt"
tap 60 190 95 >"$work/score.txt"
tap 60 490 95 >"$work/rate.txt"
tap 60 160 590 >"$work/settings.txt"
tap 60 160 660 >"$work/name.txt"
{ tap 60 160 590 && tap 110 640 155; } >"$work/reset.txt"
what=

for language in en zh; do
    shot opening "$language" 40
    shot opening "$language" 240
    shot level1 "$language" 160 --input "$work/pause.txt"
    for what in quit score rate settings name reset; do
        shot opening "$language" 170 --input "$work/$what.txt"
    done
    what=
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
# Held into level5's spikes the knight is flung over (frame 165); further on its sword fells a
# skeleton, whose bones drop into a pile (frame 460).
shot level5 en 165 --hold
shot level5 en 460 --hold
# level10's autoplay reaches the goal: the end screen, in both languages.
shot level10 en 1420 --input "$root/assets/input/level-level10.txt"
shot level10 zh 1420 --input "$root/assets/input/level-level10.txt"
shot example en 120

# shellcheck disable=SC2046  # one argument a picture; the names have no spaces
"$build/tools/sheet/quorvel-sheet" "$out" 4 480 $(cat "$dir/index.txt")
echo "gallery: $(wc -l <"$dir/index.txt") pictures in $out"
