#!/usr/bin/env bash
# The libraries link one way: utils <- engine <- platform <- sdk <- localisation <- services <- interface
# <- menu <- gameplay <- replay <- app. A header of a higher folder included from a lower one would compile
# today and tangle the tree tomorrow, so this refuses it, as it refuses the outside libraries
# leaking out of the folders that wrap each (SDL and GL in platform/desktop and platform/web,
# Box2D in engine/physics; only the desktop front end's SDL-free public headers outside them),
# and a static function pointer or std::function that another library would fill. Run by the
# test command; prints each offence and exits 1.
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
# The desktop front end shows app/ a few public headers that include neither SDL nor GL nor any
# other header of the folder; every other header there is its own. Headers outside the folder
# cannot reach SDL (above), so nothing app/ includes brings SDL or GL with it.
desktop_public=(platform/desktop/DesktopFrontEnd.h platform/desktop/DesktopSettings.h)
is_desktop_public() {
  local h
  for h in "${desktop_public[@]}"; do [ "$h" = "$1" ] && return 0; done
  return 1
}
for header in "${desktop_public[@]}"; do
  [ -f "$header" ] || { refuse "$header: listed as a public desktop header but missing"; continue; }
  while IFS= read -r hit; do
    refuse "$header:$hit: a public desktop header may not include SDL or GL (forward-declare)"
  done < <(grep -nE '^#include [<"](SDL2?/|SDL[_.]|epoxy/|GL/)' "$header" || true)
  while IFS= read -r hit; do
    target=${hit#*\"}
    target=${target%%\"*}
    is_desktop_public "$target" || refuse "$header:${hit%%:*} includes \"$target\": a public desktop header may include only the other public ones"
  done < <(grep -nE '^#include "platform/desktop/' "$header" || true)
done
while IFS= read -r hit; do
  file=${hit%%:*}
  target=${hit#*\"}
  target=${target%%\"*}
  case "$file" in platform/desktop/* | platform/web/*) continue ;; esac
  is_desktop_public "$target" || refuse "$hit: \"$target\" is the desktop front end's own; include ${desktop_public[*]}"
done < <(sources "${order[@]}" | xargs -r grep -nE '^#include "platform/desktop/' /dev/null || true)

while IFS= read -r hit; do
  file=${hit%%:*}
  case "$file" in engine/physics/*.cpp | engine/physics/WorldImpl.h) ;; *) refuse "$hit: Box2D belongs to engine/physics/ sources only" ;; esac
done < <(sources "${order[@]}" | xargs -r grep -nE '^#include [<"]box2d/' /dev/null || true)

# The one way up is the engine's named calls (Engine::SendMessage, Engine::Broadcast), whose
# missing answer is a log line. A function pointer or std::function kept in static storage is a
# slot some other library fills when it registers: a program that skipped that registration
# would silently run a different game. Each entry below is "file: why it may keep one".
allowed_slots=(
  "platform/desktop/DesktopFrontEnd.cpp: the poll hook is a test seam, filled by tests only"
  "platform/web/BrowserStorage.cpp: the page calls back once its storage is read; the caller of Load fills it"
)
slot_allowed() {
  local entry
  for entry in "${allowed_slots[@]}"; do
    if [ "${entry%%:*}" = "$1" ]; then return 0; fi
  done
  return 1
}
slot_pattern='(^|[^A-Za-z0-9_])static[[:space:]][^;(=]*\([[:space:]]*\*[[:space:]]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\)[[:space:]]*\(|(^|[^A-Za-z0-9_])static[[:space:]][^;(]*std::function<'
while IFS= read -r hit; do
  file=${hit%%:*}
  slot_allowed "$file" && continue
  refuse "$hit: a static function pointer or std::function is a slot another library fills; reach it by name (Engine::Broadcast) instead"
done < <(sources "${order[@]}" | xargs -r grep -nE "$slot_pattern" /dev/null || true)
# A header's function-pointer member or variable: a struct of them held in a static is the same slot.
member_pattern='^[[:space:]]*(const[[:space:]]+)?[A-Za-z_][A-Za-z0-9_:<>]*[[:space:]]*\*?[[:space:]]*\([[:space:]]*\*[[:space:]]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\)[[:space:]]*\([^()]*\)[[:space:]]*(=[^;]*)?;'
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  rest=${rest#*:}
  case "$rest" in *return*) continue ;; esac
  slot_allowed "$file" && continue
  refuse "$hit: a function-pointer member is a slot another library fills; reach it by name (Engine::Broadcast) instead"
done < <(find "${order[@]}" -name '*.h' -print 2>/dev/null | xargs -r grep -nE "$member_pattern" /dev/null || true)

if [ "$problems" -gt 0 ]; then
  echo "check-layers: $problems problem(s) break the library order (see the README's layout)" >&2
  exit 1
fi
echo "check-layers: includes follow the library order and no library keeps a slot for another"
