// GByteBuf: byte layout, growth, positions, shared storage and failures.
#include "utils/GByteBuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "utils/UtilsError.h"

namespace g::utils {
namespace {

using Bytes = std::vector<uint8_t>;

// Returns the bytes from the start up to the write position, not the whole storage, so expected
// values need no padding zeros.
Bytes Copy(const GByteBuf& buf) {
    return buf.GetCopy();
}

// Puts the bytes under shared ownership, so a test can keep its own pointer and later compare both
// identity and content with what the buffer holds.
std::shared_ptr<Bytes> Shared(Bytes b) {
    return std::make_shared<Bytes>(std::move(b));
}

// ------------------------------------------------------------------------------ construction --

TEST(GByteBuf, DefaultBufferHas128BytesBigEndianAndZeroPositions) {
    GByteBuf buf;
    EXPECT_EQ(buf.GetBytes()->size(), 128u);
    EXPECT_TRUE(buf.IsBigEndian());
    EXPECT_EQ(buf.ReadOffset(), 0);
    EXPECT_EQ(buf.WriteOffset(), 0);
    EXPECT_EQ(buf.ReadableBytes(), 0);
    EXPECT_EQ(*buf.GetBytes(), Bytes(128, 0));
}

// The length sets only the storage size. Zero is allowed, because growth is computed from the
// bytes needed and not from the old size; a negative length throws.
TEST(GByteBuf, LengthConstructorSetsCapacity) {
    EXPECT_EQ(GByteBuf(7).GetBytes()->size(), 7u);
    GByteBuf empty(0);
    EXPECT_EQ(empty.GetBytes()->size(), 0u);
    empty.WriteInt(5);  // grows to 2 * 4
    EXPECT_EQ(empty.GetBytes()->size(), 8u);
    EXPECT_THROW(GByteBuf(-1), UtilsError);
}

TEST(GByteBuf, NullArrayIsAnError) {
    EXPECT_THROW(GByteBuf(std::shared_ptr<Bytes>()), UtilsError);
}

TEST(GByteBuf, BufferOverCallersArrayReadsItAndGrowsAwayFromIt) {
    auto caller = Shared({1, 2, 3, 4});
    GByteBuf buf(caller);
    // A wrapped array counts as already written: the write position starts at its end and the read
    // position at 0, so all four bytes are readable at once.
    EXPECT_EQ(buf.ReadableBytes(), 4);
    EXPECT_EQ(buf.WriteOffset(), 4);
    EXPECT_EQ(buf.GetBytes(), caller);  // no copy
    EXPECT_EQ(buf.ReadInt(), 0x01020304);

    // The array is full, so even one byte forces growth into new storage. From here on the buffer
    // and the caller no longer share bytes.
    buf.WriteByte(uint8_t{9});
    EXPECT_EQ(buf.GetBytes()->size(), 10u);  // 2 * (4 + 1)
    EXPECT_NE(buf.GetBytes(), caller);
    EXPECT_EQ(*caller, (Bytes{1, 2, 3, 4}));  // unchanged
    EXPECT_EQ(Copy(buf), (Bytes{1, 2, 3, 4, 9}));
}

TEST(GByteBuf, BufferOverCallersArrayWritesIntoItUntilItGrows) {
    auto caller = Shared({0, 0, 0, 0, 0, 0});
    GByteBuf buf(caller);
    // Moves the write position from 6 back to 0. Without this the first int would need 10 bytes
    // and go to new storage, never touching the caller's array.
    buf.Clear();
    buf.WriteInt(0x0A0B0C0D);
    EXPECT_EQ(*caller, (Bytes{0x0A, 0x0B, 0x0C, 0x0D, 0, 0}));  // the very array
    // The short ends exactly at byte 6. Growth happens only when more than the current size is
    // needed, so a write that just fits stays in the shared array.
    buf.WriteShort(0x0102);
    EXPECT_EQ(buf.GetBytes(), caller);
    EXPECT_EQ(*caller, (Bytes{0x0A, 0x0B, 0x0C, 0x0D, 1, 2}));
    buf.WriteByte(uint8_t{7});  // 7 > 6: grows to 14 and leaves the caller's array
    EXPECT_NE(buf.GetBytes(), caller);
    EXPECT_EQ(buf.GetBytes()->size(), 14u);
    EXPECT_EQ(*caller, (Bytes{0x0A, 0x0B, 0x0C, 0x0D, 1, 2}));
}

TEST(GByteBuf, WritesThroughSharedStorageAreVisibleToGetBytesHolders) {
    GByteBuf buf;
    // The pointer is taken before the write. It sees the new bytes because the write fits in the
    // storage and does not replace it.
    const auto storage = buf.GetBytes();
    buf.WriteInt(-1);
    EXPECT_EQ((*storage)[0], 0xFF);
    EXPECT_EQ((*storage)[3], 0xFF);
    EXPECT_EQ(storage, buf.GetBytes());
}

// ------------------------------------------------------------------------------- byte layout --

TEST(GByteBuf, IntBigEndianThenShortLittleEndian) {
    GByteBuf buf;
    buf.WriteInt(1);
    // Changing the order affects later calls only; the four bytes of the int already written keep
    // their big-endian layout.
    buf.SetBigEndian(false);
    buf.WriteShort(1);
    EXPECT_EQ(Copy(buf), (Bytes{0, 0, 0, 1, 1, 0}));
}

// The expected bytes of each typed value under one byte order. The fields are kept apart so that
// each can be reversed on its own.
struct Layout {
    bool bigEndian;
    Bytes shortBytes, intBytes, longBytes, floatBytes, doubleBytes;
};

TEST(GByteBuf, TypedValuesHaveTheirLayoutInBothOrders) {
    const Layout big{true,
                     {0x12, 0x34},
                     {0x12, 0x34, 0x56, 0x78},
                     {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
                     {0x3F, 0x80, 0x00, 0x00},         // 1.0f
                     {0xC0, 0x00, 0, 0, 0, 0, 0, 0}};  // -2.0
    // The little-endian table is derived from the big-endian one by reversing each field
    // separately. Reversing the whole sequence would also swap the order of the fields.
    Layout little = big;
    little.bigEndian = false;
    for (Bytes* b :
         {&little.shortBytes, &little.intBytes, &little.longBytes, &little.floatBytes, &little.doubleBytes}) {
        std::reverse(b->begin(), b->end());
    }
    for (const Layout& l : {big, little}) {
        SCOPED_TRACE(l.bigEndian ? "big-endian" : "little-endian");
        GByteBuf buf;
        buf.SetBigEndian(l.bigEndian);
        // The five values take 2 + 4 + 8 + 4 + 8 = 26 bytes. They are read back in the order
        // written, as the buffer stores no type markers, and this must use up exactly those bytes.
        buf.WriteShort(0x1234);
        buf.WriteInt(0x12345678);
        buf.WriteLong(0x0123456789ABCDEFLL);
        buf.WriteFloat(1.0f);
        buf.WriteDouble(-2.0);
        Bytes expected;
        for (const Bytes* b : {&l.shortBytes, &l.intBytes, &l.longBytes, &l.floatBytes, &l.doubleBytes}) {
            expected.insert(expected.end(), b->begin(), b->end());
        }
        EXPECT_EQ(Copy(buf), expected);
        EXPECT_EQ(buf.ReadShort(), 0x1234);
        EXPECT_EQ(buf.ReadInt(), 0x12345678);
        EXPECT_EQ(buf.ReadLong(), 0x0123456789ABCDEFLL);
        EXPECT_EQ(buf.ReadFloat(), 1.0f);
        EXPECT_EQ(buf.ReadDouble(), -2.0);
        EXPECT_EQ(buf.ReadableBytes(), 0);
    }
}

TEST(GByteBuf, NegativeValuesAreTwosComplement) {
    GByteBuf buf;
    buf.WriteShort(-2);
    buf.WriteInt(std::numeric_limits<int32_t>::min());
    buf.WriteLong(-1);
    EXPECT_EQ(Copy(buf), (Bytes{0xFF, 0xFE, 0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(buf.ReadShort(), -2);
    EXPECT_EQ(buf.ReadInt(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(buf.ReadLong(), -1);
}

TEST(GByteBuf, ExtremeValuesRoundTripInBothOrders) {
    for (bool bigEndian : {true, false}) {
        // Starting with no storage makes the run cross several growths: the size goes 0, 4, 16,
        // 48, and the last double ends exactly at 48. Values written earlier must survive each
        // copy.
        GByteBuf buf(0);
        buf.SetBigEndian(bigEndian);
        buf.WriteShort(std::numeric_limits<int16_t>::min());
        buf.WriteShort(std::numeric_limits<int16_t>::max());
        buf.WriteInt(std::numeric_limits<int32_t>::max());
        buf.WriteLong(std::numeric_limits<int64_t>::min());
        buf.WriteLong(std::numeric_limits<int64_t>::max());
        buf.WriteFloat(-0.0f);
        buf.WriteFloat(std::numeric_limits<float>::denorm_min());
        buf.WriteDouble(std::numeric_limits<double>::infinity());
        buf.WriteDouble(std::bit_cast<double>(0x7FF0000000000123ULL));  // a signalling NaN payload
        EXPECT_EQ(buf.ReadShort(), std::numeric_limits<int16_t>::min());
        EXPECT_EQ(buf.ReadShort(), std::numeric_limits<int16_t>::max());
        EXPECT_EQ(buf.ReadInt(), std::numeric_limits<int32_t>::max());
        EXPECT_EQ(buf.ReadLong(), std::numeric_limits<int64_t>::min());
        EXPECT_EQ(buf.ReadLong(), std::numeric_limits<int64_t>::max());
        // Compared as bits because -0.0f == 0.0f is true, so a plain comparison would not notice a
        // lost sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(buf.ReadFloat()), 0x80000000u);
        EXPECT_EQ(buf.ReadFloat(), std::numeric_limits<float>::denorm_min());
        EXPECT_EQ(buf.ReadDouble(), std::numeric_limits<double>::infinity());
        // A NaN is unequal even to itself, so only its bit pattern can be compared.
        EXPECT_EQ(std::bit_cast<uint64_t>(buf.ReadDouble()), 0x7FF0000000000123ULL);  // bits kept
    }
}

TEST(GByteBuf, ByteOrderIsReadAtEachCall) {
    GByteBuf buf;
    buf.WriteInt(0x01020304);
    buf.SetBigEndian(false);
    buf.WriteInt(0x01020304);
    EXPECT_EQ(Copy(buf), (Bytes{1, 2, 3, 4, 4, 3, 2, 1}));
    EXPECT_EQ(buf.ReadInt(), 0x04030201);  // big-endian bytes read little-endian
    buf.SetBigEndian(true);
    // The second int was stored as 4, 3, 2, 1, so reading it big-endian gives the same number as
    // reading the first one little-endian.
    EXPECT_EQ(buf.ReadInt(), 0x04030201);
}

TEST(GByteBuf, FlagsAndBytes) {
    GByteBuf buf;
    buf.WriteBool(true);
    buf.WriteBool(false);
    buf.WriteByte(uint8_t{2});
    buf.WriteByte(int8_t{-1});
    buf.WriteByte(uint8_t{255});
    EXPECT_EQ(Copy(buf), (Bytes{1, 0, 2, 0xFF, 0xFF}));
    EXPECT_TRUE(buf.ReadBool());
    EXPECT_FALSE(buf.ReadBool());
    // This call consumes the byte 2, which keeps the reads below lined up with the two 0xFF bytes.
    EXPECT_FALSE(buf.ReadBool());  // only the byte 1 is true
    // The same stored byte 0xFF comes back as -1 through the signed read and as 255 through the
    // unsigned one.
    EXPECT_EQ(buf.ReadSBytes(1), std::vector<int8_t>{-1});
    EXPECT_EQ(buf.ReadByte(), 255);
}

// ----------------------------------------------------------------------------------- strings --

TEST(GByteBuf, AbsentAndEmptyStrings) {
    GByteBuf buf;
    buf.WriteString(std::nullopt);
    buf.WriteString(std::string());
    EXPECT_EQ(Copy(buf), (Bytes{0xFF, 0xFF, 0, 0}));
    EXPECT_EQ(buf.ReadString(), std::nullopt);
    const auto empty = buf.ReadString();
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");
    EXPECT_EQ(buf.ReadOffset(), 4);
}

TEST(GByteBuf, StringIsShortByteCountThenUtf8) {
    const std::string text = "A\xC3\xA9\xE4\xB8\xAD";  // "Aé中": 1 + 2 + 3 bytes
    for (bool bigEndian : {true, false}) {
        GByteBuf buf;
        buf.SetBigEndian(bigEndian);
        buf.WriteString(text);
        // Byte order applies to the two-byte length only. The six text bytes follow in their own
        // sequence either way, and the count is of bytes, not of the three characters.
        Bytes expected = bigEndian ? Bytes{0, 6} : Bytes{6, 0};
        expected.insert(expected.end(), text.begin(), text.end());
        EXPECT_EQ(Copy(buf), expected);
        EXPECT_EQ(buf.ReadString(), text);
    }
}

TEST(GByteBuf, LongestStringFitsAndOneMoreByteIsRefused) {
    GByteBuf buf;
    // The length is a signed 16-bit value, so 32767 is the largest count it can hold; 32768 would
    // turn negative.
    const std::string longest(32767, 'x');
    buf.WriteString(longest);
    EXPECT_EQ(buf.WriteOffset(), 2 + 32767);
    EXPECT_EQ(buf.ReadString(), longest);

    // Keeps both the pointer and a copy of the content: the pointer shows whether the storage was
    // replaced, the copy whether a byte in it changed. The length must therefore be checked before
    // anything is written.
    const auto storage = buf.GetBytes();
    const Bytes before = *storage;
    EXPECT_THROW(buf.WriteString(std::string(32768, 'y')), UtilsError);
    EXPECT_EQ(buf.WriteOffset(), 2 + 32767);  // nothing written
    EXPECT_EQ(buf.GetBytes(), storage);       // no growth
    EXPECT_EQ(*storage, before);
}

TEST(GByteBuf, StringGrowsInTwoAppendsLengthThenText) {
    // writeOffset 127 of 128: the length short grows the buffer to 2 * 129 = 258, and the ten
    // text bytes then fit (one append of 12 bytes would have given 278).
    GByteBuf buf;
    // Leaves one free byte, too few for the two-byte length, so the length itself triggers the
    // growth. The final position is 127 + 2 + 10 = 139.
    buf.SkipWrite(127);
    buf.WriteString(std::string(10, 'z'));
    EXPECT_EQ(buf.GetBytes()->size(), 258u);
    EXPECT_EQ(buf.WriteOffset(), 139);
}

TEST(GByteBuf, StringLengthBelowMinusOneIsAnErrorAfterTheLength) {
    // -1 is the only negative length with a meaning. -2 is rejected, but only after its two bytes
    // have been consumed, so the read position stays at 2.
    GByteBuf buf(Shared({0xFF, 0xFE, 'a', 'b'}));  // length -2
    EXPECT_THROW(buf.ReadString(), UtilsError);
    EXPECT_EQ(buf.ReadOffset(), 2);
}

TEST(GByteBuf, StringTextPastStorageIsAnErrorAfterTheLength) {
    // The length promises five bytes and only two remain. The length and the text are two separate
    // reads, so the failure of the second does not undo the first.
    GByteBuf buf(Shared({0x00, 0x05, 'a', 'b'}));
    EXPECT_THROW(buf.ReadString(), UtilsError);
    EXPECT_EQ(buf.ReadOffset(), 2);  // the two length bytes stay consumed
    EXPECT_EQ(buf.ReadByte(), 'a');
}

TEST(GByteBuf, StringLengthPastStorageIsAnErrorBeforeMoving) {
    // One byte is too short even for the length, so the first of the two reads fails and the
    // position does not move.
    GByteBuf buf(Shared({0x00}));
    EXPECT_THROW(buf.ReadString(), UtilsError);
    EXPECT_EQ(buf.ReadOffset(), 0);
}

TEST(GByteBuf, StringBytesComeBackAsTheyAre) {
    // No UTF-8 validation: invalid sequences are returned unchanged.
    const std::string raw = "\xFF\xC3";
    GByteBuf buf;
    buf.WriteString(raw);
    EXPECT_EQ(buf.ReadString(), raw);
}

// ------------------------------------------------------------------------------- byte runs --

TEST(GByteBuf, ByteRunsAndRanges) {
    GByteBuf buf;
    buf.WriteBytes(Bytes{1, 2, 3});
    // The arguments are start and count, not start and end: from index 1, three bytes give 11, 12,
    // 13. The empty range on the next line is valid and adds nothing.
    buf.WriteBytes(Bytes{10, 11, 12, 13, 14}, 1, 3);
    buf.WriteBytes(Bytes{}, 0, 0);
    buf.WriteSBytes({-128, -1, 0, 127});
    EXPECT_EQ(Copy(buf), (Bytes{1, 2, 3, 11, 12, 13, 0x80, 0xFF, 0, 0x7F}));
    EXPECT_EQ(buf.ReadBytes(3), (Bytes{1, 2, 3}));
    EXPECT_EQ(buf.ReadBytes(0), Bytes{});
    EXPECT_EQ(buf.ReadBytes(3), (Bytes{11, 12, 13}));
    EXPECT_EQ(buf.ReadSBytes(4), (std::vector<int8_t>{-128, -1, 0, 127}));
}

TEST(GByteBuf, ByteRangeOutsideTheArrayIsAnErrorAndWritesNothing) {
    GByteBuf buf;
    const Bytes src{1, 2, 3};
    // Starting at 2, two bytes would end at 4, past the array's size of 3.
    EXPECT_THROW(buf.WriteBytes(src, 2, 2), UtilsError);
    EXPECT_THROW(buf.WriteBytes(src, -1, 1), UtilsError);
    EXPECT_THROW(buf.WriteBytes(src, 0, -1), UtilsError);
    // Start plus count exceeds the 32-bit range here, so the check must also hold when that sum
    // does not fit.
    EXPECT_THROW(buf.WriteBytes(src, std::numeric_limits<int32_t>::max(), 1), UtilsError);
    EXPECT_EQ(buf.WriteOffset(), 0);
}

// The 128-byte storage has room for any small read, so it is the sign of the count alone that
// makes these calls fail.
TEST(GByteBuf, NegativeReadCountIsAnError) {
    GByteBuf buf;
    EXPECT_THROW(buf.ReadBytes(-1), UtilsError);
    EXPECT_THROW(buf.ReadSBytes(-1), UtilsError);
    EXPECT_EQ(buf.ReadOffset(), 0);
}

// ------------------------------------------------------------------------------------ growth --

TEST(GByteBuf, GrowsToTwiceTheSizeNeeded) {
    GByteBuf buf;
    // 129 bytes are one more than the default storage holds, and the new size is 2 * 129 = 258,
    // not twice the old 128.
    buf.WriteBytes(Bytes(129, 7));
    EXPECT_EQ(buf.GetBytes()->size(), 258u);

    GByteBuf other;
    other.WriteBytes(Bytes(100, 1));
    // The first 100 bytes fit; these bring the need to 150 and so the size to 300. Indexes 99 and
    // 100 then check the seam between copied and newly written bytes.
    other.WriteBytes(Bytes(50, 2));
    EXPECT_EQ(other.GetBytes()->size(), 300u);
    const Bytes copy = Copy(other);
    EXPECT_EQ(copy.size(), 150u);
    EXPECT_EQ(copy[99], 1);
    EXPECT_EQ(copy[100], 2);
}

TEST(GByteBuf, GrowthCopiesTheWholeOldStorageAndLeavesIt) {
    GByteBuf buf(4);
    buf.WriteInt(0x01020304);
    buf.Clear();
    buf.WriteShort(0x0A0B);  // old content after the write position: 03 04
    // Holding the old storage keeps it alive after the buffer moves on, so its content can be
    // checked.
    const auto old = buf.GetBytes();
    buf.WriteInt(-1);  // needs 6 > 4: grows to 12
    EXPECT_EQ(buf.GetBytes()->size(), 12u);
    EXPECT_EQ(*old, (Bytes{0x0A, 0x0B, 3, 4}));
    // The copied 03 04 lie after the write position, so the int overwrites them in the new
    // storage, while the old array still has them. The six bytes after the int are zero.
    EXPECT_EQ(*buf.GetBytes(), (Bytes{0x0A, 0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
}

// ------------------------------------------------------------------------- positions & state --

TEST(GByteBuf, GetCopyHoldsWrittenBytesAndGetBytesTheStorage) {
    GByteBuf buf;
    buf.WriteBytes(Bytes{5, 6, 7});
    EXPECT_EQ(buf.GetCopy(), (Bytes{5, 6, 7}));
    EXPECT_EQ(buf.GetBytes()->size(), 128u);
}

TEST(GByteBuf, MarkAndResetReadOffset) {
    GByteBuf buf;
    buf.WriteInt(11);
    buf.WriteInt(22);
    buf.WriteInt(33);
    EXPECT_EQ(buf.ReadInt(), 11);
    // The mark remembers position 4. Two more reads move to 12, and the reset goes back to 4, so
    // 22 is read a second time.
    buf.MarkReadOffset();
    EXPECT_EQ(buf.ReadInt(), 22);
    EXPECT_EQ(buf.ReadInt(), 33);
    buf.ResetReadOffset();
    EXPECT_EQ(buf.ReadInt(), 22);
}

TEST(GByteBuf, ClearResetsPositionsAndMarkButKeepsContent) {
    GByteBuf buf;
    buf.WriteInt(0x01020304);
    buf.WriteInt(0x05060708);
    buf.ReadInt();
    // Sets the mark to 4, so that the later reset can show whether Clear put it back to 0.
    buf.MarkReadOffset();
    buf.Clear();
    EXPECT_EQ(buf.ReadOffset(), 0);
    EXPECT_EQ(buf.WriteOffset(), 0);
    EXPECT_EQ(buf.GetBytes()->size(), 128u);
    buf.SkipRead(3);
    buf.ResetReadOffset();  // the mark is 0 again
    EXPECT_EQ(buf.ReadOffset(), 0);
    // Reads are checked against the storage only: the old content is still there.
    EXPECT_EQ(buf.ReadInt(), 0x01020304);
    EXPECT_EQ(buf.ReadInt(), 0x05060708);
    EXPECT_EQ(buf.ReadInt(), 0);  // never written
    // Readable bytes are the write position minus the read position, with no floor at zero: 0 - 12
    // = -12.
    EXPECT_EQ(buf.ReadableBytes(), -12);
}

TEST(GByteBuf, SkipReadAndSkipWrite) {
    GByteBuf buf;
    buf.SkipWrite(10);
    EXPECT_EQ(buf.WriteOffset(), 10);
    EXPECT_EQ(buf.GetBytes()->size(), 128u);  // no growth
    buf.WriteByte(uint8_t{1});
    // Skipped positions count as written, so the copy includes them with whatever the storage
    // held, here zeros.
    EXPECT_EQ(Copy(buf), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    buf.SkipRead(10);
    EXPECT_EQ(buf.ReadableBytes(), 1);
    EXPECT_EQ(buf.ReadByte(), 1);
    // Skips may be negative: the position was 11, so this goes back to the start.
    buf.SkipRead(-11);
    EXPECT_EQ(buf.ReadOffset(), 0);

    // Past the capacity: the next write grows to twice the size needed.
    buf.SkipWrite(200 - buf.WriteOffset());
    buf.WriteByte(uint8_t{2});
    EXPECT_EQ(buf.GetBytes()->size(), 402u);
    EXPECT_EQ(buf.WriteOffset(), 201);
}

TEST(GByteBuf, PositionArithmeticWrapsLikeThe32BitOriginal) {
    GByteBuf buf;
    buf.SkipRead(std::numeric_limits<int32_t>::max());
    // One past the largest 32-bit value wraps to the smallest. The skip itself does not fail; the
    // error comes only when a read is tried at that negative position.
    buf.SkipRead(1);
    EXPECT_EQ(buf.ReadOffset(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(buf.ReadableBytes(), std::numeric_limits<int32_t>::min());  // 0 - INT32_MIN wraps
    EXPECT_THROW(buf.ReadByte(), UtilsError);
}

// ---------------------------------------------------------------------------------- failures --

TEST(GByteBuf, ReadsPastTheWrittenDataButInsideStorageReturnZeros) {
    GByteBuf buf;
    buf.WriteByte(uint8_t{1});
    EXPECT_EQ(buf.ReadByte(), 1);
    // Reads are limited by the storage size and not by the write position. The eight zero bytes
    // after the written one are returned, and the difference becomes 1 - 9 = -8.
    EXPECT_EQ(buf.ReadLong(), 0);
    EXPECT_EQ(buf.ReadableBytes(), -8);
}

TEST(GByteBuf, ReadPastTheStorageIsAnErrorBeforeMoving) {
    GByteBuf buf(Shared({1, 2, 3}));
    EXPECT_THROW(buf.ReadInt(), UtilsError);
    EXPECT_EQ(buf.ReadOffset(), 0);
    EXPECT_EQ(buf.ReadShort(), 0x0102);
    // At position 2 of 3 one byte is left, so each of these multi-byte reads must fail without
    // moving. The single-byte read after them proves that the position was kept.
    EXPECT_THROW(buf.ReadShort(), UtilsError);
    EXPECT_THROW(buf.ReadLong(), UtilsError);
    EXPECT_THROW(buf.ReadFloat(), UtilsError);
    EXPECT_THROW(buf.ReadDouble(), UtilsError);
    EXPECT_THROW(buf.ReadBytes(2), UtilsError);
    EXPECT_THROW(buf.ReadSBytes(2), UtilsError);
    EXPECT_EQ(buf.ReadOffset(), 2);
    EXPECT_EQ(buf.ReadByte(), 3);
    EXPECT_THROW(buf.ReadByte(), UtilsError);
    EXPECT_THROW(buf.ReadBool(), UtilsError);
    EXPECT_EQ(buf.ReadOffset(), 3);
    EXPECT_EQ(buf.ReadBytes(0), Bytes{});  // zero bytes at the end are fine
}

TEST(GByteBuf, ReadErrorSaysWhatAndWhere) {
    GByteBuf buf(2);
    try {
        buf.ReadInt();
        // Reached only if no error was thrown; without it the test would pass with the message
        // unchecked.
        FAIL() << "no error";
    } catch (const UtilsError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("ReadInt"), std::string::npos) << what;
        EXPECT_NE(what.find("2-byte storage"), std::string::npos) << what;
    }
}

TEST(GByteBuf, ReadBeforeTheStartIsAnError) {
    GByteBuf buf;
    // The skip accepts a negative position. The range is checked at the read, which leaves the
    // position at -1.
    buf.SkipRead(-1);
    EXPECT_THROW(buf.ReadByte(), UtilsError);
    EXPECT_EQ(buf.ReadOffset(), -1);
}

TEST(GByteBuf, WriteBeforeTheStartIsAnError) {
    GByteBuf buf;
    buf.SkipWrite(-1);
    EXPECT_THROW(buf.WriteByte(uint8_t{1}), UtilsError);
    EXPECT_THROW(buf.WriteInt(1), UtilsError);
    EXPECT_EQ(buf.WriteOffset(), -1);
    // A copy ending at position -1 has no valid length, so it fails as the writes do.
    EXPECT_THROW(buf.GetCopy(), UtilsError);
}

TEST(GByteBuf, GetCopyWithWriteOffsetPastStorageIsAnError) {
    GByteBuf buf(4);
    // Skipping does not grow the storage, so the write position is now 5 with only 4 bytes behind
    // it, and a copy up to there would read past the end.
    buf.SkipWrite(5);
    EXPECT_THROW(buf.GetCopy(), UtilsError);
}

TEST(GByteBuf, GrowthPastThe32BitLimitIsAnError) {
    GByteBuf buf;
    // Half the limit is 1073741823. With the int 1073741827 bytes are needed, and doubling that
    // gives 2147483654, above the 32-bit maximum. The write must fail before any new storage is
    // put in place.
    buf.SkipWrite(std::numeric_limits<int32_t>::max() / 2);
    EXPECT_THROW(buf.WriteInt(1), UtilsError);
    EXPECT_EQ(buf.GetBytes()->size(), 128u);
}

TEST(GByteBuf, CallerShrinkingTheSharedStorageIsSafe) {
    auto caller = Shared(Bytes(8, 1));
    GByteBuf buf(caller);
    // Shrinks the very vector the buffer uses, while the buffer's write position stays at 8. A
    // size remembered from construction would now be wrong.
    caller->resize(2);
    EXPECT_THROW(buf.ReadInt(), UtilsError);  // checked against the storage as it is now
    EXPECT_EQ(buf.ReadShort(), 0x0101);
    buf.WriteByte(uint8_t{5});  // writeOffset 8 > size 2: grows to 18
    EXPECT_EQ(buf.GetBytes()->size(), 18u);
}

TEST(GByteBuf, MoveKeepsTheStorage) {
    GByteBuf a;
    a.WriteInt(42);
    // Taken before the move, as a is not used afterwards. The same pointer in b shows that
    // ownership was handed over without copying the bytes.
    const auto storage = a.GetBytes();
    GByteBuf b(std::move(a));
    EXPECT_EQ(b.GetBytes(), storage);
    EXPECT_EQ(b.ReadInt(), 42);
}

}  // namespace
}  // namespace g::utils
