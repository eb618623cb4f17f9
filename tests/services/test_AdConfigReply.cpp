// The configuration reply's reader on its own: what counts as a usable reply, what as another
// code, and what is refused.
#include <gtest/gtest.h>

#include <climits>

#include "services/AdConfigReply.h"

namespace {
using Kind = AdConfigReply::Kind;

// A code other than 0 is a valid answer whatever `data` holds; with code 0 the three thresholds
// must be there as whole numbers. 0.0 is refused although it equals zero, and 2147483648 and
// -2147483649 lie one step outside the int range. An empty `failureHas` is found in every string,
// so those rows check only the kind.
TEST(AdConfigReply, ReadsOnlyWholeNumbersInIntRange) {
    const struct {
        const char* body;
        Kind kind;
        const char* failureHas;
    } cases[] = {
        {R"({"code":0,"data":{"showAdBar":-2147483648,"showInterstitial":2147483647,"noAdCount":0}})",
         Kind::Thresholds, ""},
        {R"({"code":7,"data":"anything"})", Kind::OtherCode, ""},
        {R"({"code":-1})", Kind::OtherCode, ""},
        {R"({"code":2147483648})", Kind::Invalid, "\"code\""},
        {R"({"code":0.0})", Kind::Invalid, "\"code\""},
        {R"({"code":null})", Kind::Invalid, "\"code\""},
        {R"({"code":0})", Kind::Invalid, "\"data\" is missing"},
        {R"({"code":0,"data":{"showAdBar":1,"showInterstitial":2,"noAdCount":-2147483649}})", Kind::Invalid,
         "\"noAdCount\""},
        {R"({"code":0,"data":{"showAdBar":"1","showInterstitial":2,"noAdCount":3}})", Kind::Invalid,
         "\"showAdBar\""},
        {R"([{"code":0}])", Kind::Invalid, "not a JSON object"},
        {R"({"code":0,"data":{"showAdBar":1,"showInterstitial":2,"noAdCount":3}} trailing)", Kind::Invalid,
         "not JSON"},
        {"", Kind::Invalid, "not JSON"},
        {"{\"code\":0,\"data\":{\"showAdBar\":1,\"x\":\"\xff\"}}", Kind::Invalid, "not JSON"},
    };
    for (const auto& c : cases) {
        const AdConfigReply r = AdConfigReply::Read(c.body);
        EXPECT_EQ(r.kind, c.kind) << c.body;
        EXPECT_NE(r.failure.find(c.failureHas), std::string::npos) << c.body << ": " << r.failure;
    }
    // Reads the first row again, so the row with the two int limits has to stay at the top of the
    // table.
    const AdConfigReply extremes = AdConfigReply::Read(cases[0].body);
    EXPECT_EQ(extremes.showAdBar, INT_MIN);
    EXPECT_EQ(extremes.showInterstitial, INT_MAX);
    EXPECT_EQ(extremes.noAdCount, 0);
}

TEST(AdConfigReply, QuoteCutsAndEscapes) {
    // A backslash in the input is doubled, so it cannot be mistaken for an escape that Quote
    // added. Control bytes without a short form become \x and two digits.
    EXPECT_EQ(AdConfigReply::Quote("a\nb\t\\\x01\x7f"), "a\\nb\\t\\\\\\x01\\x7f");
    // The cut comes after 200 characters and the dots are added on top: 250 in, 203 out.
    EXPECT_EQ(AdConfigReply::Quote(std::string(250, 'x')), std::string(200, 'x') + "...");
    // Bytes above 0x7f pass unchanged, which keeps UTF-8 text readable.
    EXPECT_EQ(AdConfigReply::Quote("caf\xc3\xa9"), "caf\xc3\xa9");
}

}  // namespace
