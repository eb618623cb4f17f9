#include "menu/ScoreText.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "engine/Error.h"
#include "engine/Utf8.h"
#include "localisation/CompositeFormat.h"

namespace {
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

std::string ScoreText::NormalizeTextScore(std::string_view score) {
    std::vector<size_t> starts;  // byte offset of each code point
    for (size_t i = 0; i < score.size(); ++i) {
        if (!qv::utf8::IsContinuation(static_cast<unsigned char>(score[i]))) starts.push_back(i);
    }
    const size_t length = starts.size();
    const size_t spaces = length == 0 ? 0 : (length + 2) / 3 - 1;
    std::string out(score);
    // From the right, so the offsets still to come are not moved by the spaces already put in.
    for (size_t k = 1; k <= spaces; ++k) out.insert(starts[length - 3 * k], 1, ' ');
    return out;
}

std::string ScoreText::FormatNum(std::string_view str) {
    if (str.size() <= 3) return std::string(str);
    std::string_view t = str;
    while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // Digits only from here: from_chars would take a second sign.
    const bool digits = !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
    uint64_t magnitude = 0;
    const auto [end, ec] = digits ? std::from_chars(t.data(), t.data() + t.size(), magnitude)
                                  : std::from_chars_result{t.data(), std::errc::invalid_argument};
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (!digits || ec != std::errc{} || end != t.data() + t.size()) {
        throw qv::Error("FormatNum: \"" + std::string(str) + "\" is not a whole number");
    }
    if (magnitude > limit) throw qv::Error("FormatNum: \"" + std::string(str) + "\" is out of range");
    const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    // The invariant grouping of the table formatter: commas, whatever the system locale says.
    const FormatArg arg = value;
    std::string out = CompositeFormat::Format("{0:N0}", std::span<const FormatArg>(&arg, 1));
    for (char& c : out) {
        if (c == ',') c = ' ';
    }
    return out;
}
