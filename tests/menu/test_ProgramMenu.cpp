// The opening scene in the program: launches counted over separate runs with one data folder,
// and the main menu's quit ending the run after its frame with the store closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Program.h"
#include "engine/Prefs.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

class ProgramMenu : public ::testing::Test {
  protected:
    // Each in-process run is a new process's first launch.
    void SetUp() override { ResetProcessStateUpTo<Classes::Gameplay>(); }
    /// Runs the game's program as its own process (fresh statics, as a new launch has); returns
    /// its exit code and leaves its standard output in `out_`.
    int Launch(std::vector<std::string> args) {
        args.insert(args.begin(), QUORVEL_BINARY);
        ProcessResult run = RunProcess(args);
        out_ = std::move(run.out);
        return run.exitCode;
    }
    /// The value printed for `key` by --print-prefs, or "" when absent.
    std::string Printed(const std::string& key) const {
        std::istringstream lines(out_);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(key + " ", 0) == 0) return line.substr(line.rfind(' ') + 1);
        }
        return "";
    }

    TempFolder folder_;
    fs::path dir_ = folder_.Path();
    std::string out_;
};

TEST_F(ProgramMenu, EachLaunchOfTheOpeningSceneCountsOnceWithOneDataFolder) {
    const std::string data = (dir_ / "data").string();
    const char* expected[][3] = {{"2", "2", "1"}, {"3", "2", "2"}, {"4", "2", "3"}};
    for (const auto& launch : expected) {
        ASSERT_EQ(Launch({"--headless", "--frames", "3", "--print-prefs", "--data-dir", data}), 0) << out_;
        EXPECT_EQ(Printed("SystemCounter"), launch[0]) << out_;
        EXPECT_EQ(Printed("RateCounter"), launch[1]) << out_;
        EXPECT_EQ(Printed("counter"), launch[2]) << out_;
        EXPECT_EQ(Printed("PlayerName"), "Player") << out_;
    }
}

TEST_F(ProgramMenu, QuitConfirmedEndsTheRunAfterItsFrameAndClosesTheStore) {
    // The quit button at the bottom right, then the confirmation's "yes" once it has slid in.
    std::ofstream(dir_ / "quit.txt") << "frame 10 down 1090 80\nframe 11 up 1090 80\n"
                                        "frame 60 down 480 260\nframe 61 up 480 260\n";
    const std::string data = (dir_ / "data").string();
    std::ostringstream out, err;
    const std::string input = (dir_ / "quit.txt").string();
    const char* argv[] = {"quorvel", "--headless",  "--frames",   "600",
                          "--input", input.c_str(), "--data-dir", data.c_str()};
    ASSERT_EQ(RunProgram(8, argv, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("scene opening (index 0): 61 frames, "), std::string::npos) << out.str();
    EXPECT_TRUE(fs::exists(dir_ / "data" / "prefs.db"));
    EXPECT_FALSE(fs::exists(dir_ / "data" / "prefs.db-wal")) << "the store was closed";
    Prefs::OpenFile(dir_ / "data" / "prefs.db");
    EXPECT_EQ(Prefs::Get().GetInt("SystemCounter"), 2);
    Prefs::OpenMemory();
}

TEST_F(ProgramMenu, TheQuitScreensNoButtonKeepsTheRunGoing) {
    std::ofstream(dir_ / "no.txt") << "frame 10 down 1090 80\nframe 11 up 1090 80\n"
                                      "frame 60 down 800 260\nframe 61 up 800 260\n";
    const std::string data = (dir_ / "data").string();
    std::ostringstream out, err;
    const std::string input = (dir_ / "no.txt").string();
    const char* argv[] = {"quorvel", "--headless",  "--frames",   "120",
                          "--input", input.c_str(), "--data-dir", data.c_str()};
    ASSERT_EQ(RunProgram(8, argv, out, err), 0) << err.str();
    EXPECT_NE(out.str().find(": 120 frames, "), std::string::npos) << out.str();
}

}  // namespace
}  // namespace qv::test
