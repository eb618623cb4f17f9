// A window session recorded while SDL events arrive at known steps replays headless to the same
// state, frame for frame; the recording with one event moved by a frame fails the check at that
// frame.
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
#include "platform/SystemLanguage.h"
#include "platform/desktop/DesktopFrontEnd.h"
#include "tests/app/ProgramHarness.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

class WindowRecording : public ProgramHarness {
  protected:
    void TearDown() override {
        desktop::DesktopFrontEnd::SetPollHookForTests(nullptr);
        Service<SystemLanguage>::Reset();
        ProgramHarness::TearDown();
    }
};

// Events pushed at known steps of a real window's run: a click, a held arrow key, the mute key,
// a focus loss and its return (the front end pauses the run meanwhile), a window resize.
void DriveTheWindow(long long steps) {
    // Remembers between polls which events have been sent. A call with step 0 clears it, so
    // another session in the same process starts afresh.
    static std::map<int, bool> done;
    if (steps == 0) done.clear();
    // Compares with >= so that an event is still sent if no poll sees its exact step; the done
    // flag keeps later polls from sending it again.
    auto once = [&](int at, auto push) {
        if (steps >= at && !done[at]) {
            done[at] = true;
            push();
        }
    };
    // SDL copies the event into its queue, so passing a local one is fine.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    // The hook is given only the step count, so the window is taken from the current GL context;
    // without one the events carry window id 0.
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
    // Window coordinates count y from the top and the recording counts from the bottom: in a
    // window 720 high, 500 is recorded as 220, the press the test later looks for.
    once(20, [&] { button(SDL_MOUSEBUTTONDOWN, 300, 500); });
    once(26, [&] { button(SDL_MOUSEBUTTONUP, 320, 480); });
    once(40, [&] {
        button(SDL_MOUSEBUTTONDOWN, 700, 400);  // a tap inside one poll
        button(SDL_MOUSEBUTTONUP, 700, 400);
    });
    once(50, [&] { key(SDL_KEYDOWN, SDLK_m); });
    // The right arrow is still held here and is let go only at step 80, after focus is back. Steps
    // must keep counting during the pause, or the mark at 75 would not be reached.
    once(60, [&] { focus(SDL_WINDOWEVENT_FOCUS_LOST); });
    once(75, [&] { focus(SDL_WINDOWEVENT_FOCUS_GAINED); });
    once(80, [&] { key(SDL_KEYUP, SDLK_RIGHT); });
    once(85, [&] {
        if (window) SDL_SetWindowSize(window, 960, 600);
    });
    once(90, [&] { key(SDL_KEYDOWN, SDLK_m); });
    // No release follows, so the session ends at frame 120 with the button down.
    once(95, [&] { button(SDL_MOUSEBUTTONDOWN, 100, 100); });
}

TEST_F(WindowRecording, ADesktopSessionReplaysHeadlessToTheSameStateAndAMovedEventFailsAtItsFrame) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (the test command runs under xvfb-run)";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path file = dir_ / "session.txt";
    desktop::DesktopFrontEnd::SetPollHookForTests(DriveTheWindow);
    ASSERT_EQ(
        Run({"--scene", "level1", "--frames", "120", "--record", file.string(), "--data-dir", DataDir()}), 0)
        << err_.str();
    // The replays below must get their input from the file alone.
    desktop::DesktopFrontEnd::SetPollHookForTests(nullptr);
    ASSERT_TRUE(fs::exists(file));
    // A finished recording must not leave its partial file behind.
    EXPECT_FALSE(fs::exists(dir_ / "session.txt.part"));
    const std::string recorded = Read(file);
    for (const char* line : {"# frontend desktop", "# scene level1", "# end 120", " axis 1\n", " axis 0\n",
                             "# timescale ", "# pref ", "audio.muted 1", "# screen "})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << " not in\n" << recorded;
    // The two lines must be adjacent, which shows that a press and release within one poll are
    // both kept, in order. The y of 400 is recorded as 720 - 400 = 320.
    EXPECT_TRUE(std::regex_search(recorded, std::regex("\nframe \\d+ down 700 320\nframe \\d+ up 700 320\n")))
        << recorded;

    ASSERT_EQ(Run({"--headless", "--input", file.string(), "--replay-check"}), 0) << err_.str();
    EXPECT_EQ(LastLine().rfind("replay check: 120 frames match ", 0), 0u) << LastLine();

    // The first press, one frame later: the state differs from that frame on.
    std::smatch press;
    // The newlines at both ends tie the match to a whole line; the replacement below has to put
    // both back.
    ASSERT_TRUE(std::regex_search(recorded, press, std::regex("\nframe (\\d+) down 300 220\n")));
    const long long frame = std::stoll(press[1]);
    std::string moved = recorded;
    moved.replace(press.position(0), press.length(0),
                  "\nframe " + std::to_string(frame + 1) + " down 300 220\n");
    ASSERT_EQ(Run({"--headless", "--input", Write("moved.txt", moved), "--replay-check"}), 1);
    // The difference is expected at the original frame, not the new one: if the press moves from
    // frame 20 to 21, the state at 20 already lacks it.
    EXPECT_TRUE(std::regex_search(
        err_.str(), std::regex("^quorvel: replay check: .*moved.txt differs at frame " +
                               std::to_string(frame) + ": expected [0-9a-f]{16}, got [0-9a-f]{16}\n$")))
        << err_.str();
}

}  // namespace
}  // namespace qv::test
