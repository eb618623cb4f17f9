/*
 * Decodes UTF-8 into ICU's UTF-16 string, works on it there and encodes the result again. Text
 * that needs no cut takes the same round trip, so its ill-formed bytes are replaced as well.
 */
#include "interface/Utf8Text.h"

#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

namespace {
icu::UnicodeString Decode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}
std::string Encode(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}
}  // namespace

std::string Utf8Text::Lower(std::string_view text) {
    icu::UnicodeString s = Decode(text);
    return Encode(s.toLower(icu::Locale::getRoot()));
}

std::string Utf8Text::Upper(std::string_view text) {
    icu::UnicodeString s = Decode(text);
    return Encode(s.toUpper(icu::Locale::getRoot()));
}

std::size_t Utf8Text::CodePoints(std::string_view text) {
    return static_cast<std::size_t>(Decode(text).countChar32());
}

std::string Utf8Text::Head(std::string_view text, std::size_t count) {
    const icu::UnicodeString s = Decode(text);
    // Returning here also bounds the cast below: past this point count is smaller than a length
    // that fits in int32_t.
    if (static_cast<std::size_t>(s.countChar32()) <= count) return Encode(s);
    // moveIndex32 steps over whole surrogate pairs, so a letter outside the BMP stays whole.
    const int32_t end = s.moveIndex32(0, static_cast<int32_t>(count));
    return Encode(icu::UnicodeString(s, 0, end));
}

std::string Utf8Text::DropLast(std::string_view text) {
    const icu::UnicodeString s = Decode(text);
    if (s.isEmpty()) return {};
    // Steps back one code point, which may be two UTF-16 units: "a" plus an emoji has length 3,
    // and end becomes 1.
    const int32_t end = s.moveIndex32(s.length(), -1);
    return Encode(icu::UnicodeString(s, 0, end));
}
