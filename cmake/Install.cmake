# What `cmake --install` puts where, in the places a Linux desktop looks for them, and the
# Debian package CPack makes of the same files (`cpack -G DEB` in the build folder, or the
# `package` target). The application id names the desktop entry, the icon and the metainfo.
include(GNUInstallDirs)
set(QUORVEL_APP_ID "io.github.quorvel.Quorvel")
# The program looks for its assets in <exe>/../share/quorvel, so the program's folder is one
# level below the prefix (bin/ or games/) and the assets do not follow CMAKE_INSTALL_DATADIR.
set(QUORVEL_DATA_DIR "share/quorvel")
set(pkg "${CMAKE_SOURCE_DIR}/packaging")
set(pkg_out "${CMAKE_BINARY_DIR}/packaging")

# Debian's package puts the program in games/ (scripts/package.sh sets CMAKE_INSTALL_BINDIR).
install(TARGETS quorvel RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The window module, where the program looks for it (QUORVEL_MODULE_DIR, found from the
# program's folder).
install(TARGETS quorvel_desktop_module LIBRARY DESTINATION "${QUORVEL_MODULE_DIR}")

# The assets as the game reads them: the table sources (loc/) stay behind, their packed
# tables from the build go in their place under resources/loc/.
install(DIRECTORY "${QUORVEL_SOURCE_ASSETS}/" DESTINATION "${QUORVEL_DATA_DIR}"
        PATTERN "loc" EXCLUDE)
foreach(table ${QUORVEL_PACKED_TABLES})
  get_filename_component(table_dir "${table}" DIRECTORY)
  install(FILES "${QUORVEL_BUILD_ASSETS}/${table}" DESTINATION "${QUORVEL_DATA_DIR}/${table_dir}")
endforeach()

install(FILES "${pkg}/${QUORVEL_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
configure_file("${pkg}/${QUORVEL_APP_ID}.metainfo.xml" "${pkg_out}/${QUORVEL_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${pkg_out}/${QUORVEL_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES "${pkg}/icons/quorvel-${size}.png" RENAME "${QUORVEL_APP_ID}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${pkg}/icons/quorvel.svg" RENAME "${QUORVEL_APP_ID}.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# Debian wants manual pages and changelogs compressed with gzip -9n (no name, no time stamp,
# so the bytes do not change from build to build).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(gz_outputs "")
foreach(src quorvel.6 changelog)
  add_custom_command(OUTPUT "${pkg_out}/${src}.gz"
    COMMAND "${GZIP_PROGRAM}" -9n -c "${pkg}/${src}" > "${pkg_out}/${src}.gz"
    DEPENDS "${pkg}/${src}"
    COMMENT "Compressing ${src}")
  list(APPEND gz_outputs "${pkg_out}/${src}.gz")
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${gz_outputs})
install(FILES "${pkg_out}/quorvel.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${pkg_out}/changelog.gz" "${pkg}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The package: the runtime libraries come from dpkg-shlibdeps, the rest from what the game
# opens or runs by name (the two font families, xdg-open, and the libraries it opens when first
# needed: SDL2_ttf, SDL2_mixer, SDL2_image, libcurl).
set(CPACK_PACKAGE_NAME "quorvel")
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_CONTACT "The Quorvel developers <quorvel@users.noreply.github.com>" CACHE STRING
    "Maintainer of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-button 3D side-scrolling platformer")
set(CPACK_PACKAGE_DESCRIPTION [=[
Hold the button and the knight runs right; the level makes it jump the pits,
and each statue it passes becomes its checkpoint. Ten levels of skeletons,
spikes, snap traps, gates, boulders, swinging axes and moving platforms lead
to the goal.

One button is all it takes: the mouse, a touch, the space bar or a game
controller.]=])
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, fonts-wqy-microhei, xdg-utils, libsdl2-ttf-2.0-0, libsdl2-mixer-2.0-0, libsdl2-image-2.0-0, libcurl4")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
