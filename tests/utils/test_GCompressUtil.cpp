/*
 * Checks that gzip compression and decompression undo each other, and that the compressed form is
 * a standard gzip member. The helpers supply repeatable random and text-like input, read
 * little-endian trailer fields and load a stored gzip file. Whole arrays and slices are compared,
 * since both must give the same result. The failure tests expect a std::runtime_error for damaged
 * or incomplete input and for slices outside the array.
 */
#include "utils/GCompressUtil.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

using g::utils::GCompressUtil;
using Bytes = std::vector<uint8_t>;

namespace {

// The fixed seed makes each run use the same data. Random bytes hardly compress, so members made
// from them are about as long as their input.
Bytes RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

// Text-like data that compresses well, so a small member inflates to many 4096-byte reads.
Bytes TextBytes(std::size_t n) {
    const std::string words = "the knight runs right while the finger holds; ";
    Bytes b(n);
    // Stepping by 7, with one extra step every 13 bytes, mixes the phrase while keeping to its few
    // letters.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(words[(i * 7 + i / 13) % words.size()]);
    return b;
}

uint32_t Le32(const uint8_t* p) {
    // The top byte is widened to unsigned before the shift, because values from 0x80 up would not
    // fit a signed int. Bytes 78 56 34 12 give 0x12345678.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}

Bytes ReadFixture(const std::string& name) {
    // A file that cannot be opened gives an empty array, which the decompressor rejects, so the
    // test using it fails.
    std::ifstream in(std::string(QUORVEL_TEST_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Sizes around the 4096-byte read buffer, for data that does and does not compress.
TEST(GCompressUtil, RoundTripsWholeAndSlicedAroundTheBufferSize) {
    for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 8191u, 8192u, 8193u, 3u * 4096u + 7u, 200000u}) {
        for (const Bytes& data : {RandomBytes(size, static_cast<unsigned>(size)), TextBytes(size)}) {
            SCOPED_TRACE("size " + std::to_string(size));
            const Bytes member = GCompressUtil::Compress(data);
            EXPECT_EQ(GCompressUtil::DecompressBytes(member), data);

            // The slice forms see only their slice, with foreign bytes on both sides.
            Bytes framed = RandomBytes(13, 1);
            framed.insert(framed.end(), data.begin(), data.end());
            framed.insert(framed.end(), 17, 0xEE);
            const Bytes sliceMember = GCompressUtil::Compress(framed, 13, data.size());
            EXPECT_EQ(sliceMember, member);

            Bytes framedMember = RandomBytes(5, 2);
            framedMember.insert(framedMember.end(), member.begin(), member.end());
            // 0x1F is also the first byte of a gzip member, so a decompressor that ran past its
            // slice would meet what looks like the start of another one.
            framedMember.insert(framedMember.end(), 9, 0x1F);
            EXPECT_EQ(GCompressUtil::DecompressBytes(framedMember, 5, member.size()), data);
        }
    }
}

// A complete RFC 1952 member: magic, deflate method, and a trailer holding CRC-32 and size.
TEST(GCompressUtil, CompressWritesACompleteGzipMember) {
    const Bytes data = TextBytes(10000);
    const Bytes member = GCompressUtil::Compress(data);
    // A member has at least a 10-byte header and an 8-byte trailer.
    ASSERT_GE(member.size(), 18u);
    EXPECT_EQ(member[0], 0x1F);
    EXPECT_EQ(member[1], 0x8B);
    EXPECT_EQ(member[2], 8);
    const uint8_t* trailer = member.data() + member.size() - 8;
    EXPECT_EQ(Le32(trailer), crc32(0, data.data(), static_cast<uInt>(data.size())));
    EXPECT_EQ(Le32(trailer + 4), data.size());
}

TEST(GCompressUtil, ReadsTheGzipToolsOutputAndConcatenatedMembers) {
    const Bytes fromTool = ReadFixture("localisation/hello.tsv.gz");  // made with gzip -9n
    const std::string expected = "id\ttext\nhello\tHello, {0}!\nbye\tGood{{bye}}\n";
    EXPECT_EQ(GCompressUtil::DecompressBytes(fromTool), Bytes(expected.begin(), expected.end()));

    // Joins a member made here with one from the tool; the output must be both texts in order, so
    // decoding may not stop at the first trailer.
    Bytes two = GCompressUtil::Compress(TextBytes(5000));
    two.insert(two.end(), fromTool.begin(), fromTool.end());
    Bytes both = TextBytes(5000);
    both.insert(both.end(), expected.begin(), expected.end());
    EXPECT_EQ(GCompressUtil::DecompressBytes(two), both);
}

TEST(GCompressUtil, RejectsWhatIsNotACompleteMember) {
    const Bytes member = GCompressUtil::Compress(TextBytes(9000));
    Bytes badCrc = member;
    // The CRC takes the first four of the last eight bytes, so this flips one bit inside it and
    // leaves the data and size intact.
    badCrc[badCrc.size() - 6] ^= 0x01;
    Bytes trailing = member;
    trailing.insert(trailing.end(), {0x00, 0x00, 0x00});
    Bytes zlibNotGzip(member.begin() + 10, member.end());
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"garbage", RandomBytes(300, 3)},
        {"crc mismatch", badCrc},
        {"trailing bytes", trailing},
        {"headerless", zlibNotGzip},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(GCompressUtil::DecompressBytes(bytes), std::runtime_error);
    }
    // Every cut is shorter than the member, so the stream ends early each time, whether in the
    // header or later.
    for (std::size_t cut = 1; cut < member.size(); cut += 37) {
        SCOPED_TRACE("truncated to " + std::to_string(cut));
        EXPECT_THROW(GCompressUtil::DecompressBytes(member, 0, cut), std::runtime_error);
    }
}

TEST(GCompressUtil, RejectsSlicesOutsideTheInput) {
    const Bytes data(10, 0x41);
    EXPECT_THROW(GCompressUtil::Compress(data, 11, 0), std::runtime_error);
    EXPECT_THROW(GCompressUtil::Compress(data, 5, 6), std::runtime_error);
    // 2 + SIZE_MAX wraps to 1, which would pass a plain comparison of the sum with the size 10.
    EXPECT_THROW(GCompressUtil::DecompressBytes(data, 2, SIZE_MAX), std::runtime_error);
    // A start equal to the size is valid when the count is zero, whereas 11 above is not.
    EXPECT_EQ(GCompressUtil::DecompressBytes(GCompressUtil::Compress(data, 10, 0)), Bytes{});
}
