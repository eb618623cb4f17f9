quorvel_web_import(ZLIB::ZLIB libz.a)
set(ZLIB_FOUND TRUE)
set(ZLIB_INCLUDE_DIRS "${QUORVEL_WEB_PREFIX}/include")
set(ZLIB_LIBRARIES "${QUORVEL_WEB_PREFIX}/lib/libz.a")
