// The reading input scripts and recordings share: which words are numbers of each form, how lines
// are numbered and split, and how a complaint names its line.
#include "replay/LineReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Error.h"

namespace qv {
namespace {

TEST(ParseNumber, EachFormTakesWhatItsFieldsNeedAndNothingAfterTheNumber) {
    struct Case {
        const char* word;
        bool asDouble, asFloat, asSigned, asUnsigned;
    };
    const Case cases[] = {
        {"12", true, true, true, true},
        {"+12", true, true, true, false},  // a sign is no part of an unsigned number
        {"-12", true, true, true, false},
        {"1.5", true, true, false, false},
        {"1e3", true, true, false, false},
        {"0x1p3", true, true, false, false},
        {"inf", false, true, false, false},  // only a float field holds what is not finite
        {"nan", false, true, false, false},
        {"1e999", false, true, false, false},
        {"99999999999999999999", true, true, false, false},  // past both integer ranges
        {"12x", false, false, false, false},
        {"x12", false, false, false, false},
        {"", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        double d = 0;
        float f = 0;
        long long s = 0;
        uint64_t u = 0;
        EXPECT_EQ(ParseNumber(c.word, d), c.asDouble);
        EXPECT_EQ(ParseNumber(c.word, f), c.asFloat);
        EXPECT_EQ(ParseNumber(c.word, s), c.asSigned);
        EXPECT_EQ(ParseNumber(c.word, u), c.asUnsigned);
    }
    uint64_t u = 0;
    EXPECT_TRUE(ParseNumber("ffffffffffffffff", u, 16));
    EXPECT_EQ(u, std::numeric_limits<uint64_t>::max());
    EXPECT_FALSE(ParseNumber("ffffffffffffffff", u, 10));
    long long s = 0;
    EXPECT_TRUE(ParseNumber("-9223372036854775808", s));
    EXPECT_EQ(s, std::numeric_limits<long long>::min());
}

TEST(LineReader, NumbersEveryLineSplitsWordsAndNamesTheLineItFailsOn) {
    LineReader in("frame 1\tkey a\r\n\n# c\n", "s.txt");
    std::vector<std::vector<std::string>> lines;
    while (in.Next()) lines.push_back(Words(WithoutComment(in.Line())));
    // The text ends in a newline, so an empty fourth line follows the comment.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (std::vector<std::string>{"frame", "1", "key", "a"}));
    EXPECT_TRUE(lines[1].empty() && lines[2].empty() && lines[3].empty());
    EXPECT_EQ(in.Number(), 4);
    try {
        in.Fail("a cause");
        ADD_FAILURE() << "Fail returned";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "s.txt:4: a cause");
    }
    EXPECT_EQ(Words("# seed 5"), (std::vector<std::string>{"#", "seed", "5"}));  // comments are the caller's
}

}  // namespace
}  // namespace qv
