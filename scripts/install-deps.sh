#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop game need, skipping those
# already present. Runs apt-get as root, or through sudo; says so plainly when neither works.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config googletest libgmock-dev libgtest-dev libbenchmark-dev
  libbox2d-dev nlohmann-json3-dev zlib1g-dev libdeflate-dev libssl-dev libsqlite3-dev libcurl4-openssl-dev
  libicu-dev libcli11-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev libepoxy-dev libglm-dev libpng-dev
  fonts-dejavu-core fonts-wqy-microhei libcpp-httplib-dev
  clang libclang-rt-14-dev clang-format xvfb libgl1-mesa-dri xdg-utils
)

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
