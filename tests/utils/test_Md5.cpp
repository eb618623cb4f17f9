/*
 * Checks the MD5 code in two ways: its hex form against published digests of short texts, and its
 * raw digest against OpenSSL's over generated data. The first pins known answers, the second
 * covers many lengths that the published list does not reach.
 */
#include "utils/Md5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string_view>
#include <vector>

using g::utils::Md5;

namespace {

// A view without a copy, so the text must outlive the span; the string literals used here do.
std::span<const uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

// RFC 1321, appendix A.5.
TEST(Md5, RfcTestSuite) {
    const struct {
        std::string_view text, hex;
    } cases[] = {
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
    for (const auto& c : cases) EXPECT_EQ(Md5::HexOf(BytesOf(c.text)), c.hex) << '"' << c.text << '"';
}

// Every length around the padding's edges (55/56 bytes left in the last block, whole blocks) and
// a long buffer, byte for byte against OpenSSL's digest.
TEST(Md5, SameBytesAsOpenSslAtEveryPaddingEdge) {
    std::vector<uint8_t> data(1 << 20);
    uint32_t x = 12345;
    // A linear congruential generator with a fixed start, so each run hashes the same bytes. The
    // shift takes bits 16 to 23 because the lowest bits of such a generator repeat after short
    // periods.
    for (auto& b : data) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16);
    std::vector<std::size_t> sizes;
    for (std::size_t n = 0; n <= 200; ++n) sizes.push_back(n);
    // 1048567 bytes leave 55 in the last block, the most that still fits the 0x80 byte and the
    // 8-byte length: 55 + 1 + 8 = 64. The full buffer ends on a block boundary instead, so its
    // padding needs a block of its own.
    sizes.push_back(data.size() - 9);
    sizes.push_back(data.size());
    for (const std::size_t n : sizes) {
        unsigned char expected[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        ASSERT_EQ(EVP_Digest(data.data(), n, expected, &length, EVP_md5(), nullptr), 1);
        ASSERT_EQ(length, 16u);
        const Md5::Digest got = Md5::Of({data.data(), n});
        EXPECT_TRUE(std::equal(got.begin(), got.end(), expected)) << n << " bytes";
    }
}
