#pragma once
/// The desktop run of the program: the game in its window on the fixed step, until the window
/// closes or `frames` steps have run; then the capture, if asked for, is written as a PNG.
#include <ostream>
#include <string>

#include "engine/Engine.h"
#include "platform/Headless.h"
#include "platform/InputScript.h"

namespace qv {

struct DesktopRun {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    double stepSeconds = 1.0 / 60;
    long long frames = 0;  ///< 0: until the window closes
    std::string capture;   ///< PNG file of the last presented picture; empty for none
    InputScript* input = nullptr;
    bool hold = false;
    LevelRequest scene;
};

/// Exit code as RunProgram's: 0 done, 1 no display, a broken scene or a failed capture (one
/// line to `err`). Preferences must be open already. Fills the run's summary and last level.
int RunDesktop(const DesktopRun& run, std::ostream& err, HeadlessSummary& summary, LevelInfo& level);

/// Parses "WxH" (each 64..16384); false when it is not that.
bool ParseWindowSize(const std::string& text, int& width, int& height);

}  // namespace qv
