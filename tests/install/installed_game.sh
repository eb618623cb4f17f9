#!/usr/bin/env bash
# One case of the installed game:
#   installed_game.sh CASE CMAKE BUILD_DIR BUILD_TREE_PROGRAM SOURCE_ASSETS
#   files              the install holds the program, assets, packed tables, desktop entry,
#                      metainfo, icons, manual page and copyright
#   whole_game         the installed program, run from /, plays the whole game's script with the
#                      same trace and standard error as the build tree's program
#   incomplete_assets  an installed assets folder without a packed table, or no assets folder at
#                      all, is one error line and exit 1 (the build tree is never read instead)
set -euo pipefail
case_name=$1 cmake=$2 build=$3 built_program=$4 source_assets=$5
app_id=io.github.quorvel.Quorvel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"
program=$prefix/bin/quorvel
fail() {
  echo "installed game: $*" >&2
  exit 1
}

# The summary's wall seconds differ from run to run.
run_whole_game() {
  local program=$1 script=$2 name=$3
  mkdir "$work/data-$name"
  (cd / && "$program" --headless --input "$script" --seconds 165 --trace-levels --print-prefs \
    --data-dir "$work/data-$name") >"$work/$name.raw" 2>"$work/$name.err" || fail "$name run exited $?"
  sed 's/, [0-9.]* wall seconds$//' "$work/$name.raw" >"$work/$name.out"
}

case "$case_name" in
  files)
    for file in bin/quorvel lib/quorvel/quorvel-desktop.so share/quorvel/build.json share/quorvel/scenes/level10.json \
      share/quorvel/resources/Knight.json share/quorvel/resources/clips/knight_jump.wav \
      share/quorvel/resources/loc/loc_en.xtxt share/quorvel/resources/loc/loc_zh.xtxt \
      share/quorvel/resources/loc/loc_zh_tw.xtxt share/quorvel/input/whole-game.txt \
      share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
      share/icons/hicolor/scalable/apps/$app_id.svg share/man/man6/quorvel.6.gz \
      share/doc/quorvel/copyright share/doc/quorvel/changelog.gz; do
      [ -s "$prefix/$file" ] || fail "the install lacks $file"
    done
    for size in 16 24 32 48 64 128 256 512; do
      [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png" ] || fail "the install lacks the ${size}px icon"
    done
    [ -x "$program" ] || fail "bin/quorvel is not executable"
    # The installed program finds its window module in <prefix>/lib/quorvel. (Under the leak
    # checker the GL driver's caches would count as leaks, as for the other window tests.)
    if [ -n "${DISPLAY:-}" ]; then
      (cd / && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy QUORVEL_NO_MESSAGE_BOX=1 "$program" --frames 3 --data-dir "$work/data-window") >"$work/window.out" 2>&1 ||
        fail "the installed program's window does not start: $(cat "$work/window.out")"
    fi
    # The table sources stay in the source tree; the game reads only the packed tables.
    [ ! -e "$prefix/share/quorvel/loc" ] || fail "the install holds the table sources (share/quorvel/loc)"
    gzip -t "$prefix/share/man/man6/quorvel.6.gz" || fail "the manual page is not gzip"
    grep -q "Exec=quorvel" "$prefix/share/applications/$app_id.desktop" || fail "the desktop entry does not run quorvel"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
      fail "the metainfo does not launch the desktop entry"
    ;;
  whole_game)
    run_whole_game "$program" "$prefix/share/quorvel/input/whole-game.txt" installed
    run_whole_game "$built_program" "$source_assets/input/whole-game.txt" built
    grep -q "levels: loaded level10" "$work/installed.out" || fail "the installed game did not reach level10"
    diff "$work/built.out" "$work/installed.out" || fail "the installed game's trace differs from the build tree's"
    diff "$work/built.err" "$work/installed.err" || fail "the installed game's standard error differs"
    ;;
  incomplete_assets)
    check_refused() {
      local what=$1 expected=$2
      local code=0
      (cd / && "$program" --headless --frames 5 --data-dir "$work/data") >"$work/out" 2>"$work/err" || code=$?
      [ "$code" -eq 1 ] || fail "$what: exit $code, not 1"
      [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one error line: $(cat "$work/err")"
      grep -q "$expected" "$work/err" || fail "$what: the error does not name $expected: $(cat "$work/err")"
      [ ! -s "$work/out" ] || fail "$what: the game ran: $(cat "$work/out")"
    }
    mkdir "$work/data"
    rm "$prefix/share/quorvel/resources/loc/loc_zh.xtxt"
    check_refused "without a packed table" "share/quorvel is incomplete: it has no resources/loc/loc_zh.xtxt"
    rm "$prefix/share/quorvel/build.json"
    check_refused "without the scene list" "it has no build.json"
    rm -r "$prefix/share/quorvel"
    check_refused "without the assets folder" "No assets folder found: the game looks in $prefix/share/quorvel"
    ;;
  *) fail "unknown case $case_name" ;;
esac
