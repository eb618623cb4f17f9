# Header-only: copied into the prefix from the machine's Debian package.
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
endif()
set(CLI11_FOUND TRUE)
