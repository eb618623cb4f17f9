/*
 * Changes case and cuts text by code point. Case changes pass through an ICU string and back,
 * while counting and cutting step through the bytes with one shared decoder, which lets DropLast
 * combine CodePoints and Head.
 */
#include "interface/Utf8Text.h"

#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include "engine/Utf8.h"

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
    // Full case mapping can lengthen the text: "ß" becomes "SS".
    return Encode(s.toUpper(icu::Locale::getRoot()));
}

std::size_t Utf8Text::CodePoints(std::string_view text) {
    std::size_t count = 0;
    // Relies on a decoded length of at least 1, ill-formed bytes included; 0 would never end the
    // loop.
    for (std::size_t i = 0; i < text.size(); i += qv::utf8::DecodeAt(text.substr(i)).length) ++count;
    return count;
}

std::string Utf8Text::Head(std::string_view text, std::size_t count) {
    std::string out;
    // An ill-formed stretch uses up one of `count` and yields one U+FFFD, in line with how
    // CodePoints counts it.
    for (std::size_t i = 0; i < text.size() && count > 0; --count) {
        const qv::utf8::Decoded d = qv::utf8::DecodeAt(text.substr(i));
        if (d.valid)
            out.append(text.substr(i, d.length));
        else
            qv::utf8::Append(out, qv::utf8::kReplacement);
        i += d.length;
    }
    return out;
}

std::string Utf8Text::DropLast(std::string_view text) {
    const std::size_t count = CodePoints(text);
    return count == 0 ? std::string() : Head(text, count - 1);
}
