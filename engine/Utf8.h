#pragma once
/// The one UTF-8 decoder of the game. Well-formed means what Unicode says (its table 3-7): no
/// overlong forms, no surrogates (U+D800..U+DFFF), nothing above U+10FFFF, no sequence cut short,
/// no stray continuation byte. An ill-formed stretch decodes as one U+FFFD for each maximal
/// ill-formed prefix, the practice Unicode recommends and ICU follows, so every reader of text
/// in the game counts and replaces bad bytes the same way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

/// One decoded character: its code point and the bytes it took (1..4). An ill-formed one is
/// U+FFFD with `valid` false and `length` the bytes it stands for (1..3, never 0).
struct Decoded {
    char32_t codePoint = kReplacement;
    std::size_t length = 1;
    bool valid = false;
};

/// True for the bytes 0x80..0xBF, which never start a character.
constexpr bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

/// The character at the start of `bytes` (`size` > 0).
constexpr Decoded DecodeAt(const unsigned char* bytes, std::size_t size) {
    const unsigned char b0 = bytes[0];
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
        return {};  // a continuation byte, an overlong lead (C0, C1) or a lead above F4
    }
    std::size_t i = 1;
    for (; i <= need && i < size; ++i) {
        const unsigned char c = bytes[i];
        if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF)) break;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (i == need + 1) return {cp, need + 1, true};
    return {kReplacement, i, false};
}

/// The character at the start of `text` (not empty).
inline Decoded DecodeAt(std::string_view text) {
    return DecodeAt(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

/// Every character of `text` in order, U+FFFD for each ill-formed stretch (see DecodeAt).
std::vector<char32_t> Decode(std::string_view text);

/// Bytes at the start of `bytes` that are well-formed UTF-8 (all of them for a valid text).
/// ASCII and the common three-byte letters (Chinese) take a fast path: tables are megabytes.
std::size_t ValidPrefix(const unsigned char* bytes, std::size_t size);
inline std::size_t ValidPrefix(std::string_view text) {
    return ValidPrefix(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

/// Appends `codePoint` to `out` as UTF-8; a surrogate or a value above U+10FFFF appends U+FFFD.
void Append(std::string& out, char32_t codePoint);

}  // namespace qv::utf8
