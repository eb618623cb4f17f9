// Text tables as a hostile file makes them: a gzip bomb, a huge source, a source that is a folder,
// control bytes in an id. The game and the tool each stop with one line, in bounded memory.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>

#include "engine/Error.h"
#include "engine/Log.h"
#include "localisation/GTXTStorageLoc.h"
#include "localisation/TXTFactory.h"
#include "tests/localisation/LocTestUtil.h"
#include "tests/support/Process.h"
#include "utils/GCompressUtil.h"

using namespace loctest;

namespace {

// A table file whose gzip data is one small member of a mebibyte of zeros, repeated: a few
// kilobytes that inflate to `mebibytes` MiB.
Bytes GzipBomb(int mebibytes) {
    const Bytes member = g::utils::GCompressUtil::Compress(Bytes(std::size_t{1} << 20, 0));
    Bytes series;
    for (int i = 0; i < mebibytes; ++i) series.insert(series.end(), member.begin(), member.end());
    g::txt::GTXTCodec::ApplyMask(series, 0x5A, 0xA7);
    series.insert(series.begin(), {0x5A, 0xA7});  // the mask bytes lead the file
    return series;
}

long MaxRssKiB() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// Runs the table tool; its exit code, output (its errors joined in) and peak memory.
qv::test::ProcessResult RunTool(std::vector<std::string> args) {
    args.insert(args.begin(), QUORVEL_TXT_TOOL);
    return qv::test::RunProcess(args, qv::test::ProcessOptions().JoinErrToOut());
}

}  // namespace

TEST(HostileTables, TheGameStopsInflatingABombAtTheLimit) {
    const Bytes bomb = GzipBomb(64);
    ASSERT_LT(bomb.size(), 200u * 1024);
    const long before = MaxRssKiB();
    GTXTStorageLoc store;
    try {
        g::txt::TXTFactory::ReadBytes(bomb, "loc/loc_en", store, g::txt::TXTFactory::TXTloc{});
        ADD_FAILURE() << "the bomb was read";
    } catch (const qv::Error& e) {
        EXPECT_NE(
            std::string(e.what()).find("Text table loc/loc_en: read error: gzip: decompressed data exceeds "
                                       "the limit of 16777216 bytes"),
            std::string::npos)
            << e.what();
    }
    qv::LogCapture quiet;
    EXPECT_EQ(store.Get("anything", {}), "anything");  // nothing reached the store
    // 64 MiB of text would have been held whole; the limit keeps it to about 16.
    EXPECT_LT(MaxRssKiB() - before, 40 * 1024) << "KiB more at peak";
}

TEST(HostileTables, TheToolReportsEachShapeInOneLine) {
    TempDir dir;
    dir.Write("bomb.xtxt", GzipBomb(64));
    dir.Write("huge.tsv", ToBytes("id\ttext\n"));
    std::filesystem::resize_file(dir.Path() / "huge.tsv", std::uintmax_t{1} << 30);
    dir.Write("folder/loc_zh.tsv", ToBytes("id\ttext\ngreet\tHi\n"));
    std::filesystem::create_directories(dir.Path() / "folder" / "loc_en.tsv");
    dir.Write("escape/loc_en.tsv", ToBytes("id\ttext\nbad\x1b[2Jid\tHi\nbad\x1b[2Jid\tHo\n"));
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* expected;
    };
    const std::string d = dir.Path().string();
    const Case cases[] = {
        {{"unpack", d + "/bomb.xtxt"},
         1,
         "read error: gzip: decompressed data exceeds the limit of 16777216 bytes"},
        {{"pack", d + "/huge.tsv", d + "/huge.xtxt"},
         1,
         "too large for a text table (1 GiB; at most 16 MiB)"},
        {{"check", d + "/folder"}, 1, "loc_en.tsv: cannot be read ("},
        {{"check", d + "/escape"}, 1, "duplicate id \"bad\\x1b[2Jid\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const qv::test::ProcessResult o = RunTool(c.args);
        EXPECT_EQ(o.exitCode, c.code) << o.out;
        EXPECT_NE(o.out.find(c.expected), std::string::npos) << o.out;
        const bool printable = std::all_of(o.out.begin(), o.out.end(),
                                           [](unsigned char ch) { return ch == '\n' || ch >= 0x20; });
        EXPECT_TRUE(printable) << "raw control byte in " << o.out;
        EXPECT_EQ(o.out.find("OK:"), std::string::npos) << o.out;
        EXPECT_LT(o.peakKiB, 100 * 1024) << "peak memory in KiB";
    }
}
