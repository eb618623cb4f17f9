#pragma once
/// The headless front end: the game's frame loop on a simulated clock (fixed frames, no window),
/// fed by an optional input script. The same loop the desktop runs, without drawing.
#include <string>

#include "engine/Engine.h"
#include "platform/InputScript.h"

namespace qv {

struct HeadlessOptions {
    long long frames = 600;        ///< frames to run
    double fps = 60;               ///< simulated frames per second
    InputScript* input = nullptr;  ///< fed before each frame when set
    bool holdPointer = false;      ///< the pointer is held down throughout (`--hold`)
};

struct HeadlessSummary {
    long long frames = 0;
    double simulatedSeconds = 0;
    double wallSeconds = 0;
};

/// Installs a simulated clock of 1/fps on the engine (call before the first scene loads, so its
/// created hooks already see the run's clock).
void UseHeadlessClock(double fps);

/// Steps the engine `options.frames` times. The level must be loaded already.
HeadlessSummary RunHeadless(const HeadlessOptions& options);

/// "scene NAME (index I): N frames, S simulated seconds, W wall seconds"
std::string FormatSummary(const LevelInfo& level, const HeadlessSummary& summary);

}  // namespace qv
