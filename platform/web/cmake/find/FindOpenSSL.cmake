# OpenSSL gives the game only MD5; the browser build has its own (platform/web/compat/md5.c).
if(NOT TARGET OpenSSL::Crypto)
  add_library(quorvel_web_md5 STATIC "${QUORVEL_WEB_DIR}/compat/md5.c")
  add_library(OpenSSL::Crypto ALIAS quorvel_web_md5)
endif()
set(OpenSSL_FOUND TRUE)
set(OPENSSL_FOUND TRUE)
