# No sockets in the browser: libcurl's calls that fail at once (platform/web/compat/nocurl.c),
# compiled against the machine's Debian curl headers copied into the prefix.
if(NOT TARGET CURL::libcurl)
  add_library(quorvel_web_nocurl STATIC "${QUORVEL_WEB_DIR}/compat/nocurl.c")
  add_library(CURL::libcurl ALIAS quorvel_web_nocurl)
endif()
set(CURL_FOUND TRUE)
