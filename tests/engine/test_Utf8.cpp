// The one UTF-8 decoder: what it accepts, what it refuses, and how many bytes each refusal
// stands for (so every reader of text replaces bad bytes alike).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Utf8.h"

namespace qv::utf8 {
namespace {

// Checks decoding and encoding against one table of byte sequences, then on longer texts. Each row
// goes through DecodeAt and ValidPrefix, and the valid ones also through Append, which must give
// the same bytes back. The later tests cover what single characters cannot show: how decoding
// resumes after a bad stretch, where a long valid run ends, and what Append does with values that
// are not characters.
struct Case {
    const char* what;
    std::string bytes;
    char32_t codePoint;  ///< of the first character
    std::size_t length;  ///< bytes the first character takes
    bool valid;
};

// A refused row's length covers the bytes that could still have begun a valid character. F0 9F 98
// lacks only its last byte, so it counts as 3; in E0 80 AF the 80 can never follow E0, so only the
// lead counts, as 1. The NUL row needs an explicit size because a plain literal would give an
// empty string, and the row broken by ASCII splits its literal because "\xBCA" would read A as
// another hex digit.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"ASCII", "A", U'A', 1, true},
        {"NUL", std::string(1, '\0'), 0, 1, true},
        {"two bytes, lowest", "\xC2\x80", 0x80, 2, true},
        {"two bytes, highest", "\xDF\xBF", 0x7FF, 2, true},
        {"three bytes, lowest", "\xE0\xA0\x80", 0x800, 3, true},
        {"Chinese", "\xE5\xBC\x80", 0x5F00, 3, true},
        {"just below the surrogates", "\xED\x9F\xBF", 0xD7FF, 3, true},
        {"just above the surrogates", "\xEE\x80\x80", 0xE000, 3, true},
        {"four bytes, lowest", "\xF0\x90\x80\x80", 0x10000, 4, true},
        {"the last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
        {"overlong two-byte lead C0", "\xC0\xAF", kReplacement, 1, false},
        {"overlong two-byte lead C1", "\xC1\xBF", kReplacement, 1, false},
        {"overlong three bytes", "\xE0\x80\xAF", kReplacement, 1, false},
        {"overlong three bytes, highest", "\xE0\x9F\xBF", kReplacement, 1, false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", kReplacement, 1, false},
        {"overlong four bytes, highest", "\xF0\x8F\xBF\xBF", kReplacement, 1, false},
        {"high surrogate", "\xED\xA0\x80", kReplacement, 1, false},
        {"low surrogate", "\xED\xBF\xBF", kReplacement, 1, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kReplacement, 1, false},
        {"lead F5", "\xF5\x80\x80\x80", kReplacement, 1, false},
        {"lead FF", "\xFF", kReplacement, 1, false},
        {"stray continuation byte", "\x80", kReplacement, 1, false},
        {"two bytes cut short", "\xC3", kReplacement, 1, false},
        {"three bytes cut after two", "\xE5\xBC", kReplacement, 2, false},
        {"four bytes cut after three", "\xF0\x9F\x98", kReplacement, 3, false},
        {"three bytes broken by ASCII",
         "\xE5\xBC"
         "A",
         kReplacement, 2, false},
        {"four bytes broken by a new lead", "\xF0\x9F\xC3\xA9", kReplacement, 2, false},
    };
    return cases;
}

TEST(Utf8, EachSequenceDecodesOrIsRefusedForTheBytesItStandsFor) {
    for (const Case& c : Cases()) {
        const Decoded d = DecodeAt(c.bytes);
        EXPECT_EQ(d.valid, c.valid) << c.what;
        EXPECT_EQ(static_cast<uint32_t>(d.codePoint), static_cast<uint32_t>(c.codePoint)) << c.what;
        EXPECT_EQ(d.length, c.length) << c.what;
        // Holds because a row is either one whole valid character or bad from its first byte; a
        // row with good text before a bad byte would need another expected value.
        EXPECT_EQ(ValidPrefix(c.bytes), c.valid ? c.bytes.size() : 0) << c.what;
        // Refused rows cannot make the round trip: their code point is the replacement, which
        // encodes to its own bytes and not to the bad ones.
        if (c.valid) {
            std::string back;
            Append(back, c.codePoint);
            EXPECT_EQ(back, c.bytes) << c.what;
        }
    }
}

TEST(Utf8, ATextDecodesOneReplacementForEachIllFormedStretch) {
    // "a", E0 80 (two stretches: E0 refuses 80), "é", a cut "开", "z"
    const std::vector<char32_t> got = Decode("a\xE0\x80\xC3\xA9\xE5\xBCz");
    // The eight bytes are consumed as 1, 1, 1, 2, 2 and 1. The z that interrupts E5 BC is not
    // swallowed with it but decoded next.
    const std::vector<char32_t> want = {U'a', kReplacement, kReplacement, 0xE9, kReplacement, U'z'};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(Decode("").empty());
}

TEST(Utf8, TheValidPrefixStopsAtTheFirstBadBytePastTheFastPaths) {
    // 21 is not a multiple of 4, 8 or 16, so a scan taking ASCII in such blocks would have a tail
    // left over before the next character.
    const std::string ascii(21, 'x');
    const std::string chinese = "\xE5\xBC\x80\xE9\x96\x8B";
    EXPECT_EQ(ValidPrefix(ascii + chinese), ascii.size() + chinese.size());
    // The answer is 21: the valid ASCII after the surrogate does not count.
    EXPECT_EQ(ValidPrefix(ascii + "\xED\xA0\x80" + ascii), ascii.size());
    // The answer is 6 + 21 = 27: the two bytes of the cut character are left out, although a third
    // could have completed them.
    EXPECT_EQ(ValidPrefix(chinese + ascii + "\xE5\xBC"), chinese.size() + ascii.size());
}

TEST(Utf8, AppendingWhatIsNoCharacterGivesTheReplacement) {
    // Both ends of the surrogate range, and the first value past the last code point, 0x10FFFF.
    for (char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string out;
        Append(out, bad);
        // EF BF BD is U+FFFD in UTF-8.
        EXPECT_EQ(out, "\xEF\xBF\xBD") << static_cast<uint32_t>(bad);
    }
}

}  // namespace
}  // namespace qv::utf8
