// The program fed what a careless or hostile user gives it: bad numbers on the command line, broken
// input scripts, huge files, a second copy on the same data folder. Each ends in one printable
// line and the right exit code, within bounded memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Program.h"
#include "platform/DataFolderLock.h"
#include "tests/app/ProgramHarness.h"

extern char** environ;

namespace qv::test {
namespace {
namespace fs = std::filesystem;

class HostileInput : public ProgramHarness {
  protected:
    HostileInput() : ProgramHarness("quorvel-hostile") {}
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
        std::ofstream(script, std::ios::binary) << c.text;
        if (c.sparseBytes) fs::resize_file(script, c.sparseBytes);
        EXPECT_EQ(Run({"--headless", "--frames", "5", "--input", script.string(), "--data-dir", DataDir()}),
                  1);
        ExpectOneLine(err_.str());
        EXPECT_NE(err_.str().find(c.expected), std::string::npos) << err_.str();
    }
    // Something that is not a file at all is read no further than its type.
    EXPECT_EQ(Run({"--headless", "--frames", "5", "--input", "/dev/zero", "--data-dir", DataDir()}), 1);
    EXPECT_NE(err_.str().find("/dev/zero: cannot be read (not a regular file)"), std::string::npos)
        << err_.str();
}

/// Runs the built program; its exit code, output and peak memory.
struct Outcome {
    int code = -1;
    std::string output;
    long maxRssKiB = 0;
};
Outcome Spawn(const std::vector<std::string>& args, const fs::path& outputFile) {
    std::vector<std::string> all{QUORVEL_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    Outcome o;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return o;
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.maxRssKiB = usage.ru_maxrss;
    std::ifstream in(outputFile);
    o.output.assign(std::istreambuf_iterator<char>(in), {});
    return o;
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
    for (const auto& args : runs) {
        SCOPED_TRACE(args.back());
        const Outcome o = Spawn(args, dir_ / "output.txt");
        EXPECT_EQ(o.code, 1) << o.output;
        EXPECT_NE(o.output.find("too large for"), std::string::npos) << o.output;
        EXPECT_LT(o.maxRssKiB, 200 * 1024) << "peak memory in KiB";
    }
}

TEST_F(HostileInput, ASecondCopyOnTheSameDataFolderIsRefused) {
    const std::vector<std::string> args{"--headless", "--frames", "1", "--data-dir", DataDir()};
    {
        DataFolderLock running(DataDir());  // the first copy
        const Outcome second = Spawn(args, dir_ / "output.txt");
        EXPECT_EQ(second.code, 1) << second.output;
        EXPECT_EQ(second.output,
                  "quorvel: the game is already running with the data folder " + DataDir() + "\n");
        EXPECT_EQ(Run(args), 1);  // in this process too: the lock is per open file
        EXPECT_FALSE(fs::exists(fs::path(DataDir()) / "prefs.db")) << "the second copy touched the store";
    }
    const Outcome alone = Spawn(args, dir_ / "output.txt");
    EXPECT_EQ(alone.code, 0) << alone.output;
    EXPECT_EQ(Run(args), 0) << err_.str();
    EXPECT_EQ(Run(args), 0) << "the lock goes with the run" << err_.str();
}

}  // namespace
}  // namespace qv::test
