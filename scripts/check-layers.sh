#!/usr/bin/env bash
# The libraries link one way: utils <- engine <- platform <- sdk <- localisation <- services <- interface
# <- menu <- gameplay <- replay <- app. A header of a higher folder included from a lower one would compile
# today and tangle the tree tomorrow, so this refuses it, as it refuses the outside libraries
# leaking out of the folders that wrap each (SDL and GL in platform/desktop and platform/web, Box2D in
# engine/physics). Run by the test command; prints each offending include and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."

order=(utils engine platform sdk localisation services interface menu gameplay replay app)
rank() {
  local i
  for i in "${!order[@]}"; do
    if [ "${order[$i]}" = "$1" ]; then echo "$i"; return; fi
  done
  echo -1
}

problems=0
refuse() {
  echo "check-layers: $1" >&2
  problems=$((problems + 1))
}

sources() { find "$@" \( -name '*.h' -o -name '*.cpp' \) -print 2>/dev/null; }

for dir in "${order[@]}"; do
  [ -d "$dir" ] || continue
  own=$(rank "$dir")
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    target=${rest#*\"}
    target=${target%%\"*}
    top=${target%%/*}
    other=$(rank "$top")
    if [ "$other" -gt "$own" ]; then
      refuse "$file:$line includes \"$target\": $dir may not include $top (it is built on top of $dir)"
    fi
    if [ "$top" = engine ] && [ "$dir" = engine ]; then
      area=${target#engine/}
      here=${file#engine/}
      # The engine core is below its areas; an area may use the core and the areas it names.
      if [ "${area%%/*}" != "$area" ] && [ "${here%%/*}" = "$here" ]; then
        refuse "$file:$line includes \"$target\": the engine core may not include an engine area"
      fi
    fi
    # The browser front end (platform/web/) draws, plays and reads input with the desktop one's parts.
    if [ "${target#platform/desktop/}" != "$target" ] && [ "$dir" != app ] && [ "${file#platform/desktop/}" = "$file" ] &&
      [ "${file#platform/web/}" = "$file" ]; then
      refuse "$file:$line includes \"$target\": only app/ and platform/web/ may use the desktop front end"
    fi
  done < <(sources "$dir" | xargs -r grep -nE '^#include "[a-z_]+/' /dev/null)
done

# Test fakes and helpers live in tests/support/ and never in a shipped library.
while IFS= read -r hit; do
  refuse "$hit: a shipped library may not include tests/ (fakes and helpers belong to the tests)"
done < <(sources "${order[@]}" | xargs -r grep -nE '^#include "tests/' /dev/null || true)

# Outside libraries stay inside the folder that wraps them, in every folder of the game and engine.
while IFS= read -r hit; do
  file=${hit%%:*}
  case "$file" in platform/desktop/* | platform/web/*) ;; *) refuse "$hit: SDL and GL belong to platform/desktop/ and platform/web/ only" ;; esac
done < <(sources "${order[@]}" | xargs -r grep -nE '^#include [<"](SDL2?/|SDL[_.]|epoxy/|GL/)' /dev/null || true)
while IFS= read -r hit; do
  file=${hit%%:*}
  case "$file" in engine/physics/*.cpp | engine/physics/WorldImpl.h) ;; *) refuse "$hit: Box2D belongs to engine/physics/ sources only" ;; esac
done < <(sources "${order[@]}" | xargs -r grep -nE '^#include [<"]box2d/' /dev/null || true)

if [ "$problems" -gt 0 ]; then
  echo "check-layers: $problems include(s) break the library order (see the README's layout)" >&2
  exit 1
fi
echo "check-layers: includes follow the library order"
