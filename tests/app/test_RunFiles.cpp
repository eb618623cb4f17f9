// What a run leaves outside the game: `--paths`, the log files in the state folder and their
// rotation, and a run ended by SIGTERM or SIGINT, which still closes the store and prints its
// summary.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "engine/Prefs.h"
#include "platform/DataFolderLock.h"
#include "tests/app/ProgramHarness.h"
#include "tests/support/Process.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

class RunFiles : public ProgramHarness {
  protected:
    void SetUp() override {
        ProgramHarness::SetUp();
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            if (const char* v = std::getenv(name)) saved_[name] = v;
            ::unsetenv(name);
        }
        ::setenv("HOME", (dir_ / "home").c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            const auto it = saved_.find(name);
            it == saved_.end() ? ::unsetenv(name) : ::setenv(name, it->second.c_str(), 1);
        }
        ProgramHarness::TearDown();
    }
    static std::set<std::string> Names(const fs::path& folder) {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
        return names;
    }

    std::map<std::string, std::string> saved_;
};

TEST_F(RunFiles, PathsPrintsTheDataLogAndScreenshotFolders) {
    ::setenv("XDG_DATA_HOME", (dir_ / "xdata").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (dir_ / "xstate").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "xconfig").c_str(), 1);
    // No user-dirs.dirs yet: no pictures folder, the screenshots go to the data folder.
    EXPECT_EQ(Run({"--paths"}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "data: " + (dir_ / "xdata/quorvel").string() +
                              "\nlog: " + (dir_ / "xstate/quorvel").string() +
                              "\nscreenshots: " + (dir_ / "xdata/quorvel").string() + "\n");
    fs::create_directories(dir_ / "xconfig");
    Write("xconfig/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    EXPECT_EQ(Run({"--paths", "--data-dir", DataDir()}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "data: " + DataDir() + "\nlog: " + DataDir() +
                              "\nscreenshots: " + (dir_ / "home/Pictures/Quorvel").string() + "\n");
    EXPECT_EQ(err_.str(), "");
    EXPECT_FALSE(fs::exists(dir_ / "xdata")) << "--paths made a folder";

    // A relative HOME is no home; the XDG variables that are absolute still count.
    ::setenv("HOME", "relative/home", 1);
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Run({"--paths"}), 0);
    EXPECT_EQ(out_.str(), "data: " + (dir_ / "xdata/quorvel").string() +
                              "\nlog: " + (dir_ / "xstate/quorvel").string() +
                              "\nscreenshots: " + (dir_ / "xdata/quorvel").string() + "\n");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Run({"--paths"}), 0);
    const std::string none = "none (HOME is not set or not an absolute path)";
    EXPECT_EQ(out_.str(), "data: " + none + "\nlog: " + none + "\nscreenshots: " + none + "\n");
    // and a run there keeps its store in memory and writes no log anywhere
    EXPECT_EQ(Run({"--headless", "--frames", "2", "--scene", "example"}), 0) << err_.str();
    EXPECT_FALSE(fs::exists("relative")) << "a file was made below the relative HOME";
}

// Each run starts quorvel.log afresh; the four runs before it are kept as quorvel.log.1 to .4,
// with every line the run logged and its error line, after a line naming the version.
TEST_F(RunFiles, TheLogFolderKeepsTheLastFiveRunsNewestFirst) {
    const fs::path logs = dir_ / "home/.local/state/quorvel";
    for (int run = 0; run < 7; ++run) {
        // An error line names the run: "missing0" .. "missing6".
        EXPECT_EQ(Run({"--headless", "--scene", "missing" + std::to_string(run)}), 1);
        EXPECT_NE(err_.str().find("missing" + std::to_string(run)), std::string::npos) << err_.str();
    }
    EXPECT_EQ(Names(logs), (std::set<std::string>{"quorvel.log", "quorvel.log.1", "quorvel.log.2",
                                                  "quorvel.log.3", "quorvel.log.4"}));
    for (int older = 0; older <= 4; ++older) {
        const std::string text =
            Read(logs / (older == 0 ? std::string("quorvel.log") : "quorvel.log." + std::to_string(older)));
        SCOPED_TRACE(text);
        EXPECT_EQ(text.rfind("quorvel ", 0), 0u);
        EXPECT_NE(text.find(", started "), std::string::npos);
        EXPECT_NE(text.find("\nquorvel: "), std::string::npos) << "the error line";
        EXPECT_NE(text.find("missing" + std::to_string(6 - older)), std::string::npos);
    }
    EXPECT_EQ(fs::status(logs).permissions() & fs::perms::all, fs::perms::owner_all);

    // A log line (not only errors) reaches the file, as it reaches standard error.
    ASSERT_EQ(Run({"--headless", "--frames", "5"}), 0) << err_.str();
    EXPECT_NE(Read(logs / "quorvel.log").find("start...!!!!!!!!!!"), std::string::npos);

    // A second copy is refused before it touches the running copy's logs.
    const std::string current = Read(logs / "quorvel.log");
    {
        DataFolderLock running(dir_ / "home/.local/share/quorvel");
        EXPECT_EQ(Run({"--headless", "--frames", "5"}), 1);
    }
    EXPECT_EQ(Read(logs / "quorvel.log"), current);

    // A run on a data folder of its own keeps its log there and leaves the state folder alone.
    ASSERT_EQ(Run({"--headless", "--frames", "5", "--data-dir", DataDir()}), 0) << err_.str();
    EXPECT_TRUE(fs::exists(fs::path(DataDir()) / "quorvel.log"));
    EXPECT_EQ(Read(logs / "quorvel.log"), current);
}

TEST_F(RunFiles, SigtermAndSigintEndTheRunThroughItsShutdown) {
    const std::string script = std::string(QUORVEL_SOURCE_DIR) + "/assets/input/whole-game.txt";
    for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(name);
        fs::remove_all(DataDir());
        // Days of simulated play: far longer than the wait before the signal.
        Process game = Process::Start({QUORVEL_BINARY, "--headless", "--input", script, "--seconds",
                                       "1000000", "--print-prefs", "--data-dir", DataDir()});
        // The log file is begun once the signals are caught; the loop runs soon after.
        for (int i = 0; i < 5000 && !fs::exists(fs::path(DataDir()) / "quorvel.log"); ++i) ::usleep(2000);
        ::usleep(300 * 1000);
        game.Kill(signal);
        const ProcessResult run = game.Wait();
        ASSERT_EQ(run.signal, 0) << "ended by the signal itself: " << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(std::string("Stopped by ") + name + ": the run ends here"), std::string::npos)
            << run.err;
        // The summary is the last line, after the store's values that --print-prefs printed.
        const size_t summary = run.out.rfind("\nscene ");
        ASSERT_NE(summary, std::string::npos) << run.out;
        EXPECT_NE(run.out.find(" frames, ", summary), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(" 1000000.000 simulated seconds"), std::string::npos) << "ran to its end";
        // The store is closed and whole: no write-ahead log, and every value printed is in the file.
        const fs::path store = fs::path(DataDir()) / "prefs.db";
        EXPECT_FALSE(fs::exists(store.string() + "-wal"));
        Prefs::OpenFile(store);
        std::string stored;
        for (const Prefs::Entry& e : Prefs::Get().All()) stored += Prefs::FormatEntry(e) + "\n";
        Prefs::Close();
        EXPECT_FALSE(stored.empty());
        EXPECT_EQ(run.out.substr(0, summary + 1), stored);
        EXPECT_NE(Read(fs::path(DataDir()) / "quorvel.log").find(std::string("Stopped by ") + name),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace qv::test
