#pragma once
/// The canvas part of the frame description: every drawn element of every active canvas,
/// back to front in the order the pointer event system hit-tests them front to back.
#include <vector>

#include "engine/Math.h"
#include "engine/render/FrameDescription.h"

namespace qv {

/// Appends the legacy screen texts, then each canvas by sorting order in pre-order, for a screen
/// of `screen` drawable pixels. Alphas are multiplied down the canvas groups.
void GatherCanvas(Vec2 screen, std::vector<CanvasItem>& out);

}  // namespace qv
