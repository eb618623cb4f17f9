#pragma once
/// PluginScript: the bridge to the game's platform plugin; for now only the language choice.
#include <string_view>

#include "localisation/GTXTStorageLoc.h"

class PluginScript {
  public:
    /// The game's language from the system language: Simplified Chinese (zh_CN, zh_SG, zh-Hans,
    /// zh_Hans_CN, with any encoding or modifier) -> zh; Traditional Chinese (zh_TW, zh_HK,
    /// zh_MO, zh-Hant) -> zh_tw; everything else, a bare "zh" included, -> en.
    static GTXTStorageLoc::ELanguage GetLanguage();

    /// The same mapping for a given locale text (POSIX "ll_CC.codeset@modifier" or BCP 47
    /// "ll-Script-CC"), case-insensitive.
    static GTXTStorageLoc::ELanguage LanguageFromLocale(std::string_view locale);
};
