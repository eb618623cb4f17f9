// Share addresses: the escaping byte by byte, the fields in their order, and the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/Error.h"
#include "menu/ShareLinks.h"

namespace qv::test {
namespace {

using Lang = GTXTStorageLoc::ELanguage;

// The fields are a vector of pairs rather than a map, so comparing two lists also catches a wrong
// order or a repeated key.
struct Address {
    std::string base;
    std::vector<std::pair<std::string, std::string>> fields;  // in order, unescaped
};

// Uppercase digits fail the test, which pins the escapes to lowercase. The failure doesn't stop
// the parse: the digit counts as 0 and the rest is still read.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    ADD_FAILURE() << "not a lowercase hex digit: " << c;
    return 0;
}

// Undoes the escaping and checks it on the way, since a character that should have been escaped
// fails the test. For example "%c3%a9" gives the bytes 12 * 16 + 3 = 195 and 10 * 16 + 9 = 169,
// which together are "é".
std::string Unescape(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A plus can only mean a space here, because a real plus is written as %2b.
        if (v[i] == '+') {
            out += ' ';
        } else if (v[i] == '%' && i + 2 < v.size()) {
            out += static_cast<char>(HexValue(v[i + 1]) * 16 + HexValue(v[i + 2]));
            i += 2;
        } else {
            // A '%' without two characters after it also ends up here and fails, as it isn't in
            // the list. The cast is needed because isalnum is undefined for negative values, which
            // bytes above 127 can be where char is signed.
            EXPECT_TRUE(isalnum(static_cast<unsigned char>(v[i])) ||
                        std::string("()*-._~").find(v[i]) != std::string::npos)
                << "left unescaped: " << v[i] << " in " << v;
            out += v[i];
        }
    }
    return out;
}

Address Parse(const std::string& address) {
    Address a;
    const size_t q = address.find('?');
    EXPECT_NE(q, std::string::npos) << address;
    a.base = address.substr(0, q);
    std::string rest = address.substr(q + 1);
    size_t start = 0;
    // With <=, a trailing '&' is still noticed: in "a=1&" the next start is 4, equal to the size,
    // so an empty pair is read and fails for want of '='. Without it, "a=1" ends the loop at start
    // 4, past its size of 3.
    while (start <= rest.size()) {
        size_t end = rest.find('&', start);
        if (end == std::string::npos) end = rest.size();
        const std::string pair = rest.substr(start, end - start);
        const size_t eq = pair.find('=');
        EXPECT_NE(eq, std::string::npos) << pair;
        // Split at the first '='; a second one stays in the value, where Unescape reports it as
        // left unescaped. Keys are kept as written.
        a.fields.emplace_back(pair.substr(0, eq), Unescape(pair.substr(eq + 1)));
        start = end + 1;
    }
    return a;
}

// Holds the characters that would break an address if they slipped through (& = ? # % +), along
// with quotes, a newline and multi-byte letters.
const std::string kAwkward = "Quorvel: 名字 & \"co\" <b> 100% ?=#/\\`'!$,{}|^[]+;@\n~";

TEST(ShareLinks, EscapesEachUtf8ByteAsTheShareDialogsExpect) {
    EXPECT_EQ(ShareLinks::Escape(""), "");
    EXPECT_EQ(ShareLinks::Escape("Az09()*-._~"), "Az09()*-._~");
    EXPECT_EQ(ShareLinks::Escape("a b"), "a+b");
    EXPECT_EQ(ShareLinks::Escape("@&;:<>=?'/!#%+$,{}|^[]\"\\`"),
              "%40%26%3b%3a%3c%3e%3d%3f%27%2f%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%22%5c%60");
    // "é" is two bytes in UTF-8 and so two escapes; control characters are escaped as well.
    EXPECT_EQ(ShareLinks::Escape("é\n\x7f"), "%c3%a9%0a%7f");
    EXPECT_EQ(ShareLinks::Escape("Best 1 234 567"), "Best+1+234+567");
}

TEST(ShareLinks, EveryAddressUnescapesBackToItsFieldsInOrder) {
    // The link carries its own '?' and '&'. Left unescaped, its "y=2" would turn up as a field of
    // the outer address and the lists would differ.
    const Address fb =
        Parse(ShareLinks::Facebook("1234", "https://apps.apple.com/us/app/id1?x=1&y=2", kAwkward,
                                   "Apple Store", "Score 1 234 567", "https://pics.example/p 1.jpg"));
    EXPECT_EQ(fb.base, "https://www.facebook.com/dialog/feed");
    const std::vector<std::pair<std::string, std::string>> fbFields = {
        {"app_id", "1234"},
        {"link", "https://apps.apple.com/us/app/id1?x=1&y=2"},
        {"name", kAwkward},
        {"caption", "Apple Store"},
        {"description", "Score 1 234 567"},
        {"picture", "https://pics.example/p 1.jpg"},
        {"redirect_uri", "https://www.facebook.com/"}};
    EXPECT_EQ(fb.fields, fbFields);

    const Address tw = Parse(ShareLinks::Twitter(kAwkward, "https://apps.apple.com/us/app/id1"));
    EXPECT_EQ(tw.base, "https://twitter.com/intent/tweet");
    const std::vector<std::pair<std::string, std::string>> twFields = {
        {"text", kAwkward},
        {"url", "https://apps.apple.com/us/app/id1"},
        {"related", "@VarnokGames"},
        {"lang", "en"}};
    EXPECT_EQ(tw.fields, twFields);

    const Address vk =
        Parse(ShareLinks::Vk("https://a.example/?q=1", "Quorvel", kAwkward, "https://p.example/x.jpg"));
    EXPECT_EQ(vk.base, "https://vk.com/share.php");
    const std::vector<std::pair<std::string, std::string>> vkFields = {{"url", "https://a.example/?q=1"},
                                                                       {"title", "Quorvel"},
                                                                       {"description", kAwkward},
                                                                       {"image", "https://p.example/x.jpg"},
                                                                       {"noparse", "true"}};
    EXPECT_EQ(vk.fields, vkFields);
}

TEST(ShareLinks, TheFacebookAppIdGoesInAsItIsAndMustBeDigits) {
    // An empty id is accepted and leaves its field in place with no value.
    const std::string empty = ShareLinks::Facebook("", "u", "t", "c", "d", "p");
    EXPECT_NE(empty.find("?app_id=&link=u&"), std::string::npos) << empty;
    // The id is not escaped, so the digits check is what keeps the second entry from adding a
    // redirect_uri field of its own.
    for (const char* bad : {"12a", "1&redirect_uri=https://evil.example", " 1", "-1"}) {
        EXPECT_THROW(ShareLinks::Facebook(bad, "u", "t", "c", "d", "p"), Error) << bad;
        EXPECT_FALSE(ShareLinks::IsNumericId(bad));
    }
    EXPECT_THROW(ShareLinks::RequireNumericId("APPLE_ID", "id42"), Error);
    EXPECT_NO_THROW(ShareLinks::RequireNumericId("APPLE_ID", "6443905172"));
}

TEST(ShareLinks, SimplifiedChineseDrawsItsOwnPicturesAndASeededDrawReachesAllFour) {
    ShareLinks::SeedImages(7);
    for (const Lang lang : {Lang::zh, Lang::zh_tw, Lang::en, Lang::ru}) {
        // Only zh draws from the _cn table; zh_tw shares the general one with the other languages.
        const auto& table = lang == Lang::zh ? ShareLinks::shareImages_cn : ShareLinks::shareImages;
        std::set<std::string> seen;
        // With four equally likely pictures, the chance of missing one in 200 draws is about 4 *
        // 0.75^200, practically nil, and the fixed seed makes the outcome repeatable.
        for (int i = 0; i < 200; ++i) {
            const std::string p = ShareLinks::PickImage(lang);
            EXPECT_NE(std::find(table.begin(), table.end(), p), table.end()) << p;
            seen.insert(p);
        }
        EXPECT_EQ(seen.size(), 4u);
    }
    // Seeding again with the same number must restart the sequence, so the first draw after each
    // seeding is the same picture.
    ShareLinks::SeedImages(99);
    const std::string a = ShareLinks::PickImage(Lang::en);
    ShareLinks::SeedImages(99);
    EXPECT_EQ(ShareLinks::PickImage(Lang::en), a);
}

}  // namespace
}  // namespace qv::test
