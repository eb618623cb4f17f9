// The masked gzip table format and the generic reader: byte layout, line and field splitting,
// and failures that end a read without reaching the storage.
#include <gtest/gtest.h>

#include "engine/Error.h"
#include "engine/Resources.h"
#include "localisation/GTXTCodec.h"
#include "localisation/GTXTStorage.h"
#include "localisation/TXTFactory.h"
#include "tests/localisation/LocTestUtil.h"
#include "utils/GCompressUtil.h"

using namespace loctest;
using g::txt::GTXTCodec;
using g::txt::GTXTStorage;
using g::txt::TXTFactory;

namespace {

// The masking as the file layout states its net effect, written independently of the codec:
// the fourth byte of a word is XORed with the key; a key with its top bit set also inverts the
// first three bytes.
void MaskByHand(Bytes& member, uint8_t k0, uint8_t k1) {
    auto word = [](uint8_t* w, uint8_t k) {
        if (k & 0x80) {
            for (int i = 0; i < 3; ++i) w[i] ^= 0xFF;
        }
        w[3] ^= k;
    };
    word(member.data(), k0);
    word(member.data() + member.size() - 4, k1);
}

Bytes HandMadeTable(Bytes member, uint8_t k0, uint8_t k1) {
    MaskByHand(member, k0, k1);
    Bytes file(member.size() + 2);
    file[0] = k0;
    file[1] = k1;
    std::copy(member.begin(), member.end(), file.begin() + 2);
    return file;
}

std::vector<std::vector<std::string>> ReadAllFields(const Bytes& file,
                                                    std::vector<std::string>* header = nullptr) {
    RecordingStorage storage;
    GTXTStorage::ReadTXT(file, storage, AnyRow{}, CopyAll, "test");
    EXPECT_EQ(storage.completions, 1);
    std::vector<std::vector<std::string>> out;
    for (std::size_t i = 0; i < storage.rows.size(); ++i) {
        out.push_back(storage.Row(i).fields);
        if (header) *header = storage.Row(i).header;
    }
    return out;
}

}  // namespace

TEST(TextTableFormat, MaskBytesTransformTheHeadAndTailWordsOfAKnownMember) {
    const Bytes payload = ToBytes("id\ttext\nhello\tHello\n");
    const Bytes member = g::utils::GCompressUtil::Compress(payload);
    for (auto [k0, k1] : std::vector<std::pair<uint8_t, uint8_t>>{
             {0x00, 0x00}, {0x7F, 0x7F}, {0x80, 0x80}, {0x5A, 0xA7}, {0xFF, 0x01}}) {
        SCOPED_TRACE(std::to_string(k0) + "/" + std::to_string(k1));
        const Bytes file = GTXTCodec::Pack(payload, k0, k1);
        EXPECT_EQ(file, HandMadeTable(member, k0, k1));
        EXPECT_EQ(GTXTCodec::Unpack(file, "t"), payload);
    }
    // Spelled out on the gzip magic 1F 8B 08 00: 0x7F touches only the fourth byte, 0x80 inverts
    // the first three and flips the fourth's top bit; 0x00 leaves the member as it is.
    const Bytes f0 = GTXTCodec::Pack(payload, 0x00, 0x00);
    EXPECT_EQ(Bytes(f0.begin() + 2, f0.end()), member);
    const Bytes f7 = GTXTCodec::Pack(payload, 0x7F, 0x00);
    EXPECT_EQ(Bytes(f7.begin() + 2, f7.begin() + 6), (Bytes{0x1F, 0x8B, 0x08, 0x7F}));
    const Bytes f8 = GTXTCodec::Pack(payload, 0x80, 0x00);
    EXPECT_EQ(Bytes(f8.begin() + 2, f8.begin() + 6), (Bytes{0xE0, 0x74, 0xF7, 0x80}));
}

// A table made with the standard gzip command (fixture: printf '...' | gzip -9n), masked here.
TEST(TextTableFormat, ReadsATableCompressedByTheGzipTool) {
    const Bytes member = ReadAll(std::string(QUORVEL_TEST_FIXTURES) + "/localisation/hello.tsv.gz");
    ASSERT_FALSE(member.empty());
    for (uint8_t k : {0x00, 0x3C, 0x80, 0xC5}) {
        std::vector<std::string> header;
        const auto rows = ReadAllFields(HandMadeTable(member, k, static_cast<uint8_t>(~k)), &header);
        EXPECT_EQ(header, (std::vector<std::string>{"id", "text"}));
        EXPECT_EQ(rows,
                  (std::vector<std::vector<std::string>>{{"hello", "Hello, {0}!"}, {"bye", "Good{{bye}}"}}));
    }
}

TEST(TextTableFormat, SplitsLinesAtLfAndFieldsAtTab) {
    using Rows = std::vector<std::vector<std::string>>;
    const std::vector<std::tuple<const char*, std::string, std::vector<std::string>, Rows>> cases = {
        {"empty payload", "", {}, {}},
        {"header only", "id\ttext", {}, {}},
        {"header and LF", "id\ttext\n", {}, {}},
        {"one trailing LF ignored", "id\ttext\na\tb\n", {"id", "text"}, {{"a", "b"}}},
        {"no trailing LF", "id\ttext\na\tb", {"id", "text"}, {{"a", "b"}}},
        {"two trailing LFs give an empty row", "id\ttext\na\tb\n\n", {"id", "text"}, {{"a", "b"}, {""}}},
        {"CR LF keeps the CR",
         "id\ttext\r\na\tb\r\nc\td\r\n",
         {"id", "text\r"},
         {{"a", "b\r"}, {"c", "d\r"}}},
        {"adjacent tabs and extra fields", "h\na\t\tc\t\n", {"h"}, {{"a", "", "c", ""}}},
        {"empty header and inner empty line", "\n\na\tb\n", {""}, {{""}, {"a", "b"}}},
        {"UTF-8 kept",
         "id\ttext\nk\t\xE6\xAD\xBB\xE4\xBA\xA1\n",
         {"id", "text"},
         {{"k", "\xE6\xAD\xBB\xE4\xBA\xA1"}}},
        {"invalid UTF-8 kept as it is",
         "id\ttext\nk\ta\xFF"
         "b\xE6\xAD\n",
         {"id", "text"},
         {{"k",
           "a\xFF"
           "b\xE6\xAD"}}},
    };
    for (const auto& [name, text, header, rows] : cases) {
        SCOPED_TRACE(name);
        std::vector<std::string> gotHeader;
        EXPECT_EQ(ReadAllFields(Table(text), &gotHeader), rows);
        if (!rows.empty()) {
            EXPECT_EQ(gotHeader, header);
        }
    }
}

TEST(TextTableFormat, RowsStartAsCopiesOfTheTemplate) {
    AnyRow templateRow;
    templateRow.preset = "from template";
    RecordingStorage storage;
    GTXTStorage::ReadTXT(Table("h\na\nb\n"), storage, templateRow, [](g::txt::GTXT& row, auto, auto data) {
        static_cast<AnyRow&>(row).fields.assign(data.begin(), data.end());
    });
    ASSERT_EQ(storage.rows.size(), 2u);
    EXPECT_EQ(storage.Row(0).preset, "from template");
    EXPECT_EQ(storage.Row(1).preset, "from template");
    EXPECT_NE(&storage.Row(0), &templateRow);
}

TEST(TextTableFormat, LocalisationRowsTakeIdAndTextAndIgnoreFurtherFields) {
    RecordingStorage storage;
    TXTFactory::ReadBytes(Table("x\na\tA\tnote\na\tA2\n"), "t", storage, TXTFactory::TXTloc{});
    ASSERT_EQ(storage.rows.size(), 2u);
    const auto& first = static_cast<const TXTFactory::TXTloc&>(*storage.rows[0]);
    const auto& second = static_cast<const TXTFactory::TXTloc&>(*storage.rows[1]);
    EXPECT_EQ(first.id, "a");
    EXPECT_EQ(first.val, "A");
    EXPECT_EQ(second.id, "a");  // duplicates reach the storage; removing them is its business
    EXPECT_EQ(second.val, "A2");
}

// Each failure throws qv::Error naming the table and the cause, and never reaches the storage.
TEST(TextTableFormat, FailedReadsThrowAndSkipTheStorage) {
    Bytes truncated = Table("id\ttext\na\tb\n");
    truncated.pop_back();
    Bytes wrongKey = Table("id\ttext\na\tb\n");
    wrongKey[0] ^= 0x80;  // (bit 0 alone would only flip the header's harmless FTEXT flag)
    Bytes trailerFlip = Table("id\ttext\na\tb\n");
    trailerFlip[trailerFlip.size() - 6] ^= 0x40;
    const std::vector<std::tuple<const char*, Bytes, const char*>> cases = {
        {"empty file", {}, "too short"},
        {"five bytes", {1, 2, 3, 4, 5}, "too short"},
        {"six bytes", {0, 0, 0x1F, 0x8B, 8, 0}, "read error"},
        {"garbage", ToBytes("this is not a table at all, not even close"), "read error"},
        {"truncated member", truncated, "read error"},
        {"wrong head key", wrongKey, "read error"},
        {"corrupted trailer", trailerFlip, "read error"},
        {"row with only an id", Table("id\ttext\nok\tfine\nlonely\n"), "line 3: format error"},
        {"two trailing LFs", Table("id\ttext\na\tb\n\n"), "line 3: format error"},
    };
    for (const auto& [name, bytes, cause] : cases) {
        SCOPED_TRACE(name);
        RecordingStorage storage;
        try {
            TXTFactory::ReadBytes(bytes, "loc/loc_test", storage, TXTFactory::TXTloc{});
            ADD_FAILURE() << "no error";
        } catch (const qv::Error& e) {
            EXPECT_NE(std::string(e.what()).find("loc/loc_test"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(cause), std::string::npos) << e.what();
        }
        EXPECT_EQ(storage.completions, 0);
    }
}

// Every cut and every single-bit flip of a small table either reads or throws qv::Error
// (run under ASan/UBSan, this also shows no read goes out of bounds).
TEST(TextTableFormat, DamagedFilesNeverCrash) {
    const Bytes good = Table("id\ttext\nstart\tStart\ndead_times\tDeaths: {0}\n", 0x80, 0x7F);
    int readable = 0;
    auto attempt = [&](const Bytes& bytes) {
        RecordingStorage storage;
        try {
            TXTFactory::ReadBytes(bytes, "t", storage, TXTFactory::TXTloc{});
            ++readable;
        } catch (const qv::Error&) {
            EXPECT_EQ(storage.completions, 0);
        }
    };
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        attempt(Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes flipped = good;
            flipped[i] ^= static_cast<uint8_t>(1 << bit);
            attempt(flipped);
        }
    }
    attempt(good);
    EXPECT_GE(readable, 1);
}

TEST(TextTableFormat, ReadsFromAFilePathAndNamesTheFileOnFailure) {
    TempDir dir;
    const auto file = dir.Write("loc_x.xtxt", Table("id\ttext\na\tb\n"));
    RecordingStorage storage;
    TXTFactory::Load(file, storage, TXTFactory::TXTloc{});
    ASSERT_EQ(storage.rows.size(), 1u);
    EXPECT_EQ(static_cast<const TXTFactory::TXTloc&>(*storage.rows[0]).val, "b");

    for (const auto& bad : {dir.Path() / "missing.xtxt", dir.Path()}) {
        RecordingStorage none;
        try {
            TXTFactory::Load(bad, none, TXTFactory::TXTloc{});
            ADD_FAILURE() << "no error for " << bad;
        } catch (const qv::Error& e) {
            EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(none.completions, 0);
    }
}

TEST(TextTableFormat, ResourcesLoadFindsTheTableUnderAnAssetRoot) {
    TempDir dir;
    dir.Write("resources/loc/loc_en.xtxt", Table("id\ttext\na\tb\n"));
    qv::Resources::SetRoots({dir.Path()});
    RecordingStorage storage;
    TXTFactory::ResourcesLoad("loc/loc_en", storage, TXTFactory::TXTloc{});
    EXPECT_EQ(storage.rows.size(), 1u);

    RecordingStorage none;
    EXPECT_THROW(TXTFactory::ResourcesLoad("loc/loc_fr", none, TXTFactory::TXTloc{}), qv::Error);
    EXPECT_EQ(none.completions, 0);
}

// What the table check flags as not UTF-8 (the game itself takes the bytes as they are).
TEST(TextTableFormat, FindsTheFirstInvalidUtf8Byte) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0},
        {"plain ascii, longer than eight bytes", 36},
        {"\xE6\xAD\xBB\xE4\xBA\xA1 \xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD", 18},
        {"ab\xFF", 2},                // never a UTF-8 byte
        {"ab\xC0\xAF", 2},            // overlong '/'
        {"abcdefgh\xE0\x80\xAF", 8},  // overlong, 3 bytes
        {"\xED\xA0\x80", 0},          // a surrogate
        {"\xF4\x90\x80\x80", 0},      // above U+10FFFF
        {"x\xE6\xAD", 1},             // cut at the end
        {"x\xE6"
         "a\xBB",
         1},          // cut in the middle
        {"\x80", 0},  // a lone continuation byte
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(GTXTCodec::ValidUtf8Prefix(ToBytes(text)), valid) << text;
    }
}

namespace {

// What the streaming gzip reader alone makes of a masked table file: its bytes, or its words.
std::string StreamingRead(const Bytes& file) {
    Bytes member(file.begin() + 2, file.end());
    GTXTCodec::ApplyMask(member, file[0], file[1]);
    try {
        const Bytes out = g::utils::GCompressUtil::DecompressBytes(member);
        return "bytes:" + std::string(out.begin(), out.end());
    } catch (const std::runtime_error& e) {
        return std::string("error:Text table t: read error: ") + e.what();
    }
}

std::string CodecRead(const Bytes& file) {
    try {
        const Bytes out = GTXTCodec::Unpack(file, "t");
        return "bytes:" + std::string(out.begin(), out.end());
    } catch (const qv::Error& e) {
        return std::string("error:") + e.what();
    }
}

}  // namespace

// The whole-buffer reader and the streaming one agree on every file: the same bytes for a good
// table (also a series of members, whose last size claim is too short for the whole), and the
// same words for a damaged one, cut or with a bit flipped anywhere.
TEST(TextTableFormat, TheFastReaderGivesTheStreamingReadersBytesAndErrors) {
    const std::string big(70000, 'x');
    Bytes series = g::utils::GCompressUtil::Compress(ToBytes("id\ttext\n" + big + "\t" + big + "\n"));
    const Bytes tail = g::utils::GCompressUtil::Compress(ToBytes("b\tB\n"));
    series.insert(series.end(), tail.begin(), tail.end());
    const Bytes good = Table("id\ttext\nstart\tStart\ndead_times\tDeaths: {0}\n", 0x80, 0x7F);
    std::vector<Bytes> files = {good, HandMadeTable(series, 3, 0x91)};
    for (std::size_t cut = 2; cut < good.size(); ++cut) files.emplace_back(good.begin(), good.begin() + cut);
    for (std::size_t bit = 16; bit < good.size() * 8; bit += 3) {
        Bytes flipped = good;
        flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        files.push_back(flipped);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].size() < 6) continue;  // too short for either reader to start
        EXPECT_EQ(CodecRead(files[i]), StreamingRead(files[i])) << "file " << i;
    }
    EXPECT_EQ(CodecRead(files[1]).size(), 6 + 8 + 2 * big.size() + 2 + 4);
}
