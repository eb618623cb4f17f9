#pragma once
/// The game's language for a locale text. The platform says the system's locale as text
/// (qv::SystemLanguage); turning it into the language enumeration belongs to localisation.
#include <string_view>

#include "localisation/GTXTStorageLoc.h"

/// Simplified Chinese (zh_CN, zh_SG, zh-Hans, zh_Hans_CN, with any encoding or modifier) -> zh;
/// Traditional Chinese (zh_TW, zh_HK, zh_MO, zh-Hant) -> zh_tw; everything else, a bare "zh"
/// included, -> en. Accepts POSIX "ll_CC.codeset@modifier" and BCP 47 "ll-Script-CC",
/// case-insensitive.
GTXTStorageLoc::ELanguage LanguageFromLocale(std::string_view locale);
