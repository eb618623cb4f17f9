/*
 * Plays the game in a window until the player closes it or a frame limit is met. RunDesktop opens
 * the display, installs a simulated clock, loads the scene, then repeats three stages: poll input,
 * run the steps that are due, present one picture. Progress is counted in steps, so simulated time
 * does not depend on how fast the machine draws. A failure to open or load returns 1 with the
 * summary and level untouched.
 */
#include "app/DesktopRun.h"

#include <algorithm>
#include <chrono>

#include "engine/render/RenderSystem.h"
#include "platform/desktop/DesktopFrontEnd.h"

namespace qv {

// The length and digit tests come first, so std::stoi can neither throw nor overflow. "1280x720"
// splits at index 4 into 1280 and 720; "1280x" has no second part and "1x2x3" fails on its second
// x. An out-of-range size returns false with width and height already overwritten.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    if (w.size() > 5 || h.size() > 5 || w.find_first_not_of("0123456789") != std::string::npos ||
        h.find_first_not_of("0123456789") != std::string::npos)
        return false;
    width = std::stoi(w);
    height = std::stoi(h);
    return width >= 64 && height >= 64 && width <= 16384 && height <= 16384;
}

int RunDesktop(const DesktopRun& run, std::ostream& err, HeadlessSummary& summary, LevelInfo& level) {
    desktop::DesktopOptions options;
    options.width = run.width;
    options.height = run.height;
    options.fullscreen = run.fullscreen;
    options.stepSeconds = run.stepSeconds;
    desktop::DesktopFrontEnd frontEnd(options);
    Engine& engine = Engine::Get();
    try {
        frontEnd.Open();
    } catch (const desktop::NoDisplay& e) {
        err << "quorvel: no display to open the game window on (" << e.what()
            << "); run it without a window: quorvel --headless\n";
        return 1;
    } catch (const std::exception& e) {
        err << "quorvel: " << e.what() << "\n";
        return 1;
    }
    engine.SetClock(std::make_unique<SimulatedClock>(run.stepSeconds));
    engine.PendingInput().SetHeldForever(run.hold);
    try {
        engine.LoadNow(run.scene);
    } catch (const std::exception& e) {
        engine.Shutdown();
        err << "quorvel: " << e.what() << "\n";
        return 1;
    }
    RenderSystem& render = engine.GetSubsystem<RenderSystem>();
    const auto wallStart = std::chrono::steady_clock::now();
    long long step = 0;
    bool presented = false;
    while (frontEnd.PollInput(engine.PendingInput())) {
        int due = frontEnd.StepsDue();
        // Clips the batch to what is left: at step 98 of 100 with 4 due, 2 run.
        if (run.frames > 0) due = static_cast<int>(std::min<long long>(due, run.frames - step));
        for (int i = 0; i < due; ++i) {
            // Only the last step before the picture gathers what it shows.
            render.SetPresentFollows(i == due - 1);
            ++step;
            if (run.input)
                run.input->Feed(step, static_cast<double>(step) * run.stepSeconds, engine.PendingInput());
            engine.Step();
        }
        render.SetPresentFollows(true);
        // A pass without steps has nothing new to show, so it presents only while the window has
        // had no picture yet.
        if (due > 0 || !presented) {
            frontEnd.Present();
            presented = true;
        }
        if (run.frames > 0 && step >= run.frames) break;
    }
    int code = 0;
    if (!run.capture.empty()) {
        try {
            desktop::DesktopFrontEnd::SavePng(frontEnd.Capture(), run.capture);
        } catch (const std::exception& e) {
            err << "quorvel: " << e.what() << "\n";
            code = 1;
        }
    }
    summary.frames = step;
    summary.simulatedSeconds = static_cast<double>(step) * run.stepSeconds;
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Taken while the engine is still up, before Shutdown.
    level = engine.LoadedLevel();
    engine.Shutdown();
    return code;
}

}  // namespace qv
