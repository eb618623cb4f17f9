#include "platform/Headless.h"

#include <chrono>
#include <cstdio>

namespace qv {

void UseHeadlessClock(double fps) {
    Engine::Get().SetClock(std::make_unique<SimulatedClock>(1.0 / fps));
}

HeadlessSummary RunHeadless(const HeadlessOptions& options) {
    Engine& engine = Engine::Get();
    engine.PendingInput().SetHeldForever(options.holdPointer);
    const auto wallStart = std::chrono::steady_clock::now();
    const double frameSeconds = 1.0 / options.fps;
    HeadlessSummary summary;
    for (long long f = 1; f <= options.frames; ++f) {
        // Frame f ends at f frame lengths of simulated time; its input is queued before it latches.
        if (options.input)
            options.input->Feed(f, static_cast<double>(f) * frameSeconds, engine.PendingInput());
        engine.Step();
        ++summary.frames;
    }
    summary.simulatedSeconds = static_cast<double>(summary.frames) * frameSeconds;
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return summary;
}

std::string FormatSummary(const LevelInfo& level, const HeadlessSummary& s) {
    char text[256];
    std::snprintf(text, sizeof text, ": %lld frames, %.3f simulated seconds, %.3f wall seconds", s.frames,
                  s.simulatedSeconds, s.wallSeconds);
    return "scene " + level.name + " (index " + std::to_string(level.index) + ")" + text;
}

}  // namespace qv
