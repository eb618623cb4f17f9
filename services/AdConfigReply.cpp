/*
 * Checks an advert configuration reply step by step and returns either a complete result or the
 * reason it cannot be used. Read parses the body, takes "code" and, when that is 0, the three
 * values under "data"; Member and WholeInt do the range and type checks. The result starts out as
 * Invalid, so each early return only has to leave its reason in failure. Quote is separate and
 * prepares a raw body for a log line.
 */
#include "services/AdConfigReply.h"

#include <climits>
#include <nlohmann/json.hpp>
#include <optional>

namespace {
using nlohmann::json;

// The parser stores non-negative integers as unsigned and negative ones as signed, and
// is_number_integer accepts both, so the unsigned case is tested first. 2147483648 is refused
// there, -1 passes through the second branch, and 5.0 or true reaches neither. Comparing at full
// width before the cast keeps large values from wrapping.
std::optional<int> WholeInt(const json& node) {
    if (node.is_number_unsigned()) {
        const auto v = node.get<json::number_unsigned_t>();
        if (v <= static_cast<json::number_unsigned_t>(INT_MAX)) return static_cast<int>(v);
        return std::nullopt;
    }
    if (node.is_number_integer()) {
        const auto v = node.get<json::number_integer_t>();
        if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
    }
    return std::nullopt;
}

// One member as an int, or the reason it is not one.
std::optional<int> Member(const json& object, const char* name, std::string& failure) {
    const auto it = object.find(name);
    if (it == object.end()) {
        failure = std::string("\"") + name + "\" is missing";
        return std::nullopt;
    }
    std::optional<int> v = WholeInt(*it);
    if (!v) failure = std::string("\"") + name + "\" is not a whole number in int range";
    return v;
}

}  // namespace

AdConfigReply AdConfigReply::Read(std::string_view body) {
    AdConfigReply r;
    // With exceptions turned off, a syntax error comes back as a discarded value.
    const json root = json::parse(body.begin(), body.end(), nullptr, false);
    if (root.is_discarded()) {
        r.failure = "not JSON";
        return r;
    }
    if (!root.is_object()) {
        r.failure = "not a JSON object";
        return r;
    }
    const std::optional<int> code = Member(root, "code", r.failure);
    if (!code) return r;
    r.code = *code;
    // Tested before "data" is looked at, so a non-zero code is a valid reply even without "data".
    if (*code != 0) {
        r.kind = Kind::OtherCode;
        return r;
    }
    const auto data = root.find("data");
    if (data == root.end() || !data->is_object()) {
        r.failure = data == root.end() ? "\"data\" is missing" : "\"data\" is not an object";
        return r;
    }
    // All three are read before any is used, so a bad third value leaves nothing half-applied.
    const std::optional<int> bar = Member(*data, "showAdBar", r.failure);
    if (!bar) return r;
    const std::optional<int> interstitial = Member(*data, "showInterstitial", r.failure);
    if (!interstitial) return r;
    const std::optional<int> noAd = Member(*data, "noAdCount", r.failure);
    if (!noAd) return r;
    r.kind = Kind::Thresholds;
    r.showAdBar = *bar;
    r.showInterstitial = *interstitial;
    r.noAdCount = *noAd;
    return r;
}

std::string AdConfigReply::Quote(std::string_view body, size_t maxBytes) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    // The limit counts input bytes, so the result can be longer: an escaped control byte takes
    // four characters.
    const size_t n = body.size() < maxBytes ? body.size() : maxBytes;
    for (size_t i = 0; i < n; ++i) {
        // Unsigned, because a byte such as 0xC3 could otherwise be negative, pass the control test
        // and index hex out of range.
        const auto c = static_cast<unsigned char>(body[i]);
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            // Escaping the backslash itself keeps a literal backslash followed by n distinct from
            // a line break.
            case '\\':
                out += "\\\\";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    // Two digits, high half first: byte 0x1B is written as \x1b.
                    out += "\\x";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    if (body.size() > maxBytes) out += "...";
    return out;
}
