# Sourced by the scripts that build: configures a build folder the way it was made before.
# A folder with a CMakeCache.txt keeps its generator (Ninja, Unix Makefiles, ...); a new one
# gets Ninja. Every build goes through `cmake --build`, which runs whatever the folder uses.
#   configure_build DIR [cmake options...]
configure_build() {
  local dir=$1
  shift
  local generator=()
  [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
  cmake -S . -B "$dir" "${generator[@]}" "$@"
}
