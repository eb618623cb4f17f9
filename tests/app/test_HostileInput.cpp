// The program fed what a careless or hostile user gives it: bad numbers on the command line, broken
// input scripts, huge files, a second copy on the same data folder. Each ends in one printable
// line and the right exit code, within bounded memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Program.h"
#include "platform/DataFolderLock.h"
#include "tests/app/ProgramHarness.h"
#include "tests/support/Process.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

class HostileInput : public ProgramHarness {
  protected:
    // The error output is one printable line starting with "quorvel: ".
    void ExpectOneLine(const std::string& e) {
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
        EXPECT_EQ(e.rfind("quorvel: ", 0), 0u) << e;
        for (unsigned char c : e.substr(0, e.size() - 1)) EXPECT_GE(c, 0x20) << "raw control byte in " << e;
    }
};

TEST_F(HostileInput, BadNumbersOnTheCommandLineExitWithTwoAndOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--fps", "nan"},
        {"--headless", "--fps", "-nan"},
        {"--headless", "--fps", "inf"},
        {"--headless", "--fps", "1e-300"},
        {"--headless", "--seconds", "1e-300"},
        {"--headless", "--seconds", "1e-12"},
        {"--headless", "--seconds", "nan"},
        {"--headless", "--fps", "60\x1b[2J"},
        {"--scene\x1b[31m"},
        {"--headless", "--frames", "1\xff"},
        {"--headless", "--seed", "99999999999999999999999"},
        {"--headless", "--seed", "-5"},
        {"--headless", "--seed", "1e3"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        EXPECT_EQ(Run(args), 2) << err_.str();
        ExpectOneLine(err_.str());
        EXPECT_TRUE(out_.str().empty()) << out_.str();
    }
    EXPECT_NE((Run({"--headless", "--seconds", "1e-300"}), err_.str()).find("shorter than one frame"),
              std::string::npos);
}

TEST_F(HostileInput, BadInputScriptsExitWithOneAndNameTheFileAndLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
        // Zero leaves the script as written; any other value is the size the file is stretched to.
        std::uintmax_t sparseBytes = 0;
    };
    const std::vector<Case> cases = {
        {"a frame number past any run", "frame 99999999999999999999999 down\n",
         "input.txt:1: expected a frame number from 1 to 1000000000000, got \"99999999999999999999999\""},
        {"a frame number past the longest run", "\nframe 1000000000001 up\n",
         "input.txt:2: expected a frame number"},
        {"an escape sequence", "frame 1 \x1b[2Jboom\n", "input.txt:1: unknown event \"\\x1b[2Jboom\""},
        {"invalid UTF-8", "fr\xff\xfe 1 up\n",
         "input.txt:1: a line starts with \"frame\" or \"time\", not \"fr\\xff\\xfe\""},
        {"a huge sparse file", "", "input.txt: too large for an input script (1 GiB; at most 16 MiB)",
         std::uintmax_t{1} << 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path script = dir_ / "input.txt";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the file is resized or read.
        std::ofstream(script, std::ios::binary) << c.text;
        if (c.sparseBytes) fs::resize_file(script, c.sparseBytes);
        EXPECT_EQ(Run({"--headless", "--frames", "5", "--input", script.string(), "--data-dir", DataDir()}),
                  1);
        ExpectOneLine(err_.str());
        EXPECT_NE(err_.str().find(c.expected), std::string::npos) << err_.str();
    }
    // Something that is not a file at all is read no further than its type.
    EXPECT_EQ(Run({"--headless", "--frames", "5", "--input", "/dev/zero", "--data-dir", DataDir()}), 1);
    // /dev/zero never reports an end, so a reader that tried to take in the whole content first
    // would not finish.
    EXPECT_NE(err_.str().find("/dev/zero: cannot be read (not a regular file)"), std::string::npos)
        << err_.str();
}

/// Runs the built program; its exit code, output (its errors joined in) and peak memory.
ProcessResult Spawn(std::vector<std::string> args) {
    args.insert(args.begin(), QUORVEL_BINARY);
    return RunProcess(args, ProcessOptions().JoinErrToOut());
}

TEST_F(HostileInput, HugeFilesAreRefusedBeforeTheyAreRead) {
    // Sparse gigabyte files: before the limits the game peaked at two to four times their size.
    fs::create_directories(dir_ / "assets" / "scenes");
    std::ofstream(dir_ / "assets" / "build.json") << R"({"scenes": ["huge"]})";
    std::ofstream(dir_ / "assets" / "scenes" / "huge.json") << "{}";
    fs::resize_file(dir_ / "assets" / "scenes" / "huge.json", std::uintmax_t{1} << 30);
    std::ofstream(dir_ / "input.txt") << "frame 1 down\n";
    fs::resize_file(dir_ / "input.txt", std::uintmax_t{1} << 30);
    const std::vector<std::vector<std::string>> runs = {
        {"--headless", "--frames", "1", "--assets", (dir_ / "assets").string(), "--data-dir", DataDir()},
        {"--headless", "--frames", "1", "--input", (dir_ / "input.txt").string(), "--data-dir", DataDir()},
        {"check", (dir_ / "assets").string()},
    };
    // Against the program's own peak in a plain run of the same length, so a sanitizer build
    // (several times the memory of any run) measures the same thing.
    const ProcessResult plain =
        Spawn({"--headless", "--frames", "1", "--data-dir", (dir_ / "plain").string()});
    ASSERT_EQ(plain.exitCode, 0) << plain.out;
    for (const auto& args : runs) {
        SCOPED_TRACE(args.back());
        const ProcessResult o = Spawn(args);
        EXPECT_EQ(o.exitCode, 1) << o.out;
        EXPECT_NE(o.out.find("too large for"), std::string::npos) << o.out;
        EXPECT_LT(o.peakKiB, plain.peakKiB + 100 * 1024)
            << "peak memory in KiB (a plain run: " << plain.peakKiB << ")";
    }
}

TEST_F(HostileInput, ASecondCopyOnTheSameDataFolderIsRefused) {
    const std::vector<std::string> args{"--headless", "--frames", "1", "--data-dir", DataDir()};
    {
        DataFolderLock running(DataDir());  // the first copy
        const ProcessResult second = Spawn(args);
        EXPECT_EQ(second.exitCode, 1) << second.out;
        EXPECT_EQ(second.out,
                  "quorvel: the game is already running with the data folder " + DataDir() + "\n");
        EXPECT_EQ(Run(args), 1);  // in this process too: the lock is per open file
        EXPECT_FALSE(fs::exists(fs::path(DataDir()) / "prefs.db")) << "the second copy touched the store";
    }
    const ProcessResult alone = Spawn(args);
    EXPECT_EQ(alone.exitCode, 0) << alone.out;
    EXPECT_EQ(Run(args), 0) << err_.str();
    EXPECT_EQ(Run(args), 0) << "the lock goes with the run" << err_.str();
}

}  // namespace
}  // namespace qv::test
