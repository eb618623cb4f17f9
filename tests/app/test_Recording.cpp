// Recorded runs headless: a recording carries the store, seed and length of its run, and its
// header is checked before anything runs. (A window session and its replay: desktop_window_tests.)
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/Program.h"
#include "engine/Prefs.h"
#include "platform/SystemLanguage.h"
#include "tests/app/ProgramHarness.h"
#include "tests/support/Process.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

class Recording : public ProgramHarness {
  protected:
    void TearDown() override {
        Service<SystemLanguage>::Reset();
        ProgramHarness::TearDown();
    }
};

// A headless recording round-trips the store it began with, odd keys and texts included, and
// takes its seed and length along; what the command line says instead is refused by a check.
TEST_F(Recording, AHeadlessRecordingCarriesItsStoreSeedAndLengthAndTheHeaderIsChecked) {
    const std::string script = Write("tap.txt", "frame 5 down 640 380\nframe 6 up\nframe 30 axis -0.5\n");
    // A store from earlier sessions; the replay runs on a copy of it in memory.
    Prefs::OpenFile(dir_ / "data" / "prefs.db");
    Prefs::Get().SetString("player name", "Ann \\ Lee\n#1");
    Prefs::Get().SetString("empty", "");
    Prefs::Get().SetFloat("audio.musicVolume", 0.1f);
    Prefs::Close();
    const std::string file = (dir_ / "run.txt").string();
    ASSERT_EQ(Run({"--headless", "--scene", "level1", "--frames", "90", "--seed", "77", "--input", script,
                   "--record", file, "--data-dir", DataDir()}),
              0)
        << err_.str();
    const std::string recorded = Read(file);
    EXPECT_NE(recorded.find("\n# seed 77\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\n# pref 0 text player\\sname Ann\\s\\\\\\sLee\\n#1\n"), std::string::npos)
        << recorded;
    EXPECT_NE(recorded.find("\nframe 30 axis -0.5\n"), std::string::npos) << recorded;
    // The replay touches no data folder: it runs beside the game and leaves the player's as it is.
    setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
    ASSERT_EQ(Run({"--headless", "--input", file, "--replay-check"}), 0) << err_.str();
    EXPECT_EQ(LastLine().rfind("replay check: 90 frames match ", 0), 0u) << LastLine();
    EXPECT_FALSE(fs::exists(dir_ / "xdg"));

    const std::string header = recorded.substr(0, recorded.find("\nframe "));
    const std::string seedless = std::regex_replace(header, std::regex("\n# seed 77"), "") + "\n";
    struct Case {
        std::vector<std::string> args;
        std::string text;  // the file, when not the recording
        std::string error;
    };
    const Case cases[] = {
        {{"--seed", "3"}, "", "--seed 3 is not the recording's 77: the check would fail (leave --seed out)"},
        {{"--fps", "30"}, "", "--fps 30 is not the recording's 60"},
        {{},
         "# quorvel recording 2\n",
         "bad.txt:1: a recording of format 2, newer than this quorvel reads (1)"},
        {{}, "# quorvel recording x\n", "bad.txt:1: expected \"# quorvel recording 1\""},
        {{}, "frame 1 down\n", "bad.txt is not a recording"},
        {{}, seedless, "bad.txt has no recorded states to check"},
        {{}, seedless + "# state 1 12345\n", "bad.txt:"},
        {{},
         std::regex_replace(recorded, std::regex("# build [0-9a-f]{16}"), "# build 0000000000000000"),
         "bad.txt was recorded with other levels (build list 0000000000000000, these are "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--replay-check", "--input",
                                         c.text.empty() ? file : Write("bad.txt", c.text)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Run(args), 1) << c.error;
        const std::string e = err_.str();
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
        EXPECT_NE(e.find(c.error), std::string::npos) << e;
    }
    // Without the check a changed seed or build is one warning and the run goes on.
    ASSERT_EQ(Run({"--headless", "--input", file, "--seed", "3", "--frames", "2"}), 0) << err_.str();
    EXPECT_EQ(err_.str(), "quorvel: --seed 3 is not the recording's 77: the replay is another run\n");
}

// A game killed mid-run leaves FILE.part with whole lines up to its last flush (every second of
// play), and that part replays up to its last digest.
TEST_F(Recording, ARunKilledMidwayLeavesItsPartWhichReplaysUpToItsLastFlush) {
    const fs::path file = dir_ / "killed.txt", part = dir_ / "killed.txt.part";
    const std::string script = std::string(QUORVEL_SOURCE_DIR) + "/assets/input/whole-game.txt";
    // An hour of play: far longer than the wait for its first flushes below.
    Process game = Process::Start({QUORVEL_BINARY, "--headless", "--input", script, "--seconds", "3600",
                                   "--record", file.string(), "--data-dir", DataDir()});
    for (int i = 0; i < 3000 && Read(part).find("\n# state 41 ") == std::string::npos; ++i) ::usleep(2000);
    game.Kill(SIGKILL);
    ASSERT_NE(game.Wait().signal, 0) << "the run ended before it was killed";
    EXPECT_FALSE(fs::exists(file));
    const std::string kept = Read(part);
    ASSERT_NE(kept.find("\n# state 41 "), std::string::npos);
    EXPECT_EQ(kept.back(), '\n');
    // Replayed by the program itself too: the game keeps a few things for the process's life, so a
    // run in this process after others is not the fresh process the recording had.
    std::string verdict =
        RunProcess({QUORVEL_BINARY, "--headless", "--replay-check", "--input", part.string()},
                   ProcessOptions().JoinErrToOut())
            .out;
    if (!verdict.empty() && verdict.back() == '\n') verdict.pop_back();
    verdict = verdict.substr(
        verdict.rfind('\n') == std::string::npos ? 0 : verdict.rfind('\n') + 1);  // the last line
    std::smatch checked;
    ASSERT_TRUE(std::regex_search(verdict, checked, std::regex("^replay check: (\\d+) frames match ")))
        << verdict;
    const long long frames = std::stoll(checked[1]);
    EXPECT_GE(frames, 60);
    EXPECT_EQ(frames % 60, 0);
}

// A target that is not a regular file (a FIFO, a device, a link) is refused before the run, and
// stays as it was: no part file is renamed over it.
TEST_F(Recording, ARecordingIsNeverMovedOverWhatIsNotARegularFile) {
    const fs::path fifo = dir_ / "fifo.txt", link = dir_ / "link.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    Write("elsewhere.txt", "kept\n");
    fs::create_symlink(dir_ / "elsewhere.txt", link);
    for (const fs::path& target : {fifo, link, fs::path("/dev/null")}) {
        EXPECT_EQ(Run({"--headless", "--frames", "5", "--record", target.string(), "--data-dir", DataDir()}),
                  1);
        EXPECT_NE(err_.str().find("recording " + target.string() + ": what is there is "), std::string::npos)
            << err_.str();
        EXPECT_FALSE(fs::exists(target.string() + ".part"));
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Read(dir_ / "elsewhere.txt"), "kept\n");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The program's own process, given `args`, with its output and error in one text (its first
// 4 KiB); `timeout` ends a run that would hang, so a spin fails the test instead of holding it.
std::string RunSeparately(std::vector<std::string> args, int& code) {
    args.insert(args.begin(), {"/usr/bin/timeout", "60", QUORVEL_BINARY});
    ProcessResult run = RunProcess(args, ProcessOptions().JoinErrToOut());
    code = run.exitCode;
    return run.out.substr(0, 4096);
}

// What a recording claims is bounded: a huge time scale or an end far past its digests is refused
// by line, and a file cut inside a line (at 60 % of its bytes) checks up to its last whole digest.
TEST_F(Recording, HostileOrCutRecordingsEndAndCheckWhatTheyHold) {
    const std::string file = (dir_ / "run.txt").string();
    ASSERT_EQ(Run({"--headless", "--scene", "level1", "--frames", "300", "--record", file, "--data-dir",
                   DataDir()}),
              0)
        << err_.str();
    const std::string recorded = Read(file);
    const std::string body = recorded.substr(0, recorded.rfind("# end "));
    struct Case {
        std::string text, error;
    };
    const Case cases[] = {
        {body + "# timescale 10 1e18\n# end 300\n", "hostile.txt:"},
        {body + "# end 1000000000000\n", "lies past the last recorded state (frame 300)"},
        {body + "# state 999999999999 0123456789abcdef\n# end 999999999999\n", "expected frame 301"},
    };
    for (const Case& c : cases) {
        int code = 0;
        const std::string said = RunSeparately({"--headless", "--input", Write("hostile.txt", c.text)}, code);
        EXPECT_EQ(code, 1) << said;
        EXPECT_NE(said.find(c.error), std::string::npos) << said;
    }
    const std::string cut = Write("cut.txt", recorded.substr(0, recorded.size() * 6 / 10));
    ASSERT_NE(cut.back(), '\n');
    const std::string whole = Read(cut).substr(0, Read(cut).rfind('\n'));
    const size_t lastState = whole.rfind("\n# state ");
    ASSERT_NE(lastState, std::string::npos);
    std::istringstream line(whole.substr(lastState + 9));
    long long first = 0;
    line >> first;
    long long digests = 0;
    for (std::string d; line >> d;) ++digests;
    int code = 0;
    const std::string said = RunSeparately({"--headless", "--replay-check", "--input", cut}, code);
    EXPECT_EQ(code, 0) << said;
    EXPECT_NE(said.find("replay check: " + std::to_string(first + digests - 1) + " frames match"),
              std::string::npos)
        << said;
}

}  // namespace
}  // namespace qv::test
