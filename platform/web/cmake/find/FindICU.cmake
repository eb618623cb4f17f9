# The game's few ICU calls are header-only in platform/web/compat/unicode/.
if(NOT TARGET ICU::uc)
  add_library(ICU::uc INTERFACE IMPORTED GLOBAL)
endif()
set(ICU_FOUND TRUE)
