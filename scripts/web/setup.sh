#!/usr/bin/env bash
# Installs the Debian packages the browser build needs (Emscripten, the tools that unpack Debian
# source packages, Chromium and npm for the browser test) and a deb-src entry of its own so that
# `apt-get source` finds the C libraries' sources. Runs apt-get as root or through sudo.
set -euo pipefail

packages=(emscripten dpkg-dev xz-utils python3 chromium)
# The browser test's npm; a Node.js from elsewhere brings its own.
command -v npm >/dev/null 2>&1 || packages+=(npm)
sources_file=/etc/apt/sources.list.d/quorvel-web-src.sources

if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  echo "web: need root or sudo to install: ${packages[*]}" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

updated=0
if [ ! -f "$sources_file" ]; then
  # The same archive and suites the machine's own packages come from, for sources.
  uris=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)
  uris=${uris:-http://deb.debian.org/debian}
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "web: adding $sources_file (deb-src $uris $codename)"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uris" "$codename" "$codename" | "${run[@]}" tee "$sources_file" >/dev/null
  "${run[@]}" apt-get update -q
  updated=1
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  [ $updated -eq 1 ] || "${run[@]}" apt-get update -q
  "${run[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
