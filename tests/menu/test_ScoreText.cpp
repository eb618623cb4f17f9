// Score texts grouped in threes, the same under every locale.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <locale>

#include "engine/Error.h"
#include "menu/ScoreText.h"

namespace qv::test {
namespace {

/// A locale whose number punctuation is German: '.' groups, ',' separates decimals.
struct GermanPunct : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    char do_decimal_point() const override { return ','; }
    // The string holds one char of value 3, a group size that repeats leftwards. Anything that
    // formats 1234567 through this locale writes 1.234.567, so a score text that consulted the
    // global locale would fail the table.
    std::string do_grouping() const override { return "\3"; }
};

struct Case {
    const char* in;
    const char* normalized;
    const char* formatted;
};
// The columns part where the sign or leading zeros count: NormalizeTextScore groups characters, so
// "-123" becomes "- 123" and "0001" becomes "0 001", while FormatNum groups the number's digits.
// The last two rows are the limits of a signed 64-bit integer.
const Case kCases[] = {
    {"", "", ""},
    {"7", "7", "7"},
    {"999", "999", "999"},
    {"-12", "-12", "-12"},
    {"1000", "1 000", "1 000"},
    {"-123", "- 123", "-123"},
    {"123456", "123 456", "123 456"},
    {"1234567", "1 234 567", "1 234 567"},
    {"-1234567", "-1 234 567", "-1 234 567"},
    {"0001", "0 001", "1"},
    {"9223372036854775807", "9 223 372 036 854 775 807", "9 223 372 036 854 775 807"},
    {"-9223372036854775808", "-9 223 372 036 854 775 808", "-9 223 372 036 854 775 808"},
};

void ExpectTable() {
    for (const Case& c : kCases) {
        EXPECT_EQ(ScoreText::NormalizeTextScore(c.in), c.normalized) << c.in;
        EXPECT_EQ(ScoreText::FormatNum(c.in), c.formatted) << c.in;
    }
}

TEST(ScoreText, GroupsDigitsInThreesFromTheRight) {
    ExpectTable();
}

TEST(ScoreText, GroupsTheSameUnderAGermanLocale) {
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    std::setlocale(LC_ALL, "");  // installed or not: the result must not depend on it
    // The locale owns the facet and deletes it. Having no name, it leaves the C locale set above
    // as it is.
    std::locale::global(std::locale(std::locale::classic(), new GermanPunct));
    ExpectTable();
    std::locale::global(std::locale::classic());
}

TEST(ScoreText, FormatNumRefusesWhatIsNotAWholeNumber) {
    // The long entries lie just past the signed 64-bit limits, or far beyond them.
    for (const char* bad : {"12a4", "1.5e3", "--1000", "+-1000", "    ", "1 000", "9223372036854775808",
                            "-9223372036854775809", "99999999999999999999"}) {
        EXPECT_THROW(ScoreText::FormatNum(bad), Error) << bad;
    }
    EXPECT_EQ(ScoreText::FormatNum(" +4500 "), "4 500");
    EXPECT_EQ(ScoreText::FormatNum("abc"), "abc");  // three characters: never parsed
}

TEST(ScoreText, NormalizeCountsLettersNotBytes) {
    // Each character is three bytes in UTF-8; grouping by bytes would put a space between every
    // two.
    EXPECT_EQ(ScoreText::NormalizeTextScore("名字名字"), "名 字名字");
}

}  // namespace
}  // namespace qv::test
