#include "localisation/LocaleLanguage.h"

#include <string>
#include <vector>

GTXTStorageLoc::ELanguage LanguageFromLocale(std::string_view locale) {
    // Drop the codeset and modifier ("zh_CN.UTF-8@x"), then split "zh-Hant-TW" / "zh_Hans_CN".
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::vector<std::string> parts(1);
    for (char c : locale) {
        if (c == '_' || c == '-') {
            parts.emplace_back();
        } else {
            parts.back().push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
    }
    if (parts[0] != "zh") return GTXTStorageLoc::ELanguage::en;
    // A script subtag says it outright; otherwise the region decides. Without either we cannot
    // tell which script the reader expects, and English is the safe choice.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] == "hans") return GTXTStorageLoc::ELanguage::zh;
        if (parts[i] == "hant") return GTXTStorageLoc::ELanguage::zh_tw;
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] == "cn" || parts[i] == "sg") return GTXTStorageLoc::ELanguage::zh;
        if (parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo") return GTXTStorageLoc::ELanguage::zh_tw;
    }
    return GTXTStorageLoc::ELanguage::en;
}
