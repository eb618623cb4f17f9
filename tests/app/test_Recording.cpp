// Recorded runs: a desktop session driven by SDL events replays headless to the same state,
// frame for frame; a recording with one event moved by a frame fails the check at that frame;
// a recording's header is checked before anything runs.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "app/Program.h"
#include "engine/Prefs.h"
#include "platform/SystemLanguage.h"
#include "platform/desktop/DesktopFrontEnd.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

class Recording : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quorvel-recording-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        desktop::DesktopFrontEnd::SetPollHookForTests(nullptr);
        SystemLanguage::SetLanguageOverride("");
        fs::remove_all(dir_);
    }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), "quorvel");
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        out_.str("");
        err_.str("");
        return RunProgram(static_cast<int>(argv.size()), argv.data(), out_, err_);
    }
    std::string LastLine() const {
        std::string text = out_.str();
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Data() const { return (dir_ / "data").string(); }

    fs::path dir_;
    std::ostringstream out_, err_;
};

// Events pushed at known steps of a real window's run: a click, a held arrow key, the mute key,
// a focus loss and its return (the front end pauses the run meanwhile), a window resize.
void DriveTheWindow(long long steps) {
    static std::map<int, bool> done;
    if (steps == 0) done.clear();
    auto once = [&](int at, auto push) {
        if (steps >= at && !done[at]) {
            done[at] = true;
            push();
        }
    };
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    const Uint32 id = window ? SDL_GetWindowID(window) : 0;
    auto button = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        push(e);
    };
    auto key = [&](Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        push(e);
    };
    auto focus = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = what;
        push(e);
    };
    once(10, [&] { key(SDL_KEYDOWN, SDLK_RIGHT); });
    once(20, [&] { button(SDL_MOUSEBUTTONDOWN, 300, 500); });
    once(26, [&] { button(SDL_MOUSEBUTTONUP, 320, 480); });
    once(40, [&] {
        button(SDL_MOUSEBUTTONDOWN, 700, 400);  // a tap inside one poll
        button(SDL_MOUSEBUTTONUP, 700, 400);
    });
    once(50, [&] { key(SDL_KEYDOWN, SDLK_m); });
    once(60, [&] { focus(SDL_WINDOWEVENT_FOCUS_LOST); });
    once(75, [&] { focus(SDL_WINDOWEVENT_FOCUS_GAINED); });
    once(80, [&] { key(SDL_KEYUP, SDLK_RIGHT); });
    once(85, [&] {
        if (window) SDL_SetWindowSize(window, 960, 600);
    });
    once(90, [&] { key(SDL_KEYDOWN, SDLK_m); });
    once(95, [&] { button(SDL_MOUSEBUTTONDOWN, 100, 100); });
}

TEST_F(Recording, ADesktopSessionReplaysHeadlessToTheSameStateAndAMovedEventFailsAtItsFrame) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (the test command runs under xvfb-run)";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path file = dir_ / "session.txt";
    desktop::DesktopFrontEnd::SetPollHookForTests(DriveTheWindow);
    ASSERT_EQ(Run({"--scene", "level1", "--frames", "120", "--record", file.string(), "--data-dir", Data()}), 0)
        << err_.str();
    desktop::DesktopFrontEnd::SetPollHookForTests(nullptr);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(dir_ / "session.txt.part"));
    const std::string recorded = Read(file);
    for (const char* line : {"# frontend desktop", "# scene level1", "# end 120", " axis 1\n", " axis 0\n",
                             "# timescale ", "# pref ", "audio.muted 1", "# screen "})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << " not in\n" << recorded;
    EXPECT_TRUE(std::regex_search(recorded, std::regex("\nframe \\d+ down 700 320\nframe \\d+ up 700 320\n")))
        << recorded;

    ASSERT_EQ(Run({"--headless", "--input", file.string(), "--replay-check"}), 0) << err_.str();
    EXPECT_EQ(LastLine().rfind("replay check: 120 frames match ", 0), 0u) << LastLine();

    // The first press, one frame later: the state differs from that frame on.
    std::smatch press;
    ASSERT_TRUE(std::regex_search(recorded, press, std::regex("\nframe (\\d+) down 300 220\n")));
    const long long frame = std::stoll(press[1]);
    std::string moved = recorded;
    moved.replace(press.position(0), press.length(0),
                  "\nframe " + std::to_string(frame + 1) + " down 300 220\n");
    ASSERT_EQ(Run({"--headless", "--input", Write("moved.txt", moved), "--replay-check"}), 1);
    EXPECT_TRUE(std::regex_search(err_.str(), std::regex("^quorvel: replay check: .*moved.txt differs at frame " +
                                                         std::to_string(frame) +
                                                         ": expected [0-9a-f]{16}, got [0-9a-f]{16}\n$")))
        << err_.str();
}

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
                   "--record", file, "--data-dir", Data()}),
              0)
        << err_.str();
    const std::string recorded = Read(file);
    EXPECT_NE(recorded.find("\n# seed 77\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\n# pref 0 text player\\sname Ann\\s\\\\\\sLee\\n#1\n"), std::string::npos)
        << recorded;
    EXPECT_NE(recorded.find("\nframe 30 axis -0.5\n"), std::string::npos) << recorded;
    ASSERT_EQ(Run({"--headless", "--input", file, "--replay-check"}), 0) << err_.str();
    EXPECT_EQ(LastLine().rfind("replay check: 90 frames match ", 0), 0u) << LastLine();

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
        {{}, "# quorvel recording 2\n", "bad.txt:1: a recording of format 2, newer than this quorvel reads (1)"},
        {{}, "# quorvel recording x\n", "bad.txt:1: expected \"# quorvel recording 1\""},
        {{}, "frame 1 down\n", "bad.txt is not a recording"},
        {{}, seedless, "bad.txt has no recorded states to check"},
        {{}, seedless + "# state 1 12345\n", "bad.txt:" },
        {{}, std::regex_replace(recorded, std::regex("# build [0-9a-f]{16}"), "# build 0000000000000000"),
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

}  // namespace
}  // namespace qv::test
