// The quorvel-txt table tool, run as the build runs it: packing read back by the game, unpacking
// byte for byte, the consistency check and its exit codes.
#include <gtest/gtest.h>
#include <algorithm>

#include "engine/Error.h"
#include "localisation/GTXTStorageLoc.h"
#include "localisation/TXTFactory.h"
#include "tests/localisation/LocTestUtil.h"
#include "tests/support/Process.h"

using namespace loctest;

namespace {

using ToolRun = qv::test::ProcessResult;  // `out` is the standard output only

// The arguments are taken by value, so putting the program's path in front leaves the caller's
// list alone. Errors are not joined into the output, which lets a case compare `out` exactly.
ToolRun Tool(std::vector<std::string> args) {
    args.insert(args.begin(), QUORVEL_TXT_TOOL);
    return qv::test::RunProcess(args);
}

// Labels a failing case with its command line; an empty argument list gives an empty label.
std::string Joined(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& a : args) line += (line.empty() ? "" : " ") + a;
    return line;
}

const std::filesystem::path kFixtures = std::filesystem::path(QUORVEL_TEST_FIXTURES) / "localisation";

}  // namespace

TEST(TableTool, PackedTablesReadBackInTheGameAndUnpackByteForByte) {
    TempDir dir;
    // The source mixes CR LF and LF endings, a backslash and n as two characters, UTF-8 text and
    // an empty last row, so a tool that normalised any of them would fail the comparison.
    const std::string source = "id\ttext\r\ngreet\tHello, {0}!\\nBye\r\nzh\t\xE4\xBD\xA0\xE5\xA5\xBD\n\n";
    const auto in = dir.Write("loc_en.tsv", ToBytes(source));
    const auto out = dir.Path() / "out" / "loc_en.xtxt";
    // One mask byte is given in hex and one in decimal: 127 is the 0x7F expected in the second
    // byte of the file. The test does not create the "out" folder, so pack has to.
    ASSERT_EQ(Tool({"pack", in, out, "--mask", "0x80", "127"}).exitCode, 0);
    const Bytes packed = ReadAll(out);
    // Stops the case before the two mask bytes are indexed in a file that is too short.
    ASSERT_GE(packed.size(), 20u);
    EXPECT_EQ(packed[0], 0x80);
    EXPECT_EQ(packed[1], 0x7F);
    EXPECT_EQ(g::txt::GTXTCodec::Unpack(packed, "t"), ToBytes(source));

    // Without a target path, unpack writes the table to standard output.
    const ToolRun unpacked = Tool({"unpack", out});
    EXPECT_EQ(unpacked.exitCode, 0);
    EXPECT_EQ(unpacked.out, source);

    // The game's reader: CRs kept, the empty second-last line a format error for a loc table.
    const auto trimmed = dir.Write("loc_zh.tsv", ToBytes("id\ttext\r\ngreet\t{0}\xE4\xBD\xA0\xE5\xA5\xBD\n"));
    ASSERT_EQ(Tool({"pack", trimmed, dir / "loc_zh.xtxt"}).exitCode, 0);
    GTXTStorageLoc store;
    g::txt::TXTFactory::Load(dir.Path() / "loc_zh.xtxt", store, g::txt::TXTFactory::TXTloc{});
    EXPECT_EQ(store.Get("greet", FormatArgs{int64_t{3}}), "3\xE4\xBD\xA0\xE5\xA5\xBD");
    GTXTStorageLoc failing;
    EXPECT_THROW(g::txt::TXTFactory::Load(out, failing, g::txt::TXTFactory::TXTloc{}), qv::Error);
}

TEST(TableTool, CheckPassesConsistentTables) {
    const ToolRun run = Tool({"check", kFixtures / "check_ok"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "OK: 2 table(s), 2 id(s)\n");
    // The project's own tables go through the same check, so an inconsistency in assets/loc fails
    // this case.
    EXPECT_EQ(Tool({"check", std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets" / "loc"}).exitCode, 0);
}

TEST(TableTool, CheckReportsEachProblemOnOneLine) {
    const ToolRun run = Tool({"check", kFixtures / "check_bad"});
    EXPECT_EQ(run.exitCode, 1);
    // Entries without a closing newline match only the start of a line, leaving the rest of the
    // message open. The id "dup" counts twice: once as a duplicate in loc_en and once as missing
    // from loc_zh.
    const std::vector<std::string> expected = {
        "loc_en.tsv:5: duplicate id \"dup\" (first on line 4)\n",
        "loc_en.tsv:6: row has 1 field(s), needs an id and a text\n",
        "loc_en.tsv:7: id \"c\": format error",
        "loc_zh.tsv:3: line ends with CR",
        "loc_zh.tsv:2: id \"a\" uses {1} but loc_en.tsv:2 uses {0}\n",
        "loc_zh.tsv: missing id \"b\" (present in loc_en.tsv)\n",
        "loc_zh.tsv: missing id \"dup\" (present in loc_en.tsv)\n",
        "loc_zh.tsv: missing id \"c\" (present in loc_en.tsv)\n",
        "loc_en.tsv: missing id \"extra\" (present in loc_zh.tsv)\n",
        "9 problem(s) found\n",
    };
    for (const std::string& line : expected)
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;
    // Nine problems and the total make ten lines. The searches above cannot notice an extra line;
    // this count does.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 10);
}

TEST(TableTool, ExitCodesSeparateUsageErrorsFromFileErrors) {
    TempDir dir;
    const std::string in = dir.Write("a.tsv", ToBytes("id\ttext\n"));
    const std::string b = dir / "b.xtxt";
    // Code 2 means the command line itself is wrong, code 1 that a file or folder could not be
    // used. The source a.tsv exists, so the --mask cases fail for the mask alone: one byte instead
    // of two, 256 above a byte's range, -1 below it.
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"--help"}, 0},
        {{"pack", "--help"}, 0},
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"pack", in}, 2},
        {{"pack", in, b, "--mask", "1"}, 2},
        {{"pack", in, b, "--mask", "1", "256"}, 2},
        {{"pack", in, b, "--mask", "-1", "2"}, 2},
        {{"pack", dir / "missing.tsv", b}, 1},
        {{"unpack", in}, 1},  // a TSV is not a packed table
        {{"unpack", dir / "missing.xtxt"}, 1},
        {{"check", dir / "nowhere"}, 1},
        {{"check", dir.String()}, 1},  // no loc_*.tsv
    };
    for (const auto& [args, code] : cases) EXPECT_EQ(Tool(args).exitCode, code) << Joined(args);
}
