#!/usr/bin/env bash
# Builds the Debian package and checks it. The package is built in a folder of its own
# (build-package/, or QUORVEL_PACKAGE_DIR) with Debian's hardening flags, no tests and no
# benchmarks, and the program in /usr/games as Debian puts games. Checks: the Depends line
# holds the runtime libraries and the fonts, xdg-utils, and no development package; the package
# holds the program, assets, desktop entry, metainfo, icons, manual page and copyright; lintian
# finds no error; the desktop entry and the metainfo validate; the unpacked program plays the
# whole game's script from its own folder. Prints the .deb's path last.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${QUORVEL_PACKAGE_DIR:-build-package}
jobs=${QUORVEL_JOBS:-$(nproc)}
app_id=io.github.quorvel.Quorvel
fail() {
  echo "package: $*" >&2
  exit 1
}

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cflags="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
generator=()
[ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_TESTS=OFF \
  -DQUORVEL_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" -DQUORVEL_MODULE_DIR=lib/games/quorvel
cmake --build "$dir" -j"$jobs"
rm -f "$dir"/quorvel_*.deb
(cd "$dir" && cpack -G DEB)
deb=$(ls "$dir"/quorvel_*.deb)

depends=$(dpkg-deb --field "$deb" Depends)
echo "package: Depends: $depends"
for need in fonts-dejavu-core fonts-wqy-microhei xdg-utils libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 \
  libfontconfig1 libbox2d2 libsqlite3-0; do
  grep -qE "(^|, )$need( |,|$)" <<<"$depends" || fail "Depends lacks $need"
done
if grep -qE -- '-dev( |,|$)|gtest|gmock|benchmark|httplib|clang|xvfb|lintian' <<<"$depends"; then
  fail "Depends names a package only the build or the tests need: $depends"
fi

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for file in usr/games/quorvel usr/lib/games/quorvel/quorvel-desktop.so usr/share/quorvel/build.json usr/share/quorvel/resources/loc/loc_en.xtxt \
  usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/$app_id.svg usr/share/icons/hicolor/16x16/apps/$app_id.png \
  usr/share/icons/hicolor/512x512/apps/$app_id.png usr/share/man/man6/quorvel.6.gz \
  usr/share/doc/quorvel/copyright usr/share/doc/quorvel/changelog.gz; do
  grep -qx "./$file" <<<"$contents" || fail "the package lacks /$file"
done

# Lintian's errors fail the package; its warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/$app_id.metainfo.xml"
mkdir "$unpacked/data"
(cd / && "$unpacked/usr/games/quorvel" --headless --input "$unpacked/usr/share/quorvel/input/whole-game.txt" \
  --seconds 165 --trace-levels --data-dir "$unpacked/data") >"$unpacked/run.out" ||
  fail "the packaged program does not play the whole game (see above)"
grep -q 'levels: loaded level10' "$unpacked/run.out" || fail "the packaged program did not reach level10"
# With a display, the packaged program opens its window from the module it ships.
if [ -n "${DISPLAY:-}" ]; then
  (cd / && SDL_AUDIODRIVER=dummy QUORVEL_NO_MESSAGE_BOX=1 "$unpacked/usr/games/quorvel" --frames 3 --data-dir "$unpacked/data") \
    >"$unpacked/window.out" 2>&1 || fail "the packaged program's window does not start: $(cat "$unpacked/window.out")"
fi
echo "$deb"
