#!/usr/bin/env bash
# The browser build: installs what it needs (Emscripten, Debian's source packages of the C
# libraries, Chromium), builds those libraries once into build-web/deps, builds the game to
# WebAssembly in build-web/game, and serves the page on http://127.0.0.1:PORT/.
# QUORVEL_WEB_BUILD names another folder than build-web; QUORVEL_JOBS the parallel jobs (4).
#   scripts/web.sh             build, then serve (PORT 8000, or QUORVEL_WEB_PORT)
#   scripts/web.sh --out DIR   build, then write the static site to DIR instead of serving
#   scripts/web.sh --build     build only
#   scripts/web.sh --test      build, then run the browser test (tests/web; builds build/quorvel
#                              when it is not there, to compare with)
set -euo pipefail
cd "$(dirname "$0")/.."
out=""
serve=1
run_test=0
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=${2:?--out needs a folder}; shift 2 ;;
    --build) serve=0; shift ;;
    --test) serve=0; run_test=1; shift ;;
    -h | --help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "web: unknown argument $1 (see scripts/web.sh --help)" >&2; exit 2 ;;
  esac
done
# Emscripten's JavaScript needs Debian's Node.js modules also when another Node.js comes first.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${QUORVEL_JOBS:-4}
export QUORVEL_JOBS=$jobs

build=${QUORVEL_WEB_BUILD:-build-web}
mkdir -p "$build"
build=$(realpath "$build")

echo "web: [1/3] packages"
scripts/install-deps.sh
scripts/web/setup.sh
echo "web: [2/3] libraries ($build/deps)"
scripts/web/deps.sh "$build/deps"
echo "web: [3/3] the game ($build/game)"
if [ ! -f "$build/game/build.ninja" ]; then
  emcmake cmake -S . -B "$build/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF \
    -DCMAKE_PROJECT_INCLUDE="$PWD/platform/web/cmake/WebBuild.cmake" \
    -DQUORVEL_WEB_PREFIX="$build/deps/prefix" >"$build/configure.log" 2>&1 || {
    tail -n 30 "$build/configure.log" >&2
    rm -f "$build/game/build.ninja"
    echo "web: configuring failed; whole log: $build/configure.log" >&2
    exit 1
  }
fi
ninja -C "$build/game" -j"$jobs" quorvel_site
site=$build/game/site
echo "web: the site is in $site ($(du -sh "$site" | cut -f1))"

if [ -n "$out" ]; then
  mkdir -p "$out"
  cp -r "$site"/. "$out"/
  echo "web: wrote the static site to $out"
  exit 0
fi
if [ $run_test -eq 1 ]; then
  echo "web: the browser test (tests/web)"
  # The test compares the page with the native program's run of the same script.
  if [ ! -x build/quorvel ]; then
    echo "web: building the native program the test compares with (build/quorvel)"
    # shellcheck source=scripts/build-folder.sh
    source scripts/build-folder.sh
    { configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build -j"$jobs" --target quorvel; } \
      >"$build/native.log" 2>&1 || {
      tail -n 30 "$build/native.log" >&2
      echo "web: the native program does not build; whole log: $build/native.log" >&2
      exit 1
    }
  fi
  command -v chromium >/dev/null || { echo "web: no chromium to run the test in (scripts/web/setup.sh installs it)" >&2; exit 1; }
  cd tests/web
  if [ ! -d node_modules/puppeteer-core ]; then
    npm ci --no-audit --no-fund >"$build/npm.log" 2>&1 || {
      tail -n 20 "$build/npm.log" >&2
      echo "web: npm ci failed: the test's puppeteer-core comes from the npm registry (tests/web/package-lock.json); whole log: $build/npm.log" >&2
      exit 1
    }
  fi
  SITE="$site" exec node --test
fi
[ $serve -eq 1 ] || exit 0
exec python3 scripts/web/serve.py "$site" "${QUORVEL_WEB_PORT:-8000}"
