#include "app/Loop.h"

#include <chrono>

#include "app/StopSignals.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/render/RenderSystem.h"
#include "platform/QuitRequest.h"

namespace qv {
namespace {
/// A caught SIGINT or SIGTERM ends the run before its next frame, as its frame limit would.
bool StoppedBySignal() {
    const std::string signal = StopSignals::Caught();
    if (!signal.empty()) Log("Stopped by " + signal + ": the run ends here");
    return !signal.empty();
}
}  // namespace

RunSummary RunLoop(FrontEnd& frontEnd, InputScript* input, StepObserver* observer) {
    Engine& engine = Engine::Get();
    const double step = frontEnd.StepSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    RunSummary summary;
    bool over = false;
    while (!over && !StoppedBySignal() && frontEnd.PollInput(engine.PendingInput())) {
        for (int due = frontEnd.StepsDue(); due > 0; --due) {
            ++summary.frames;
            // Only the last step before a picture gathers what the picture shows.
            if (RenderSystem* render = engine.FindSubsystem<RenderSystem>())
                render->SetPresentFollows(due == 1);
            // Step f ends at f steps of simulated time; its scripted input is queued before it latches.
            if (input)
                input->Feed(summary.frames, static_cast<double>(summary.frames) * step,
                            engine.PendingInput());
            if (observer) observer->BeforeStep(summary.frames);
            engine.Step();
            if (observer && !observer->AfterStep(summary.frames)) over = true;
            if (over || QuitRequest::Requested()) break;
        }
        frontEnd.Present();
        // The frame that asked to quit is finished and shown; the program then shuts down.
        if (QuitRequest::Requested()) break;
    }
    summary.simulatedSeconds = static_cast<double>(summary.frames) * step;
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return summary;
}

}  // namespace qv
