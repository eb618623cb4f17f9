// The program: command line, headless runs, input scripts, preferences output and `check`.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Program.h"
#include "engine/ClassRegistry.h"
#include "engine/Prefs.h"
#include "platform/SystemLanguage.h"
#include "replay/InputScript.h"
#include "tests/app/ProgramHarness.h"
#include "tests/engine/level/LevelTestClasses.h"
#include "tests/support/CallLog.h"
#include "tests/support/Process.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

/// Writes what the frame's input looked like, as the game would see it.
struct InputProbe : Behaviour {
    // One log shared by the probes of all tests in the process, made on first use. SetUp clears
    // it, so a test reads what its own runs added.
    static CallLog& Seen() {
        static CallLog seen;
        return seen;
    }
    // Writes events in a fixed order within a frame: press, release, keys, axis. Tests compare the
    // whole list, so changing this order changes what they must expect. Positions and axis values
    // are cut to whole numbers, so an axis of 0.5 would be logged as 0.
    void Update() override {
        const InputState& in = Input();
        const std::string frame = std::to_string(Time().frameCount);
        if (in.pointerPressed) Seen().Add(frame + " pressed " + std::to_string(int(in.pointerPosition.x)));
        if (in.pointerReleased) Seen().Add(frame + " released");
        for (const auto& k : in.keysPressed) Seen().Add(frame + " key " + k);
        if (in.horizontal != lastAxis_) Seen().Add(frame + " axis " + std::to_string(int(in.horizontal)));
        lastAxis_ = in.horizontal;
    }
    // The axis is logged when it differs from the frame before. Starting at 0 means an axis at
    // rest writes nothing, and one held at -1 writes a single line.
    float lastAxis_ = 0;
};

class Program : public ProgramHarness {
  protected:
    // The registry is shared by the whole process while SetUp runs for each test, so the probe is
    // registered only when BeginModule agrees. This has to happen before a run loads a level that
    // names the class.
    void SetUp() override {
        RegisterTestClasses();
        if (ClassRegistry::Get().BeginModule("test:InputProbe"))
            ClassRegistry::Get().Register<InputProbe>("InputProbe");
        InputProbe::Seen().clear();
        ProgramHarness::SetUp();
    }

    static std::string Fixture(const std::string& name) {
        return std::string(QUORVEL_TEST_FIXTURES) + "/level/" + name;
    }
};

TEST_F(Program, HelpAndVersionPrintToStandardOutput) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out_.str().find("--headless"), std::string::npos);
    EXPECT_NE(out_.str().find("check"), std::string::npos);
    EXPECT_EQ(Run({"--version"}), 0);
    // Exact equality after the --help run shows that out_ holds the output of the latest Run and
    // not of both.
    EXPECT_EQ(out_.str(), "quorvel 0.1.0\n");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(Program, BadArgumentsExitWithTwoAndOneLine) {
    // The table mixes unknown options, values that do not parse or are out of range, and options
    // that exclude each other, such as --frames with --seconds. All are refused with 2, while a
    // run that fails on loading its content ends with 1.
    const std::vector<std::vector<std::string>> cases = {{"--frames", "x"},
                                                         {"--bogus"},
                                                         {"--capture", "x.png"},
                                                         {"--headless", "--window", "800x600"},
                                                         {"--headless", "--frame-times", "t.txt"},
                                                         {"--window", "big"},
                                                         {"--window", "10x10"},
                                                         {"--headless", "--fullscreen"},
                                                         {"--headless", "--frames", "5", "--seconds", "1"},
                                                         {"--headless", "--fps", "0"},
                                                         {"--assets", "/no/such/folder"},
                                                         {"check", "a", "b"},
                                                         {"--headless", "--frames", "99999999999999999999"},
                                                         {"--headless", "--seconds", "1e300"}};
    for (const auto& args : cases) {
        EXPECT_EQ(Run(args), 2) << args[0];
        const std::string e = err_.str();
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
        // rfind with position 0 tries a match at the start and nowhere else, so this is a "starts
        // with" test.
        EXPECT_EQ(e.rfind("quorvel: ", 0), 0u) << e;
    }
}

TEST_F(Program, AMissingSceneIsALoadErrorExitingWithOne) {
    // A scene can be asked for by name or by build index, and the two lookups fail with different
    // messages.
    EXPECT_EQ(Run({"--headless", "--scene", "nowhere", "--data-dir", DataDir()}), 1);
    EXPECT_NE(err_.str().find("\"nowhere\" is not in the build list"), std::string::npos) << err_.str();
    EXPECT_EQ(Run({"--headless", "--scene", "99", "--data-dir", DataDir()}), 1);
    EXPECT_NE(err_.str().find("No scene has build index 99"), std::string::npos) << err_.str();
}

// Whatever ends a run, the store is closed before the program returns: its values are in the file
// and no write-ahead log is left beside it for the next copy to fold in.
TEST_F(Program, EveryEndOfARunLeavesTheStoreClosedAndWhole) {
    const fs::path store = dir_ / "data" / "prefs.db";
    // Seeds the store with a value to look for after the runs. OpenMemory then moves the
    // process-wide store off the file, so the run below opens it itself.
    Prefs::OpenFile(store);
    Prefs::Get().SetInt("deaths", 3);
    Prefs::OpenMemory();
    const std::pair<std::vector<std::string>, int> ends[] = {
        {{"--headless", "--frames", "3", "--scene", "example"}, 0},  // the frame limit
        {{"--headless", "--scene", "nowhere"}, 1},                   // an error once the store is open
    };
    for (const auto& [args, code] : ends) {
        // A copy, because the table is const and the data folder is known once the fixture is set
        // up. Both runs use the same store, so the second starts from what the first left behind.
        std::vector<std::string> run = args;
        run.insert(run.end(), {"--data-dir", DataDir()});
        EXPECT_EQ(Run(run), code) << args.back() << ": " << err_.str();
        EXPECT_TRUE(fs::exists(store)) << args.back();
        EXPECT_FALSE(fs::exists(store.string() + "-wal")) << args.back();
        // Reopening the file proves that the value reached the disk and was not just held in
        // memory. The Close afterwards lets go of the file before the next run.
        Prefs::OpenFile(store);
        EXPECT_EQ(Prefs::Get().GetInt("deaths"), 3) << args.back();
        Prefs::Close();
    }
}

TEST_F(Program, AnAssetsFolderWithoutItsSceneListIsOneLineNamingIt) {
    const fs::path empty = dir_ / "empty-assets";
    fs::create_directories(empty);
    // The vectors are spelled out because a range-for cannot deduce a type from nested braces. A
    // folder that exists but is incomplete ends with 1, unlike a folder that does not exist, which
    // is a bad argument and ends with 2.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--headless", "--frames", "5", "--assets", empty.string(), "--data-dir",
                                   DataDir()},
          std::vector<std::string>{"check", empty.string()}}) {
        EXPECT_EQ(Run(args), 1) << args[0];
        EXPECT_EQ(err_.str(), "quorvel: The assets folder " + empty.string() +
                                  " is incomplete: it has no build.json (the list of scenes)\n");
        EXPECT_EQ(out_.str(), "") << args[0];
    }
}

TEST_F(Program, AHeadlessRunEndsWithItsSummary) {
    ASSERT_EQ(Run({"--headless", "--frames", "120", "--scene", "example", "--data-dir", DataDir()}), 0)
        << err_.str();
    // The summary is matched in pieces that stop before the wall-clock time, which differs from
    // run to run. At the default 60 frames a second, 120 frames make 2.000 seconds.
    EXPECT_EQ(LastLine().rfind("scene example (index ", 0), 0u) << LastLine();
    EXPECT_NE(LastLine().find("): 120 frames, 2.000 simulated seconds, "), std::string::npos) << LastLine();
    // --seconds is turned into frames by the rate: 1.5 s at 30 a second is 45 frames. Without
    // --scene the run starts at build index 0.
    ASSERT_EQ(Run({"--headless", "--seconds", "1.5", "--fps", "30", "--data-dir", DataDir()}), 0)
        << err_.str();
    EXPECT_EQ(LastLine().rfind("scene opening (index 0): 45 frames, 1.500 simulated seconds, ", 0), 0u)
        << LastLine();
    EXPECT_TRUE(fs::exists(dir_ / "data" / "prefs.db"));
}

// The game's own language names work on the command line; any other text is a locale as it stands.
TEST_F(Program, TheLanguageOptionTakesTheGamesLanguageNamesAndLocales) {
    const std::pair<const char*, const char*> cases[] = {{"zh", "zh_CN"},
                                                         {"zh_tw", "zh_TW"},
                                                         {"zh_TW", "zh_TW"},
                                                         {"en", "en"},
                                                         {"fr_FR.UTF-8", "fr_FR.UTF-8"}};
    for (const auto& [option, locale] : cases) {
        ASSERT_EQ(Run({"--headless", "--frames", "1", "--scene", "example", "--language", option,
                       "--data-dir", DataDir()}),
                  0)
            << err_.str();
        EXPECT_EQ(Service<SystemLanguage>::Get().Locale(), locale) << option;
    }
    // The service outlives this test, so the last locale set here would otherwise carry over into
    // later ones.
    Service<SystemLanguage>::Reset();
}

TEST_F(Program, WithoutADisplayTheWindowRunSaysSoInOneLineAndHowToRunHeadless) {
    // The test command runs under a virtual display; this case takes it away. The message box
    // of the failure is asked for too, and without a display it fails silently.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QUORVEL_NO_MESSAGE_BOX");
    // SDL's dummy driver needs no sound device, so the missing display is what the run fails on.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(Run({"--frames", "5", "--data-dir", DataDir()}), 1);
    const std::string e = err_.str();
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    EXPECT_NE(e.find("no display"), std::string::npos) << e;
    EXPECT_NE(e.find("quorvel --headless"), std::string::npos) << e;
    EXPECT_EQ(out_.str(), "");
}

TEST_F(Program, PrintPrefsListsTheStoreSortedByKeyBeforeTheSummary) {
    Prefs::OpenFile(dir_ / "data" / "prefs.db");
    Prefs::Get().SetInt("deaths", 3);
    Prefs::Get().SetString("PlayerName", "Ann Lee");
    Prefs::Get().SetFloat("volume", 0.5f);
    // Leaves the file before the run opens it, as the values must come from the disk and not from
    // this process's open store.
    Prefs::OpenMemory();
    // A scene without the main menu, whose launch counters and profile check would add keys.
    ASSERT_EQ(
        Run({"--headless", "--frames", "1", "--scene", "example", "--print-prefs", "--data-dir", DataDir()}),
        0)
        << err_.str();
    const std::string text = out_.str();
    // Takes what stands before the summary line. The order is by byte value, so the capital P of
    // PlayerName comes before deaths and volume.
    EXPECT_EQ(text.substr(0, text.find("scene ")),
              "PlayerName text Ann Lee\ndeaths int 3\nvolume float 0.5\n");
}

TEST_F(Program, AnInputScriptDrivesTheFramesInput) {
    std::ofstream(dir_ / "input.txt") << "# tap, then run left\n"
                                         "frame 3 down 100 50\n"
                                         "time 0.1 up\n"
                                         "frame 8 key s   # a key\n"
                                         "time 0.2 axis -1\n";
    // No --scene is given, so the fixture's first scene runs, and it must hold an InputProbe or
    // the log stays empty. The script mixes "frame" and "time" lines, and its comments, even after
    // an event, must not disturb them.
    ASSERT_EQ(Run({"--headless", "--frames", "15", "--assets", Fixture("program"), "--input",
                   (dir_ / "input.txt").string(), "--data-dir", DataDir()}),
              0)
        << err_.str();
    // Frames are 1/60 s: 0.1 s ends frame 6, 0.2 s ends frame 12.
    EXPECT_EQ((std::vector<std::string>{"3 pressed 100", "6 released", "8 key s", "12 axis -1"}),
              InputProbe::Seen());
}

TEST_F(Program, HoldKeepsThePointerDownFromTheFirstFrame) {
    ASSERT_EQ(Run({"--headless", "--frames", "5", "--hold", "--assets", Fixture("program"), "--data-dir",
                   DataDir()}),
              0);
    // One press on frame 1 and no release: a pointer that stays down is not pressed anew on frames
    // 2 to 5.
    EXPECT_EQ((std::vector<std::string>{"1 pressed 0"}), InputProbe::Seen());
}

TEST_F(Program, AnInputScriptWithASyntaxErrorNamesItsLine) {
    std::ofstream(dir_ / "input.txt") << "frame 1 down 1 1\n\nframe 2 jmup\n";
    EXPECT_EQ(Run({"--headless", "--frames", "5", "--input", (dir_ / "input.txt").string(), "--data-dir",
                   DataDir()}),
              1);
    EXPECT_NE(err_.str().find("input.txt:3: unknown event \"jmup\""), std::string::npos) << err_.str();
}

TEST(InputScriptParser, EachBadLineNamesItsLineAndCause) {
    // Calls the parser directly, with "s" as the file name its messages start with. The rows probe
    // the limits: frames count from 1, seconds from 0, an axis stays within -1 to 1. 1e300 is a
    // valid number but too large for a position, and blank and comment lines still count in the
    // line number.
    const std::pair<const char*, const char*> cases[] = {
        {"frame 0 down 1 1", "s:1: expected a frame number from 1"},
        {"\n\nframe 2 down 5", "s:3: down takes a position X Y"},
        {"time -1 up", "s:1: expected seconds from 0"},
        {"frame 1 axis 2", "s:1: axis takes one value from -1 to 1"},
        {"frame 1 key", "s:1: key takes one key name"},
        {"frame 1", "s:1: expected \"frame N EVENT"},
        {"at 1 down", "s:1: a line starts with \"frame\" or \"time\""},
        {"# ok\nframe 1 move", "s:2: move needs a position X Y"},
        {"frame 1 move x 2", "s:1: expected a position X Y"},
        {"frame 1 down 1e300 2", "s:1: expected a position X Y"},
    };
    for (const auto& [text, message] : cases) {
        try {
            InputScript::Parse(text, "s");
            // Reached when Parse accepts a bad line. ADD_FAILURE does not stop the loop, so the
            // other rows are still tried.
            ADD_FAILURE() << "no error for: " << text;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // The blank line makes no event, which leaves two. `down` may stand without a position, while
    // the "down 5" above is refused: it takes both coordinates or none.
    EXPECT_EQ(InputScript::Parse("frame 2 down  # c\n\ntime 0.5 key f12\n", "s").Events().size(), 2u);
}

TEST_F(Program, CheckPassesTheGamesAssetsAndReportsEachBrokenScene) {
    EXPECT_EQ(Run({"check"}), 0) << out_.str();
    EXPECT_NE(LastLine().find("0 problems"), std::string::npos) << LastLine();
    // Both broken scenes must be reported, so check has to go on after the first problem. The
    // problems are its result and are read from standard output, not from the error output.
    EXPECT_EQ(Run({"check", Fixture("check_broken")}), 1);
    const std::string text = out_.str();
    EXPECT_NE(
        text.find(
            "scenes/dangling.json: objects[0].components[0].other: dangling reference: no object with id 2"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find("scenes/misspelled.json: objects[0].components[0].rnage: unknown field \"rnage\" of Sight"),
        std::string::npos)
        << text;
    EXPECT_NE(LastLine().find("2 scenes, 0 templates, 2 problems"), std::string::npos) << LastLine();
}

/// Runs the real program; returns its exit code and its output with its errors.
std::pair<int, std::string> Spawn(std::vector<std::string> args) {
    args.insert(args.begin(), QUORVEL_BINARY);
    ProcessResult run = RunProcess(args, ProcessOptions().JoinErrToOut());
    return {run.exitCode, std::move(run.out)};
}

TEST_F(Program, TheBuiltProgramRunsHeadlessAndChecks) {
    auto [code, output] =
        Spawn({"--headless", "--frames", "120", "--scene", "example", "--data-dir", DataDir()});
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("): 120 frames, 2.000 simulated seconds"), std::string::npos) << output;
    // Errors are joined into this output, so a summary at the very start also shows that nothing
    // was printed before it.
    EXPECT_EQ(output.rfind("scene example (index ", 0), 0u) << output;
    // std::tie assigns to the two names bound above, so the second run reuses them.
    std::tie(code, output) = Spawn({"check", Fixture("check_unknown_key")});
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find("scenes/level.json: objects[1].postion: unknown key \"postion\""),
              std::string::npos)
        << output;
}

// The window's libraries come with the window: a headless run, start to summary, never maps
// SDL, GL or a sound library (the loader lists every file it maps).
TEST_F(Program, AHeadlessRunMapsNoWindowOrSoundLibrary) {
    // LD_DEBUG=files makes the dynamic loader write its list to standard error, so the two streams
    // are kept apart here and not joined as in Spawn.
    ProcessResult run = RunProcess({QUORVEL_BINARY, "--headless", "--frames", "30", "--data-dir", DataDir()},
                                   ProcessOptions().Env("LD_DEBUG", "files"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The checks below look for names that are absent, and an empty list would pass them all. This
    // line proves that the loader did write.
    ASSERT_NE(run.err.find("calling init:"), std::string::npos) << "the loader listed nothing";
    for (const char* library :
         {"libSDL2", "libGL", "libEGL", "libepoxy", "libasound", "libpulse", "quorvel-desktop"})
        EXPECT_EQ(run.err.find(library), std::string::npos) << library;
}

// The same level and input give the same run: every trigger and contact in the same frame.
TEST_F(Program, TwoRunsOfTheSameLevelAndInputAreIdentical) {
    // Each run gets its own data folder; with a shared one the second would start from the
    // preferences the first had saved. The text kept runs up to the last " simulated seconds", so
    // it covers the physics trace, the preferences and the frame count.
    auto run = [&](const std::string& data) {
        auto [code, output] =
            Spawn({"--headless", "--scene", "level1", "--hold", "--seconds", "20", "--trace-physics",
                   "--print-prefs", "--data-dir", (dir_ / data).string()});
        EXPECT_EQ(code, 0) << output;
        return output.substr(0, output.rfind(" simulated seconds"));  // the wall time differs
    };
    const std::string first = run("a");
    // Two runs without any trace would also be equal, so one known trigger must show up first.
    EXPECT_NE(first.find("trigger enter 'JumpA'"), std::string::npos) << first.substr(0, 400);
    EXPECT_EQ(first, run("b"));
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// The shipped run end to end, as the example input script plays it: the start button, every
// level, the victory, the end screen and its tap back to the opening scene.
TEST_F(Program, TheWholeRunScriptPlaysFromTheOpeningToTheEndScreenAndBack) {
    auto [code, output] = Spawn(
        {"--headless", "--scene", "opening", "--seconds", "150", "--trace-levels", "--print-prefs", "--input",
         std::string(QUORVEL_SOURCE_DIR) + "/assets/input/whole-run.txt", "--data-dir", DataDir()});
    ASSERT_EQ(code, 0) << output;
    // A trace line reads "frame N levels: EVENT". The separator " levels: " is 9 characters long,
    // so at + 9 is where the event starts. Leaving out the frame number keeps the expected list
    // valid when the timing shifts.
    std::vector<std::string> flow;  // the level trace, without frame numbers
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find("Error"), std::string::npos) << line;
        const size_t at = line.find(" levels: ");
        if (line.rfind("frame ", 0) == 0 && at != std::string::npos) flow.push_back(line.substr(at + 9));
    }
    // The whole list is compared, so a level loaded twice, skipped or out of order fails. Build
    // indexes are not level numbers: level2 has index 2, but level3 has 5.
    EXPECT_EQ(flow, (std::vector<std::string>{
                        "loaded opening (index 0)", "loaded level1 (index 1)", "loaded level2 (index 2)",
                        "loaded level3 (index 5)", "loaded level4 (index 6)", "loaded level5 (index 7)",
                        "loaded level6 (index 8)", "loaded level7 (index 9)", "loaded level8 (index 10)",
                        "loaded level9 (index 11)", "loaded level10 (index 12)", "victory of 'Knight'",
                        "end screen shown", "run cleared", "loaded opening (index 0)"}));
    // The preferences are printed at the end of the run, after "run cleared", so both counters
    // must be back at 0. The leading newline ties the key to the start of a line.
    EXPECT_NE(output.find("\ndeaths int 0\n"), std::string::npos) << output;
    EXPECT_NE(output.find("\ncheckpointLevel int 0\n"), std::string::npos) << output;
    // Searching back from size() - 2 steps over the final newline and finds the one before the
    // last line. At 60 frames a second, 150 seconds make the 9000 frames expected below.
    const std::string last = output.substr(output.rfind('\n', output.size() - 2) + 1);
    EXPECT_EQ(last.rfind("scene opening (index 0): 9000 frames", 0), 0u) << last;
}

}  // namespace
}  // namespace qv::test
