/*
 * Writes a default under a key that the preferences store lacks. Numeric defaults are parsed
 * strictly before the setter runs, so a bad text throws with the store unchanged.
 */
#include "services/PreferenceDefaults.h"

#include <charconv>
#include <system_error>

#include "engine/Error.h"
#include "engine/Prefs.h"

namespace {
// std::from_chars never looks at the locale, and checking that it used every character turns
// "12abc" into an error instead of 12.
template <class N>
N ParseNumber(const std::string& name, const std::string& val, const char* kind) {
    N value{};
    const char* end = val.data() + val.size();
    const auto [ptr, ec] = std::from_chars(val.data(), end, value);
    // Reading "1.5" as an int stops at the point, so ptr falls short of end; a number out of range
    // sets ec instead.
    if (ec != std::errc() || ptr != end || val.empty())
        throw qv::Error("InitLine " + name + ": \"" + val + "\" is not " + kind);
    return value;
}
}  // namespace

void PreferenceDefaults::InitLine(const std::string& name, const std::string& val, int type) {
    qv::Prefs& prefs = qv::Prefs::Get();
    // An existing key returns before val is parsed, so a malformed default shows up only on a
    // store without the key.
    if (prefs.HasKey(name)) return;
    switch (type) {
        case 0:
            prefs.SetInt(name, ParseNumber<int>(name, val, "a whole number"));
            break;
        case 1:
            prefs.SetFloat(name, ParseNumber<float>(name, val, "a number"));
            break;
        case 2:
            prefs.SetString(name, val);
            break;
        default:
            prefs.SetInt(name, 0);
            break;
    }
}
