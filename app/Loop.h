#pragma once
/// The program's one frame loop, over whichever front end the command line chose.
#include "platform/FrontEnd.h"
#include "platform/Headless.h"
#include "replay/InputScript.h"
#include "replay/Recording.h"

namespace qv {

/// Runs the engine's fixed steps as the front end asks until it says the run is over, feeding
/// `input` (when set) before each step. The engine's clock must already step by
/// `frontEnd.StepSeconds()` and the first level be loaded. `observer` (a recorder, a replay)
/// hears of every step; it may end the run after one.
RunSummary RunLoop(FrontEnd& frontEnd, InputScript* input, StepObserver* observer = nullptr);

}  // namespace qv
