/*
 * Drives the loop by a step count instead of a clock: StepsDue counts each step it grants, and
 * PollInput ends the run once the frame budget is reached.
 */
#include "platform/Headless.h"

#include <cstdio>

namespace qv {

void HeadlessFrontEnd::Open() {}

bool HeadlessFrontEnd::PollInput(InputQueue&) {
    return steps_ < options_.frames;
}

int HeadlessFrontEnd::StepsDue() {
    ++steps_;
    return 1;
}

std::string FormatSummary(const LevelInfo& level, const RunSummary& s) {
    char text[256];
    std::snprintf(text, sizeof text, ": %lld frames, %.3f simulated seconds, %.3f wall seconds", s.frames,
                  s.simulatedSeconds, s.wallSeconds);
    // The name is joined outside the fixed buffer, so its length cannot cut the figures.
    return "scene " + level.name + " (index " + std::to_string(level.index) + ")" + text;
}

}  // namespace qv
