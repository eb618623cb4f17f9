#!/usr/bin/env bash
# Builds the C libraries the browser build links (zlib, libdeflate, libpng, SQLite, Box2D,
# FreeType, SDL2, SDL2_mixer, SDL2_ttf) from Debian's source packages with Emscripten, and copies
# the header-only ones (nlohmann-json, CLI11, GLM) from the machine's Debian packages. Everything
# lands in DEPS/prefix; a library whose stamp is there is not built again.
# Usage: deps.sh DEPS_FOLDER
set -euo pipefail
deps=$(realpath -m "${1:?usage: deps.sh DEPS_FOLDER}")
src="$deps/src"
prefix="$deps/prefix"
logs="$deps/logs"
mkdir -p "$src" "$prefix/include" "$prefix/lib" "$logs"
jobs=${QUORVEL_JOBS:-4}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# One size everywhere: the game is small and downloads matter more than the last percent of speed.
export CFLAGS="-O2" CXXFLAGS="-O2"

say() { echo "web deps: $*"; }

# Unpacks Debian source package $1 into $src and prints its folder.
unpack() {
  local pkg=$1 dir
  dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-[0-9]*" 2>/dev/null | head -n1)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -q "$pkg" >"$logs/$pkg.fetch.log" 2>&1) || {
      echo "web deps: apt-get source $pkg failed (see $logs/$pkg.fetch.log; is the deb-src entry there?)" >&2
      exit 1
    }
    dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -n1)
  fi
  echo "$dir"
}

# Runs "build_$name" unless its stamp exists; its output goes to a log shown on failure.
step() {
  local name=$1 started=$SECONDS
  if [ -f "$prefix/.stamp-$name" ]; then
    say "$name: cached"
    return
  fi
  say "$name: building"
  # A subshell outside any condition, so `set -e` stops the build at its first failing command.
  local rc=0
  set +e
  (
    set -e
    "build_$name"
  ) >"$logs/$name.log" 2>&1
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    tail -n 30 "$logs/$name.log" >&2
    echo "web deps: $name failed; whole log: $logs/$name.log" >&2
    exit 1
  fi
  touch "$prefix/.stamp-$name"
  say "$name: done in $((SECONDS - started)) s"
}

cmake_lib() {  # cmake_lib SOURCE_DIR BUILD_NAME [cmake args...]
  local dir=$1 name=$2
  shift 2
  rm -rf "$deps/build/$name"
  emcmake cmake -S "$dir" -B "$deps/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$deps/build/$name" -j"$jobs"
  cmake --install "$deps/build/$name"
}

# compile_lib NAME FLAGS FILES...: the C files, compiled one by one, into lib$NAME.a.
compile_lib() {
  local name=$1 flags=$2 o="$deps/build/$1" f
  shift 2
  rm -rf "$o" && mkdir -p "$o"
  for f in "$@"; do
    # shellcheck disable=SC2086
    emcc -O2 $flags -c "$f" -o "$o/$(basename "$(dirname "$f")")_$(basename "$f" .c).o"
  done
  emar rcs "$prefix/lib/lib$name.a" "$o"/*.o
}

build_zlib() {
  local d
  d=$(unpack zlib)
  # Debian's source leaves out zlib's Windows files, which its CMake file wants: compiled directly.
  compile_lib z "-I$d -DHAVE_UNISTD_H -DHAVE_STDARG_H" "$d"/*.c
  cp "$d/zlib.h" "$d/zconf.h" "$prefix/include/"
}

build_libdeflate() {
  local d
  d=$(unpack libdeflate)
  compile_lib deflate "-I$d" "$d"/lib/*.c "$d"/lib/*/*.c
  cp "$d/libdeflate.h" "$prefix/include/"
}

build_libpng() {
  local d
  d=$(unpack libpng1.6)
  cmake_lib "$d" libpng -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
}

build_sqlite3() {
  local d o="$deps/build/sqlite3"
  d=$(unpack sqlite3)
  rm -rf "$o" && mkdir -p "$o"
  # The amalgamation is made from the source tree (needs tclsh), then compiled as one unit.
  (cd "$o" && "$d/configure" --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c sqlite3.h)
  # One thread in the browser; no extensions loaded from files.
  # Exclusive locking: one connection, and the WAL index in its memory instead of a shared map.
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 -DSQLITE_DEFAULT_LOCKING_MODE=1 \
    -c "$o/sqlite3.c" -o "$o/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$o/sqlite3.o"
  cp "$o/sqlite3.h" "$prefix/include/"
}

build_box2d() {
  local d
  d=$(unpack box2d)
  cmake_lib "$d" box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}

build_freetype() {
  local d
  d=$(unpack freetype)
  # zlib is ours (FreeType would otherwise compile in its own copy, whose names clash with it).
  cmake_lib "$d" freetype -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2() {
  local d
  d=$(unpack libsdl2)
  cmake_lib "$d" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
}

build_sdl2_mixer() {
  local d
  d=$(unpack libsdl2-mixer)
  # The game's sounds are WAV files; every other decoder stays out.
  cmake_lib "$d" sdl2_mixer -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON
}

build_sdl2_ttf() {
  local d
  d=$(unpack libsdl2-ttf)
  cmake_lib "$d" sdl2_ttf -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" \
    -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a"
}

build_sdl2_image() {
  local d
  d=$(unpack libsdl2-image)
  # PNG only (the desktop front end saves pictures with it; the game loads no images).
  cmake_lib "$d" sdl2_image -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
    -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng16.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
}

build_headers() {
  for h in nlohmann CLI glm; do
    [ -d "/usr/include/$h" ] || { echo "missing /usr/include/$h (scripts/install-deps.sh installs it)"; return 1; }
    rm -rf "${prefix:?}/include/$h" && cp -r "/usr/include/$h" "$prefix/include/"
  done
  # The desktop renderer asks pkg-config for epoxy; in the browser its GL header is the
  # project's own (platform/web/compat/epoxy/gl.h, on every target's include path).
  mkdir -p "$prefix/lib/pkgconfig"
  printf 'Name: epoxy\nDescription: GL ES 3 through the browser build compat header\nVersion: 1.5.10\nLibs:\nCflags:\n' \
    >"$prefix/lib/pkgconfig/epoxy.pc"
}

# The SDL libraries' own CMake files install no pkg-config files for static builds; the desktop
# front end's build asks pkg-config for them.
write_pkgconfig() {
  local name=$1 libs=$2
  printf 'prefix=%s\nName: %s\nDescription: %s for the browser build\nVersion: 2\nLibs: -L${prefix}/lib %s\nCflags: -I${prefix}/include/SDL2\n' \
    "$prefix" "$name" "$name" "$libs" >"$prefix/lib/pkgconfig/$name.pc"
}

for lib in headers zlib libdeflate libpng sqlite3 box2d freetype sdl2 sdl2_mixer sdl2_ttf sdl2_image; do
  step "$lib"
done
write_pkgconfig SDL2_ttf "-lSDL2_ttf -lfreetype"
write_pkgconfig SDL2_image "-lSDL2_image -lpng16 -lz"
write_pkgconfig SDL2_mixer "-lSDL2_mixer"
write_pkgconfig libdeflate "-ldeflate"
say "all libraries in $prefix"
