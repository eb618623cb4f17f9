#include "platform/SystemLanguage.h"

#include <cstdlib>

namespace qv {
namespace {
std::string& Override() {
    static std::string language;
    return language;
}
}  // namespace

std::string SystemLanguage::Get() {
    if (!Override().empty()) return Override();
    // The POSIX precedence for message texts: LC_ALL beats LC_MESSAGES beats LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

void SystemLanguage::SetLanguageOverride(std::string language) {
    Override() = std::move(language);
}

}  // namespace qv
