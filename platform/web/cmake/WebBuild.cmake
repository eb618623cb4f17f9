# The browser build: included right after project() (CMAKE_PROJECT_INCLUDE) by scripts/web.sh
# when configuring with Emscripten's toolchain. It points the game's find_package calls at the
# libraries scripts/web/deps.sh built (QUORVEL_WEB_PREFIX), sets the compile and link flags every
# target needs in the browser, and adds the page's program (app/web/) once the game's libraries
# are defined. The native build never reads this file.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "platform/web/cmake/WebBuild.cmake is for Emscripten's toolchain (emcmake cmake)")
endif()
set(QUORVEL_WEB_PREFIX "" CACHE PATH "Prefix of the libraries built by scripts/web/deps.sh")
if(NOT EXISTS "${QUORVEL_WEB_PREFIX}/include/SDL2/SDL.h")
  message(FATAL_ERROR "QUORVEL_WEB_PREFIX (${QUORVEL_WEB_PREFIX}) has no SDL2: run scripts/web.sh")
endif()
set(QUORVEL_WEB_DIR "${CMAKE_CURRENT_LIST_DIR}/..")
list(PREPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/find")
list(PREPEND CMAKE_FIND_ROOT_PATH "${QUORVEL_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${QUORVEL_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The page runs on one thread: no SharedArrayBuffer, so any static host can serve it.
# C++ exceptions are caught (the engine's hook guards rely on them).
# Coroutines hand over to the next one with a tail call (symmetric transfer).
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
include_directories(SYSTEM "${QUORVEL_WEB_DIR}/compat" "${QUORVEL_WEB_PREFIX}/include")
add_link_options(-fexceptions -mtail-call -sALLOW_MEMORY_GROWTH=1)
# Tools run at build time (the text-table packer) run under Node.js with the real file system.
set(CMAKE_CROSSCOMPILING_EMULATOR "node;--no-experimental-fetch" CACHE STRING "" FORCE)

# A static library of the prefix as an imported target.
function(quorvel_web_import target file)
  if(NOT TARGET ${target})
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${QUORVEL_WEB_PREFIX}/lib/${file}"
      INTERFACE_INCLUDE_DIRECTORIES "${QUORVEL_WEB_PREFIX}/include")
  endif()
endfunction()

function(quorvel_web_finish)
  if(TARGET quorvel-txt)
    target_link_options(quorvel-txt PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node)
  endif()
  # Included, not added: no subfolder may be added once the top folder is read.
  include("${CMAKE_SOURCE_DIR}/app/web/CMakeLists.txt")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL quorvel_web_finish)
