// The menu's MD5 (the profile's digests): the RFC 1321 test suite, text as its UTF-8 bytes.
#include <gtest/gtest.h>

#include "menu/MD5.h"

namespace {

TEST(MD5, MatchesTheTestSuiteOfRfc1321) {
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite) {
        EXPECT_EQ(MD5::MD5Sum(std::string(text)), digest) << '"' << text << '"';
        EXPECT_EQ(MD5::MD5Sum(std::vector<uint8_t>(text, text + std::string(text).size())), digest);
    }
}

TEST(MD5, TextIsDigestedOverItsUtf8BytesWithLeadingZerosKept) {
    // "é" is the two bytes C3 A9; the digest of "\xC3\xA9" as bytes is the same.
    EXPECT_EQ(MD5::MD5Sum(std::string("\xC3\xA9")), MD5::MD5Sum(std::vector<uint8_t>{0xC3, 0xA9}));
    EXPECT_NE(MD5::MD5Sum(std::string("\xC3\xA9")), MD5::MD5Sum(std::vector<uint8_t>{0xE9}));
    // A digest whose first byte is below 16 still starts with "0".
    EXPECT_EQ(MD5::MD5Sum(std::string("jk8ssl")), "0000000018e6137ac2caab16074784a6");
    EXPECT_EQ(MD5::MD5Sum(std::string("\x00", 1)), "93b885adfe0da089cdf634904fd59f71");
}

}  // namespace
