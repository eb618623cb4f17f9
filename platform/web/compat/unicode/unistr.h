// The few ICU calls the game makes (UTF-8 in and out, simple case mapping, code-point counts and
// steps over UTF-16), for the browser build, where the ICU library and its data would outweigh
// the game. Case mapping is the C library's per-letter mapping, which covers every cased script
// but not the few letters whose full mapping is longer ("ß" upper-cases to "ẞ", not "SS").
#pragma once
#include <wctype.h>
#include <cstdint>
#include <string>

#include "unicode/locid.h"
#include "unicode/stringpiece.h"

namespace icu {

class UnicodeString {
  public:
    UnicodeString() = default;
    UnicodeString(const UnicodeString& s, int32_t start, int32_t end)
        : units_(s.units_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start))) {}

    static UnicodeString fromUTF8(StringPiece text) {
        UnicodeString out;
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const size_t n = static_cast<size_t>(text.size());
        for (size_t i = 0; i < n;) {
            uint32_t c = p[i];
            int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            if (c >= 0x80 && c < 0xC0) more = -1;
            if (more > 0) c &= 0x3F >> more;
            size_t j = i + 1;
            for (int k = 0; k < more; ++k, ++j) {
                if (j >= n || (p[j] & 0xC0) != 0x80) {
                    more = -1;
                    break;
                }
                c = (c << 6) | (p[j] & 0x3F);
            }
            if (more < 0 || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
                c = 0xFFFD;  // as ICU: one replacement character for a malformed byte
                j = i + 1;
            }
            out.Append(c);
            i = j;
        }
        return out;
    }

    template <typename Text>
    Text& toUTF8String(Text& out) const {
        for (int32_t i = 0; i < length();) {
            const uint32_t c = At(i);
            i += c > 0xFFFF ? 2 : 1;
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    UnicodeString& toLower(const Locale&) { return Map(false); }
    UnicodeString& toUpper(const Locale&) { return Map(true); }

    int32_t length() const { return static_cast<int32_t>(units_.size()); }
    bool isEmpty() const { return units_.empty(); }
    int32_t countChar32() const {
        int32_t n = 0;
        for (int32_t i = 0; i<length(); i += At(i)> 0xFFFF ? 2 : 1) ++n;
        return n;
    }
    /// The index `delta` code points from `index` (backwards when negative), clamped to the text.
    int32_t moveIndex32(int32_t index, int32_t delta) const {
        for (; delta > 0 && index < length(); --delta) index += At(index) > 0xFFFF ? 2 : 1;
        for (; delta < 0 && index > 0; ++delta) {
            --index;
            if (index > 0 && IsLow(units_[static_cast<size_t>(index)]) &&
                IsHigh(units_[static_cast<size_t>(index - 1)]))
                --index;
        }
        return index;
    }

  private:
    static bool IsHigh(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
    static bool IsLow(char16_t u) { return u >= 0xDC00 && u < 0xE000; }
    uint32_t At(int32_t i) const {
        const char16_t u = units_[static_cast<size_t>(i)];
        if (IsHigh(u) && i + 1 < length() && IsLow(units_[static_cast<size_t>(i + 1)]))
            return 0x10000 + ((uint32_t(u) - 0xD800) << 10) + (units_[static_cast<size_t>(i + 1)] - 0xDC00);
        return u;
    }
    void Append(uint32_t c) {
        if (c > 0xFFFF) {
            units_ += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units_ += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units_ += static_cast<char16_t>(c);
        }
    }
    UnicodeString& Map(bool upper) {
        UnicodeString out;
        for (int32_t i = 0; i < length();) {
            const uint32_t c = At(i);
            i += c > 0xFFFF ? 2 : 1;
            out.Append(static_cast<uint32_t>(upper ? towupper(static_cast<wint_t>(c))
                                                   : towlower(static_cast<wint_t>(c))));
        }
        units_ = std::move(out.units_);
        return *this;
    }

    std::u16string units_;
};

}  // namespace icu
