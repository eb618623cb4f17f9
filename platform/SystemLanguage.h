#pragma once
/// The system's language as a locale text ("zh_CN.UTF-8", "fr_FR", "zh-Hant", "C"...): the
/// override set from the program's `--language` option if any, else the first non-empty of the
/// environment variables LC_ALL, LC_MESSAGES and LANG, else "C".
#include <string>

namespace qv {

class SystemLanguage {
  public:
    /// The current system language text (never empty).
    static std::string Get();
    /// Makes `Get` return `language` from now on; an empty text removes the override.
    static void SetLanguageOverride(std::string language);
};

}  // namespace qv
