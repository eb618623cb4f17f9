#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its package need, skipping those already
# present. Runs apt-get as root, or through sudo; says so plainly when neither works.
#   scripts/install-deps.sh          everything: playing, the tests and the package checks
#   scripts/install-deps.sh --play   only what building and playing the game needs
set -euo pipefail

# Building and playing: the compiler, the build tools, the libraries' headers, the fonts and
# the browser opener the game uses, and Mesa's GL drivers.
play=(
  g++ cmake ninja-build pkg-config
  libbox2d-dev nlohmann-json3-dev zlib1g-dev libdeflate-dev libsqlite3-dev libcurl4-openssl-dev
  libicu-dev libcli11-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev libepoxy-dev libglm-dev libpng-dev
  libfontconfig-dev fonts-dejavu-core fonts-wqy-microhei xdg-utils libgl1-mesa-dri
)
# The tests, benchmarks, fuzzing, formatting and the virtual display; the package and its checks.
develop=(
  googletest libgmock-dev libssl-dev libgtest-dev libbenchmark-dev libcpp-httplib-dev
  clang libclang-rt-14-dev clang-format xvfb
  dpkg-dev lintian desktop-file-utils appstream librsvg2-bin
)

case "${1:-}" in
  --play) packages=("${play[@]}") ;;
  "") packages=("${play[@]}" "${develop[@]}") ;;
  *)
    echo "usage: scripts/install-deps.sh [--play]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run=(sudo)
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
  echo "install-deps: sudo will ask for your password to install: ${missing[*]}"
else
  echo "install-deps: these packages are missing and I can neither run as root nor use sudo:" >&2
  echo "  ${missing[*]}" >&2
  echo "install-deps: install them as root (apt-get install ${missing[*]}) and run again." >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -q
"${run[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
