/*
 * Turns a composite format text into a finished string, or lists the argument indices it uses.
 * Parse is the one scanner for both public methods: it hands literal pieces and placeholders to
 * two callbacks, so Format and Placeholders accept and reject the same syntax. For each
 * placeholder Format picks the argument, sends integers through FormatInteger, then pads the
 * result to the width. Errors leave through Fail as qv::Error, so a partly built string is never
 * returned.
 */
#include "localisation/CompositeFormat.h"

#include <algorithm>
#include <cstring>

#include "engine/Error.h"
#include "engine/Utf8.h"

namespace {

struct Item {
    int index = 0;
    int width = 0;  // negative: left-aligned
    // A view into the text given to Parse, so an Item must not outlive that text. Empty both for
    // {0} and for {0:}, which therefore format alike.
    std::string_view format;
};

// Being noreturn, it can end a branch that has no value to return, as the default case of
// FormatInteger does.
[[noreturn]] void Fail(std::string_view format, std::size_t pos, std::string_view cause) {
    throw qv::Error("format error at offset " + std::to_string(pos) + " of \"" + std::string(format) +
                    "\": " + std::string(cause));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Walks `format`, calling `literal(text)` for literal pieces and `item(Item, offset)` for each
// placeholder. Mirrors .NET's parser: digits right after '{', spaces allowed before ',' ':' '}'.
template <class Literal, class OnItem>
void Parse(std::string_view f, Literal&& literal, OnItem&& item) {
    const std::size_t n = f.size();
    std::size_t pos = 0;
    auto skipSpaces = [&] {
        while (pos < n && f[pos] == ' ') ++pos;
    };
    while (pos < n) {
        const char c = f[pos];
        if (c == '}') {
            if (pos + 1 < n && f[pos + 1] == '}') {
                literal(f.substr(pos, 1));
                pos += 2;
                continue;
            }
            Fail(f, pos, "unmatched '}' (write '}}' for a literal brace)");
        }
        if (c == '{') {
            // The doubled brace is tested before a placeholder is tried, so {{0}} gives the
            // literal text {0} and uses no argument.
            if (pos + 1 < n && f[pos + 1] == '{') {
                literal(f.substr(pos, 1));
                pos += 2;
                continue;
            }
            // Keeps the offset of the opening brace, because most errors below are reported there
            // and not where scanning stopped.
            const std::size_t start = pos++;
            if (pos >= n || !IsDigit(f[pos]))
                Fail(f, start, "'{' not followed by an argument index (write '{{' for a literal brace)");
            Item it;
            while (pos < n && IsDigit(f[pos])) {
                it.index = it.index * 10 + (f[pos++] - '0');
                // Checked after each digit, not after the loop: the value is at most 999999 before
                // the next multiplication, so it cannot overflow an int however many digits
                // follow.
                if (it.index > CompositeFormat::kMaxIndex) Fail(f, start, "argument index too large");
            }
            skipSpaces();
            if (pos < n && f[pos] == ',') {
                ++pos;
                skipSpaces();
                bool left = false;
                // The minus sign must touch the digits: {0,-5} is accepted, while {0,- 5} fails
                // because no space is skipped after the sign.
                if (pos < n && f[pos] == '-') {
                    left = true;
                    ++pos;
                }
                if (pos >= n || !IsDigit(f[pos])) Fail(f, start, "',' not followed by a width");
                int width = 0;
                while (pos < n && IsDigit(f[pos])) {
                    width = width * 10 + (f[pos++] - '0');
                    if (width > CompositeFormat::kMaxWidth) Fail(f, start, "width too large");
                }
                it.width = left ? -width : width;
                skipSpaces();
            }
            if (pos < n && f[pos] == ':') {
                const std::size_t formatStart = ++pos;
                // Everything up to the closing brace belongs to the format, spaces included, so
                // {0: D} yields a format starting with a space, which FormatInteger rejects.
                while (pos < n && f[pos] != '}') {
                    if (f[pos] == '{') Fail(f, pos, "'{' inside a placeholder's format");
                    ++pos;
                }
                it.format = f.substr(formatStart, pos - formatStart);
            }
            if (pos >= n || f[pos] != '}') Fail(f, start, "placeholder not closed by '}'");
            ++pos;
            item(it, start);
            continue;
        }
        // The character at pos is not a brace here, so stop lies beyond pos and each round makes
        // progress. The whole run up to the next brace goes out as one literal.
        const std::size_t next = f.find_first_of("{}", pos);
        const std::size_t stop = next == std::string_view::npos ? n : next;
        literal(f.substr(pos, stop - pos));
        pos = stop;
    }
}

std::string Digits(uint64_t magnitude) {
    // The largest 64-bit value has 20 decimal digits, so 24 bytes are enough. Digits are written
    // from the end backwards, and the do loop makes zero print as one digit.
    char buffer[24];
    char* p = buffer + sizeof buffer;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    return std::string(p, static_cast<std::size_t>(buffer + sizeof buffer - p));
}

std::string Grouped(const std::string& digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the number of digits still to come is a multiple of three: 1234567
        // gets one before the 2 and one before the 5, giving 1,234,567. The test on i prevents a
        // leading comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// .NET's "G" with a precision below the digit count: scientific with that many significant
// digits, rounded half away from zero, trailing zeros dropped, a two-digit exponent at least.
std::string General(const std::string& digits, int precision, bool upper) {
    std::string d = digits.substr(0, static_cast<std::size_t>(precision));
    int exponent = static_cast<int>(digits.size()) - 1;
    if (digits[static_cast<std::size_t>(precision)] >= '5') {
        int i = precision - 1;
        while (i >= 0 && d[static_cast<std::size_t>(i)] == '9') d[static_cast<std::size_t>(i--)] = '0';
        // Every kept digit was 9 and the carry ran off the front. 9996 with precision 3 turns 999
        // into 000, then 100 with the exponent raised from 3 to 4, and prints as 1E+04.
        if (i < 0) {
            d.insert(d.begin(), '1');
            d.pop_back();
            ++exponent;
        } else {
            ++d[static_cast<std::size_t>(i)];
        }
    }
    while (d.size() > 1 && d.back() == '0') d.pop_back();
    std::string out(1, d[0]);
    if (d.size() > 1) out += "." + d.substr(1);
    const std::string e = Digits(static_cast<uint64_t>(exponent));
    out += upper ? "E+" : "e+";
    out += e.size() < 2 ? "0" + e : e;
    return out;
}

std::string FormatInteger(int64_t value, std::string_view fmt, std::string_view whole) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the lowest int64_t value valid, as its magnitude does
    // not fit the signed type.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string sign = negative ? "-" : "";
    if (fmt.empty()) return sign + Digits(magnitude);

    const char kind = fmt[0];
    // Minus one means no precision was written, which N and F must tell apart from an explicit 0:
    // N gives two decimals, N0 gives none.
    int precision = -1;
    if (fmt.size() > 1) {
        precision = 0;
        for (char c : fmt.substr(1)) {
            if (!IsDigit(c)) Fail(whole, 0, "unsupported integer format \"" + std::string(fmt) + "\"");
            precision = precision * 10 + (c - '0');
            if (precision > CompositeFormat::kMaxPrecision) Fail(whole, 0, "format precision too large");
        }
    }
    const std::string digits = Digits(magnitude);
    switch (kind) {
        case 'D':
        case 'd': {
            // The precision counts digits only, not the sign: -42 with D5 becomes -00042.
            const std::size_t width = precision > 0 ? static_cast<std::size_t>(precision) : 0;
            return sign + std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
        }
        case 'N':
        case 'n':
        case 'F':
        case 'f': {
            const int decimals = precision < 0 ? 2 : precision;
            std::string body = (kind == 'N' || kind == 'n') ? Grouped(digits) : digits;
            // The value is an integer, so the decimals are zeros and nothing is rounded: 1234 with
            // N gives 1,234.00.
            if (decimals > 0) body += "." + std::string(static_cast<std::size_t>(decimals), '0');
            return sign + body;
        }
        case 'X':
        case 'x': {
            // Hexadecimal shows the 64-bit two's complement, as .NET does for a long.
            const char* alphabet = kind == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            // Taken from the value and not the magnitude, so no sign is printed: -1 with X gives
            // sixteen F digits, and 255 with X4 gives 00FF.
            uint64_t bits = static_cast<uint64_t>(value);
            std::string hex;
            do {
                hex.insert(hex.begin(), alphabet[bits & 0xF]);
                bits >>= 4;
            } while (bits != 0);
            const std::size_t width = precision > 0 ? static_cast<std::size_t>(precision) : 0;
            return std::string(width > hex.size() ? width - hex.size() : 0, '0') + hex;
        }
        case 'G':
        case 'g':
            // When all digits fit, or the precision is absent or 0, the number is printed in full.
            // This also guards the digit access in General.
            if (precision <= 0 || static_cast<std::size_t>(precision) >= digits.size()) {
                return sign + digits;
            }
            return sign + General(digits, precision, kind == 'G');
        default:
            Fail(whole, 0, "unsupported integer format \"" + std::string(fmt) + "\"");
    }
}

std::size_t CodePoints(std::string_view text) {
    // Counts the bytes that start a character, so a two-byte letter takes one column of the width.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return !qv::utf8::IsContinuation(static_cast<unsigned char>(c));
    }));
}

}  // namespace

std::string CompositeFormat::Format(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    Parse(
        format, [&](std::string_view text) { out.append(text); },
        [&](const Item& it, std::size_t offset) {
            // Checked only when the placeholder is reached; surplus arguments are not an error.
            if (static_cast<std::size_t>(it.index) >= args.size()) {
                Fail(format, offset,
                     "argument index " + std::to_string(it.index) + " but " + std::to_string(args.size()) +
                         " argument(s) given");
            }
            const FormatArg& arg = args[static_cast<std::size_t>(it.index)];
            std::string text;
            if (const auto* number = std::get_if<int64_t>(&arg)) {
                text = FormatInteger(*number, it.format, format);
            } else {
                text = std::get<std::string>(arg);  // text ignores the format component
            }
            const std::size_t width = static_cast<std::size_t>(it.width < 0 ? -it.width : it.width);
            const std::size_t length = CodePoints(text);
            // Stops at zero because the subtraction is unsigned. A text longer than the width is
            // kept whole, never cut.
            const std::size_t pad = width > length ? width - length : 0;
            if (it.width > 0) out.append(pad, ' ');
            out += text;
            if (it.width < 0) out.append(pad, ' ');
        });
    return out;
}

std::vector<int> CompositeFormat::Placeholders(std::string_view format) {
    std::vector<int> indices;
    Parse(
        format, [](std::string_view) {}, [&](const Item& it, std::size_t) { indices.push_back(it.index); });
    // Sorting must come first, since unique only removes neighbours: {1}{0}{1} gives 1, 0, 1, then
    // 0, 1, 1, then 0, 1.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}
