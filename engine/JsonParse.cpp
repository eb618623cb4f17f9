#include "engine/JsonParse.h"

#include <array>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/JsonRead.h"
#include "engine/Utf8.h"

namespace qv {
namespace {

// 10^0 .. 10^22: every one is a double exactly, so a product or quotient with an integer below
// 2^53 is one correctly rounded operation, the value strtod gives (Clinger's fast path).
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Byte classes: what may stand in a string's plain run (no quote, backslash, control character
// or byte of a multi-byte character), and JSON's four whitespace bytes. One load a byte.
constexpr unsigned char kPlainText = 1, kSpace = 2;
constexpr auto kClass = [] {
    std::array<unsigned char, 256> c{};
    for (int b = 0x20; b < 0x80; ++b) c[b] = kPlainText;
    c['"'] = c['\\'] = 0;
    c[' '] = c['\n'] = c['\r'] = c['\t'] = kSpace;
    c[' '] |= kPlainText;
    return c;
}();

// Key order and equality as std::string compares them, with the first byte settled inline:
// most keys differ there.
bool KeyBefore(std::string_view a, std::string_view b) {
    if (!a.empty() && !b.empty() && a.front() != b.front())
        return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front());
    return a < b;
}
bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a.front() == b.front() && a == b));
}

// Eight bytes in one word (the loads are little-endian on every target the game builds for, so
// the lowest flagged byte comes first).
constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
static_assert(std::endian::native == std::endian::little);
// The high bit of each byte of `x` that is zero, exactly: no carry crosses a byte.
constexpr std::uint64_t ZeroBytes(std::uint64_t x) {
    return ~(((x & ~kHigh) + ~kHigh) | x) & kHigh;
}

class Reader {
  public:
    Reader(std::string_view text, JsonDocument& doc)
        : at_(reinterpret_cast<const unsigned char*>(text.data())), end_(at_ + text.size()), doc_(doc) {}

    bool Document(JsonValue& out) {
        if (end_ - at_ >= 3 && at_[0] == 0xEF && at_[1] == 0xBB && at_[2] == 0xBF) at_ += 3;
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        return at_ == end_;
    }

  private:
    // The scans keep the place in a local: a byte read through the member could alias the
    // member itself, which would make the compiler store and reload it for every byte.
    void SkipSpace() {
        const unsigned char* p = at_;
        while (p < end_ && (kClass[*p] & kSpace)) {
            ++p;
            // Indentation: the spaces after a line break go eight at a time.
            if (p[-1] == '\n') {
                while (end_ - p >= 8) {
                    std::uint64_t x;
                    std::memcpy(&x, p, 8);
                    const std::uint64_t other = ~ZeroBytes(x ^ (kOnes * ' ')) & kHigh;
                    if (other) {
                        p += std::countr_zero(other) >> 3;
                        break;
                    }
                    p += 8;
                }
            }
        }
        at_ = p;
    }

    // Past the plain run of a text (see kPlainText), eight bytes at a time while they last.
    void SkipPlainText() {
        const unsigned char* p = at_;
        while (end_ - p >= 8) {
            std::uint64_t x;
            std::memcpy(&x, p, 8);
            const std::uint64_t stop = ZeroBytes(x ^ (kOnes * '"')) | ZeroBytes(x ^ (kOnes * '\\')) |
                                       ZeroBytes(x & (kOnes * 0xE0)) | (x & kHigh);
            if (stop) {
                at_ = p + (std::countr_zero(stop) >> 3);
                return;
            }
            p += 8;
        }
        while (p < end_ && (kClass[*p] & kPlainText)) ++p;
        at_ = p;
    }

    bool Literal(const char* word, std::size_t size) {
        if (static_cast<std::size_t>(end_ - at_) < size || std::memcmp(at_, word, size) != 0) return false;
        at_ += size;
        return true;
    }

    // Most values are a text or a number: read in place, without the call that could nest. True
    // when read; false when it is something else or broken, for Value to read or refuse.
    bool Scalar(JsonValue& out) {
        if (at_ == end_) return false;
        const unsigned char c = *at_;
        if (c == '"') {
            const unsigned char* start = at_;
            std::string_view text;
            if (String(text)) {
                out = JsonValue::MakeText(text);
                return true;
            }
            at_ = start;
            return false;
        }
        if ((c >= '0' && c <= '9') || c == '-') {
            const unsigned char* start = at_;
            if (Number(out)) return true;
            at_ = start;
        }
        return false;
    }

    bool Value(JsonValue& out, std::size_t depth) {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return Array(out, depth + 1);
            case '"': {
                std::string_view text;
                if (!String(text)) return false;
                out = JsonValue::MakeText(text);
                return true;
            }
            case 't':
                out = JsonValue::MakeBool(true);
                return Literal("true", 4);
            case 'f':
                out = JsonValue::MakeBool(false);
                return Literal("false", 5);
            case 'n':
                out = JsonValue();
                return Literal("null", 4);
            default:
                return Number(out);
        }
    }

    // The members gather on a stack shared by every object being read, then go into the
    // document sorted by key, a repeated key keeping its last value (the library's map and its
    // parser's rule): fields are then read in the order they always were.
    bool Object(JsonValue& out, std::size_t depth) {
        if (depth > kMaxJsonNesting) return false;
        ++at_;
        SkipSpace();
        if (at_ < end_ && *at_ == '}') {
            ++at_;
            out = JsonValue::MakeObject(nullptr, 0);
            return true;
        }
        const std::size_t first = members_.size();
        while (true) {
            if (at_ == end_ || *at_ != '"') return false;
            std::string_view key;
            if (!String(key)) return false;
            SkipSpace();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            SkipSpace();
            JsonValue value;  // read apart: the stack may move while it is read
            if (!Scalar(value) && !Value(value, depth)) return false;
            members_.push_back({key, value});
            SkipSpace();
            if (at_ == end_) return false;
            if (*at_ == '}') {
                ++at_;
                break;
            }
            if (*at_++ != ',') return false;
            SkipSpace();
        }
        const auto begin = members_.begin() + static_cast<std::ptrdiff_t>(first);
        // Keys mostly come in order already: an insertion sort is a pass over them then.
        for (auto it = begin + 1; it < members_.end(); ++it) {
            JsonMember m = *it;
            auto hole = it;
            while (hole > begin && KeyBefore(m.key, (hole - 1)->key)) {
                *hole = *(hole - 1);
                --hole;
            }
            *hole = m;
        }
        std::size_t count = 0;
        for (auto it = begin; it < members_.end(); ++it) {
            if (it + 1 < members_.end() && SameKey((it + 1)->key, it->key)) continue;  // a later one wins
            *(begin + static_cast<std::ptrdiff_t>(count++)) = *it;
        }
        JsonMember* members = doc_.Members(count);
        std::copy(begin, begin + static_cast<std::ptrdiff_t>(count), members);
        members_.erase(begin, members_.end());
        out = JsonValue::MakeObject(members, count);
        return true;
    }

    // The items gather on a stack shared by every array being read, then go into the document
    // once their count is known.
    bool Array(JsonValue& out, std::size_t depth) {
        if (depth > kMaxJsonNesting) return false;
        ++at_;
        SkipSpace();
        if (at_ < end_ && *at_ == ']') {
            ++at_;
            out = JsonValue::MakeArray(nullptr, 0);
            return true;
        }
        const std::size_t first = pending_.size();
        while (true) {
            JsonValue item;  // read apart: the stack may move while it is read
            if (!Scalar(item) && !Value(item, depth)) return false;
            pending_.push_back(item);
            SkipSpace();
            if (at_ == end_) return false;
            if (*at_ == ']') {
                ++at_;
                break;
            }
            if (*at_++ != ',') return false;
            SkipSpace();
        }
        const auto begin = pending_.begin() + static_cast<std::ptrdiff_t>(first);
        const std::size_t count = pending_.size() - first;
        JsonValue* items = doc_.Values(count);
        std::copy(begin, pending_.end(), items);
        pending_.erase(begin, pending_.end());
        out = JsonValue::MakeArray(items, count);
        return true;
    }

    // At the opening quote. A text without escapes is a view of the document's own bytes; one
    // with them is decoded into the document.
    // Inlined: a scene has thousands of texts, and the call costs more than most of them.
    [[gnu::always_inline]] bool String(std::string_view& out) {
        const unsigned char* first = ++at_;
        while (true) {
            SkipPlainText();
            if (at_ == end_ || *at_ < 0x20) return false;
            if (*at_ == '"') {
                out = {reinterpret_cast<const char*>(first), static_cast<std::size_t>(at_ - first)};
                ++at_;
                return true;
            }
            if (*at_ == '\\') break;
            const utf8::Decoded c = utf8::DecodeAt(at_, static_cast<std::size_t>(end_ - at_));
            if (!c.valid) return false;
            at_ += c.length;
        }
        scratch_.assign(reinterpret_cast<const char*>(first), static_cast<std::size_t>(at_ - first));
        if (!Decode(scratch_)) return false;
        out = doc_.CopyText(scratch_);
        return true;
    }

    // Past the start of a text, at its first escape; appends the rest, decoded, to `into`.
    bool Decode(std::string& into) {
        while (true) {
            const unsigned char* run = at_;
            SkipPlainText();
            into.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(at_ - run));
            if (at_ == end_ || *at_ < 0x20) return false;
            if (*at_ == '"') {
                ++at_;
                return true;
            }
            if (*at_ == '\\') {
                if (!Escape(into)) return false;
                continue;
            }
            const utf8::Decoded c = utf8::DecodeAt(at_, static_cast<std::size_t>(end_ - at_));
            if (!c.valid) return false;
            into.append(reinterpret_cast<const char*>(at_), c.length);
            at_ += c.length;
        }
    }

    bool Hex4(char32_t& value) {
        if (end_ - at_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = *at_++;
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            value = value * 16 + digit;
        }
        return true;
    }

    // At the backslash.
    bool Escape(std::string& into) {
        if (end_ - at_ < 2) return false;
        const unsigned char kind = at_[1];
        at_ += 2;
        switch (kind) {
            case '"':
            case '\\':
            case '/':
                into += static_cast<char>(kind);
                return true;
            case 'b':
                into += '\b';
                return true;
            case 'f':
                into += '\f';
                return true;
            case 'n':
                into += '\n';
                return true;
            case 'r':
                into += '\r';
                return true;
            case 't':
                into += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        char32_t cp;
        if (!Hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            char32_t low;
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
            at_ += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        utf8::Append(into, cp);
        return true;
    }

    bool Digits(std::uint64_t& mantissa, int& digits) {
        const unsigned char* first = at_;
        const unsigned char* p = at_;
        while (p < end_ && *p >= '0' && *p <= '9') {
            if (digits < 19) mantissa = mantissa * 10 + (*p - '0');
            ++digits;
            ++p;
        }
        at_ = p;
        return p > first;
    }

    bool Number(JsonValue& out) {
        const unsigned char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
        std::uint64_t mantissa = 0;
        int digits = 0;
        if (*at_ == '0') {
            ++at_;
            digits = 1;
        } else {
            Digits(mantissa, digits);
        }
        const int integerDigits = digits;
        bool isFloat = false;
        int exponent = 0;
        if (at_ < end_ && *at_ == '.') {
            ++at_;
            isFloat = true;
            if (!Digits(mantissa, digits)) return false;
            exponent = integerDigits - digits;
        }
        if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            isFloat = true;
            bool negativeExponent = false;
            if (at_ < end_ && (*at_ == '+' || *at_ == '-')) negativeExponent = *at_++ == '-';
            std::uint64_t e = 0;
            int eDigits = 0;
            if (!Digits(e, eDigits)) return false;
            if (eDigits > 4) return Rounded(out, start, true, negative);
            exponent += negativeExponent ? -static_cast<int>(e) : static_cast<int>(e);
        }
        if (digits > 19) return Rounded(out, start, isFloat, negative);
        if (!isFloat) {
            // The library's kinds: unsigned for a plain number, signed with a minus, a double
            // once the integer does not fit.
            if (!negative) {
                out = JsonValue::MakeUnsigned(mantissa);
            } else if (mantissa <= std::uint64_t{1} << 63) {
                out = JsonValue::MakeSigned(static_cast<std::int64_t>(0 - mantissa));
            } else {
                return Rounded(out, start, false, true);
            }
            return true;
        }
        if (mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22)
            return Rounded(out, start, true, negative);
        double value = static_cast<double>(mantissa);
        value = exponent < 0 ? value / kPowersOfTen[-exponent] : value * kPowersOfTen[exponent];
        out = JsonValue::MakeFloat(negative ? -value : value);
        return true;
    }

    // A number the fast path does not settle (more than 19 digits, a double that needs rounding,
    // a long exponent): the library's own conversion of its token, strtoull or strtoll for an
    // integer and strtod (with the locale's decimal point) for the rest or an integer that did
    // not fit.
    bool Rounded(JsonValue& out, const unsigned char* start, bool isFloat, bool negative) {
        std::string token(reinterpret_cast<const char*>(start), static_cast<std::size_t>(at_ - start));
        char* stop = nullptr;
        if (!isFloat) {
            errno = 0;
            if (negative) {
                const long long value = std::strtoll(token.c_str(), &stop, 10);
                if (errno == 0) {
                    out = JsonValue::MakeSigned(value);
                    return true;
                }
            } else {
                const unsigned long long value = std::strtoull(token.c_str(), &stop, 10);
                if (errno == 0) {
                    out = JsonValue::MakeUnsigned(value);
                    return true;
                }
            }
        }
        const lconv* locale = std::localeconv();
        const char point =
            locale && locale->decimal_point && *locale->decimal_point ? *locale->decimal_point : '.';
        for (char& c : token)
            if (c == '.') c = point;
        const double value = std::strtod(token.c_str(), &stop);
        // Overflow is the library's error to report, with its own words.
        if (stop != token.c_str() + token.size() || !(value - value == 0)) return false;
        out = JsonValue::MakeFloat(value);
        return true;
    }

    const unsigned char* at_;
    const unsigned char* end_;
    JsonDocument& doc_;
    std::vector<JsonValue> pending_;
    std::vector<JsonMember> members_;
    std::string scratch_;
};

}  // namespace

bool ParseWellFormedJson(std::string text, JsonDocument& out) {
    const std::string_view kept = out.KeepText(std::move(text));
    JsonValue root;
    if (!Reader(kept, out).Document(root)) return false;
    out.SetRoot(root);
    return true;
}

}  // namespace qv
