#include "platform/SystemLanguage.h"

#include <cstdlib>

namespace qv {

std::unique_ptr<SystemLanguage> SystemLanguage::Fallback() {
    return std::make_unique<EnvironmentLanguage>();
}

std::string EnvironmentLanguage::Locale() const {
    // The POSIX precedence for message texts: LC_ALL beats LC_MESSAGES beats LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

std::string ChosenLanguage::Locale() const {
    return locale_.empty() ? EnvironmentLanguage().Locale() : locale_;
}

}  // namespace qv
