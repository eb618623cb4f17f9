/*
 * Stores timed lines in the engine's DebugDraw subsystem and prunes them once per stage run.
 */
#include "engine/ui/DebugDraw.h"

#include <algorithm>

namespace qv {

void DebugDraw::Line(Vec3 from, Vec3 to, Color color, bool screenSpace, double seconds) {
    Engine& e = Engine::Get();
    const TimeState& t = e.Time();
    e.GetSubsystem<DebugDraw>().lines_.push_back(
        {from, to, color, screenSpace, t.frameCount, t.realtimeSinceStartup + seconds});
}

void DebugDraw::OnStage(Stage) {
    const TimeState& t = Engine::Get().Time();
    std::erase_if(lines_, [&](const DebugLine& l) {
        // Both tests must hold, so a line with zero seconds still survives the frame that added
        // it.
        return l.frame < t.frameCount && l.until < t.realtimeSinceStartup;
    });
}

}  // namespace qv
