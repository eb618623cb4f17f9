// The data folder as the game finds it: a small disk held through a whole run, links and FIFOs
// planted under the names of the game's files, a capture onto a full disk. The game runs as a
// separate process under `timeout`, so a hang fails the case instead of holding it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Prefs.h"
#include "tests/app/ProgramHarness.h"
#include "tests/support/Process.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

constexpr int kNoMount = 77;

class DataFolderFiles : public ProgramHarness {
  protected:
    /// Runs `script` with sh, its output and error kept; the exit code.
    static int Shell(const std::string& script, std::string& said) {
        ProcessResult run = RunProcess({"/bin/sh", "-c", script}, ProcessOptions().JoinErrToOut());
        said = std::move(run.out);
        return run.exitCode;
    }
    static std::string Game() { return std::string("timeout 120 ") + QUORVEL_BINARY; }
};

// The preference lines of --print-prefs output ("KEY KIND VALUE").
std::string PrefLines(const std::string& output) {
    std::istringstream in(output);
    std::string line, lines;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, kind;
        if (words >> key >> kind && (kind == "int" || kind == "float" || kind == "text"))
            lines += line + "\n";
    }
    return lines;
}

// A 3 MiB data folder through six hours of a knight held running into level 6's traps (thousands
// of deaths, each a save): what the run printed is what its store keeps.
TEST_F(DataFolderFiles, ASmallDiskKeepsWhatTheRunPrinted) {
#ifdef __SANITIZE_ADDRESS__
    // Six hours of play take seconds in the normal build and minutes under the sanitizers, where
    // the store's code paths it runs are already covered by the shorter cases.
    GTEST_SKIP() << "the six-hour run is for the normal build";
#endif
    const std::string data = DataDir(), printed = (dir_ / "printed.txt").string(),
                      copy = (dir_ / "copy").string();
    fs::create_directories(data);
    fs::create_directories(copy);
    std::string said;
    const int code = Shell("unshare -m sh -c \"mount -t tmpfs -o size=3m tmpfs " + data + " || exit " +
                               std::to_string(kNoMount) + "; " + Game() + " --headless --scene 6 --hold" +
                               " --seconds 21600 --print-prefs --data-dir " + data + " >" + printed +
                               " && cp " + data + "/prefs.db* " + copy + "\"",
                           said);
    if (code == kNoMount) GTEST_SKIP() << "cannot mount a tmpfs here: " << said;
    ASSERT_EQ(code, 0) << said;
    Prefs::OpenFile(fs::path(copy) / "prefs.db");
    std::string stored;
    for (const Prefs::Entry& e : Prefs::Get().All()) stored += Prefs::FormatEntry(e) + "\n";
    EXPECT_GT(Prefs::Get().GetInt("deaths"), 3000);
    Prefs::OpenMemory();
    EXPECT_EQ(stored, PrefLines(Read(printed)));
    EXPECT_EQ(said.find("could not save"), std::string::npos) << said;
}

// Under each name the game opens in its data folder, a link to a file outside and a FIFO: the game
// starts and runs, and the file outside is as it was.
TEST_F(DataFolderFiles, PlantedLinksAndFifosAreRefusedAndNothingOutsideChanges) {
    const fs::path outside = dir_ / "outside.txt";
    const std::string kept = "the player's own file\n";
    for (const char* name :
         {"analytics.jsonl", "analytics-device-id", "quorvel.lock", "prefs.db", "prefs.db-wal"}) {
        for (const bool fifo : {false, true}) {
            SCOPED_TRACE(std::string(name) + (fifo ? " as a FIFO" : " as a link"));
            fs::remove_all(DataDir());
            fs::create_directories(DataDir());
            Write("outside.txt", kept);
            const fs::path planted = fs::path(DataDir()) / name;
            if (fifo)
                ASSERT_EQ(::mkfifo(planted.c_str(), 0644), 0);
            else
                fs::create_symlink(outside, planted);
            std::string said;
            EXPECT_EQ(Shell(Game() + " --headless --frames 30 --data-dir " + DataDir(), said), 0) << said;
            EXPECT_EQ(Read(outside), kept);
            EXPECT_TRUE(fifo ? fs::is_fifo(fs::symlink_status(planted))
                             : fs::is_symlink(fs::symlink_status(planted)));
        }
    }
}

}  // namespace
}  // namespace qv::test
