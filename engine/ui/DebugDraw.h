#pragma once
/// Development lines (direction markers, probes). Game code adds lines; the desktop renderer
/// draws `Lines()` each frame; headless runs only keep the list. A line lasts until the frame
/// after its duration (0: the frame it was added in) has passed.
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"

namespace qv {

struct DebugLine {
    Vec3 from, to;
    Color color;
    bool screenSpace = false;  ///< true: x, y in screen pixels (interface lines); false: world
    uint64_t frame = 0;        ///< frame it was added in
    double until = 0;          ///< real time it lasts to
};

class DebugDraw : public Subsystem {
  public:
    /// Adds a line for this frame (and `seconds` of real time beyond it).
    static void Line(Vec3 from, Vec3 to, Color color, bool screenSpace = false, double seconds = 0);

    const std::vector<DebugLine>& Lines() const { return lines_; }

    std::vector<Stage> Stages() const override { return {Stage::UiEvents}; }
    /// Drops the lines of earlier frames whose time is up, before this frame's steps add new ones.
    void OnStage(Stage stage) override;

  private:
    std::vector<DebugLine> lines_;
};

}  // namespace qv
