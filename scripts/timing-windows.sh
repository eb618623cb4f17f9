#!/usr/bin/env bash
# How much room each level leaves the player: every event of a level's autoplay script
# (assets/input/level-NAME.txt) is moved one frame at a time earlier, then later, until the level
# is no longer beaten without a death; the frames it may sit on are that event's window. Prints
# each event's window, the level's narrowest, and whether holding the pointer alone beats it.
#
#   scripts/timing-windows.sh                 levels 4 to 10
#   scripts/timing-windows.sh level5 level9   only these
#
# Runs the built program headless (build/quorvel, or $QUORVEL); each try is one short run.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${QUORVEL:-build/quorvel}
[ -x "$program" ] || { echo "timing-windows: build the program first ($program is missing)" >&2; exit 1; }
levels=("$@")
[ ${#levels[@]} -gt 0 ] || levels=(level4 level5 level6 level7 level8 level9 level10)
limit=40     # seconds a try may take to leave the level
reach=600    # frames an event is moved at most, each way
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# beaten SCRIPT|--hold LEVEL: true when the level is left (the next level loads, or the victory)
# before any death.
beaten() {
  local input=(--input "$1") level=$2 data out frame
  [ "$1" = --hold ] && input=(--hold)
  data=$(mktemp -d "$work/data.XXXX")
  out=$("$program" --headless --scene "$level" "${input[@]}" --seconds "$limit" --trace-levels \
    --data-dir "$data" 2>/dev/null | awk '/ levels: / && $2 > 0 { print $2; exit }')
  rm -rf "$data"
  [ -n "$out" ] || return 1
  # Played again up to that frame: a death before it leaves its count in the store.
  data=$(mktemp -d "$work/data.XXXX")
  frame=$out
  out=$("$program" --headless --scene "$level" "${input[@]}" --frames "$frame" --print-prefs \
    --data-dir "$data" 2>/dev/null | grep -c '^deaths int' || true)
  rm -rf "$data"
  [ "$out" = 0 ]
}

# moved SCRIPT LINE FRAMES: the script with event line LINE moved by FRAMES (negative: earlier);
# fails when that would put it before the first frame.
moved() {
  awk -v line="$2" -v by="$3" 'NR == line {
      if ($1 == "time") { $2 = sprintf("%.4f", $2 + by / 60); if ($2 < 1 / 60) bad = 1 }
      else { $2 = $2 + by; if ($2 < 1) bad = 1 }
    } { print } END { exit bad }' "$1"
}

for level in "${levels[@]}"; do
  script=assets/input/level-$level.txt
  [ -f "$script" ] || { echo "timing-windows: no $script" >&2; exit 1; }
  beaten "$script" "$level" || { echo "$level: its own script does not beat it"; continue; }
  narrowest=""
  while read -r line rest; do
    early=0 late=0
    while [ $early -lt $reach ]; do
      moved "$script" "$line" "-$((early + 1))" >"$work/try.txt" || break
      beaten "$work/try.txt" "$level" || break
      early=$((early + 1))
    done
    while [ $late -lt $reach ]; do
      moved "$script" "$line" "$((late + 1))" >"$work/try.txt" || break
      beaten "$work/try.txt" "$level" || break
      late=$((late + 1))
    done
    window=$((early + late + 1))
    echo "$level: line $line ($rest): $window frames ($early earlier, $late later)"
    if [ -z "$narrowest" ] || [ $window -lt $narrowest ]; then narrowest=$window; fi
  done < <(awk '$1 == "time" || $1 == "frame" { print NR, $0 }' "$script")
  if beaten --hold "$level"; then hold="beaten by holding alone"; else hold="holding alone dies"; fi
  echo "$level: narrowest window ${narrowest:-none} frames; $hold"
done
