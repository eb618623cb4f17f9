// The shipped levels played by their autoplay scripts, as the built program replays them
// headless: each level is beaten by its own script, and the whole game goes from the opening
// scene through every level, with a death, to the end screen and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace {
namespace fs = std::filesystem;

struct Played {
    int code = -1;
    std::string output;             // standard output: the traces and the stored values
    std::string errors;             // the log
    std::vector<std::string> flow;  // the level trace, without frame numbers
};

class Autoplay : public ::testing::Test {
  protected:
    /// Plays `script` (a file of assets/input; empty: the pointer held throughout) from `scene`
    /// for `seconds`, with a fresh store.
    Played Play(const std::string& scene, const std::string& script, double seconds) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::vector<std::string> args{
            QUORVEL_BINARY,          "--headless",     "--scene",      scene, "--seconds",
            std::to_string(seconds), "--trace-levels", "--print-prefs"};
        if (script.empty()) {
            args.push_back("--hold");
        } else {
            args.push_back("--input");
            args.push_back(std::string(QUORVEL_SOURCE_DIR) + "/assets/input/" + script);
        }
        args.push_back("--data-dir");
        args.push_back((dir_ / "data").string());
        // The log apart from the output, so no log line splits a trace line.
        qv::test::ProcessResult done = qv::test::RunProcess(args);
        Played run;
        run.code = done.exitCode;
        run.output = std::move(done.out);
        run.errors = std::move(done.err);
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find(" levels: ");
            if (line.rfind("frame ", 0) == 0 && at != std::string::npos)
                run.flow.push_back(line.substr(at + 9));
        }
        return run;
    }
    /// The stored whole number `key` as --print-prefs wrote it, or -1 when it was never stored.
    /// The program's log shares the stream, so the value is read up to its last digit.
    static int Pref(const Played& run, const std::string& key) {
        const size_t at = run.output.find("\n" + key + " int ");
        if (at == std::string::npos) return -1;
        return std::atoi(run.output.c_str() + at + key.size() + 6);
    }

    qv::test::TempFolder folder_;
    fs::path dir_ = folder_.Path();
};

// Each level's script beats it without a death: the run stops soon after the next level loads
// (or after the victory), so a death in the level would still show in the stored count.
TEST_F(Autoplay, EachLevelIsBeatenByItsOwnScript) {
    struct Case {
        const char* level;
        double seconds;
        const char* next;  // what the level trace shows once the level is beaten
    };
    const std::vector<Case> cases = {
        {"level4", 17, "loaded level5 (index 7)"},  {"level5", 14, "loaded level6 (index 8)"},
        {"level6", 17, "loaded level7 (index 9)"},  {"level7", 15, "loaded level8 (index 10)"},
        {"level8", 16, "loaded level9 (index 11)"}, {"level9", 24, "loaded level10 (index 12)"},
        {"level10", 18, "victory of 'Knight'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const Played run = Play(c.level, "level-" + std::string(c.level) + ".txt", c.seconds);
        ASSERT_EQ(run.code, 0) << run.output;
        ASSERT_GE(run.flow.size(), 2u) << run.output;
        EXPECT_EQ(run.flow[1], c.next) << run.output;
        EXPECT_EQ(Pref(run, "deaths"), -1) << run.output;  // never written: no death
        EXPECT_EQ(run.errors.find("Error"), std::string::npos) << run.errors;
    }
}

// From level4 on every level asks for a decision: holding the pointer alone dies before the
// level is left (a run that leaves it is played again up to that moment to see).
TEST_F(Autoplay, HoldingAloneDiesInEveryLevelFromLevel4On) {
    for (const char* level : {"level4", "level5", "level6", "level7", "level8", "level9", "level10"}) {
        SCOPED_TRACE(level);
        Played run = Play(level, "", 40);
        ASSERT_EQ(run.code, 0) << run.output;
        const size_t left = run.output.find(" levels: ", run.output.find(" levels: ") + 1);
        if (left != std::string::npos) {
            const size_t line = run.output.rfind("frame ", left);
            const double frame = std::atof(run.output.c_str() + line + 6);
            run = Play(level, "", (frame - 1) / 60);
        }
        EXPECT_GE(Pref(run, "deaths"), 1) << run.output;
    }
}

// Every level has a statue at its start: a knight that keeps running off level10's deck falls
// before the statue past it and comes back at level10's first statue, with no reload of level9.
TEST_F(Autoplay, AFallInLevel10ComesBackAtItsFirstStatue) {
    const Played run = Play("level9", "level-level9.txt", 28);  // the finger stays down in level10
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.flow, (std::vector<std::string>{"loaded level9 (index 11)", "loaded level10 (index 12)"}))
        << run.output;
    EXPECT_EQ(Pref(run, "deaths"), 1) << run.output;
    EXPECT_EQ(Pref(run, "checkpointLevel"), 12) << run.output;
}

// The whole game with one death: the victory counts it, and the end screen's tap clears the run.
TEST_F(Autoplay, TheWholeGameGoesFromTheOpeningThroughEveryLevelToTheEndScreenAndBack) {
    const Played run = Play("opening", "whole-game.txt", 165);
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.flow, (std::vector<std::string>{
                            "loaded opening (index 0)", "loaded level1 (index 1)", "loaded level2 (index 2)",
                            "loaded level3 (index 5)", "loaded level4 (index 6)", "loaded level5 (index 7)",
                            "loaded level6 (index 8)", "loaded level7 (index 9)", "loaded level8 (index 10)",
                            "loaded level9 (index 11)", "loaded level10 (index 12)", "victory of 'Knight'",
                            "end screen shown", "run cleared", "loaded opening (index 0)"}));
    EXPECT_EQ(Pref(run, "deaths"), 0) << run.output;
    EXPECT_EQ(Pref(run, "checkpointLevel"), 0) << run.output;
    EXPECT_EQ(run.errors.find("Error"), std::string::npos) << run.errors;
}

TEST_F(Autoplay, TheWholeGameHasOneDeathStoredWhenTheEndScreenShows) {
    const Played before = Play("opening", "whole-game.txt", 155.5);  // the end screen is up, not yet tapped
    ASSERT_EQ(before.code, 0) << before.output;
    ASSERT_FALSE(before.flow.empty());
    EXPECT_EQ(before.flow.back(), "end screen shown") << before.output;
    EXPECT_EQ(Pref(before, "deaths"), 1) << before.output;
    EXPECT_EQ(Pref(before, "checkpointLevel"), 12) << before.output;
}

}  // namespace
