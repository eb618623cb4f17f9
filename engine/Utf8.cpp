/*
 * Decodes, checks and writes UTF-8. Decode and ValidPrefix both step forward by whole characters
 * and leave the doubtful cases to DecodeAt, so they agree on what is well-formed; Append goes the
 * other way, from code point to bytes.
 */
#include "engine/Utf8.h"

#include <bit>
#include <cstring>

namespace qv::utf8 {
namespace {

// A 3-byte sequence whose lead byte rules out overlong and surrogate forms (E1..EC, EE, EF),
// which covers the CJK ideographs and punctuation.
inline bool IsPlainThreeByte(const unsigned char* p, std::size_t left) {
    // Must come first: the test below reads p[1] and p[2].
    if (left < 3) return false;
    const unsigned char b0 = p[0];
    return b0 >= 0xE1 && b0 <= 0xEF && b0 != 0xED && IsContinuation(p[1]) && IsContinuation(p[2]);
}

}  // namespace

std::vector<char32_t> Decode(std::string_view text) {
    std::vector<char32_t> out;
    // A character takes at least one byte, so this is always enough room.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = DecodeAt(text.substr(i));
        out.push_back(d.codePoint);
        i += d.length;
    }
    return out;
}

std::size_t ValidPrefix(const unsigned char* p, std::size_t n) {
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            const uint64_t high = word & kHighBits;
            if (high == 0) {
                i += 8;
                continue;
            }
            if constexpr (std::endian::native == std::endian::little) {
                // The lowest set bit marks the first non-ASCII byte: for the bytes 41 42 E4 it is
                // bit 23, and 23 / 8 = 2 bytes are skipped.
                i += static_cast<std::size_t>(std::countr_zero(high)) / 8;  // skip the ASCII before it
            }
        }
        if (p[i] < 0x80) {
            ++i;
        } else if (IsPlainThreeByte(p + i, n - i)) {
            i += 3;
        } else {
            const Decoded d = DecodeAt(p + i, n - i);
            if (!d.valid) return i;
            i += d.length;
        }
    }
    return n;
}

void Append(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+4E2D gives 0xE0 | 4, 0x80 | 0x38 and 0x80 | 0x2D, the bytes E4 B8 AD.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace qv::utf8
