#pragma once
/// How a follow camera's picture fits the window's shape. Levels place their cameras for a 16:9
/// window; in a narrower one the same field of view would show little beyond the followed object.
/// So, in the picture only, a window taller than it is wide shows at least as much width as it
/// has height (the vertical field of view widens; the camera stays where it is), and a window
/// narrower than 16:9 moves the view ahead until its right edge lies where a 16:9 window's would,
/// keeping the followed object at least a sixth of the width from the left edge. The camera
/// object itself never moves for the window: what the game reads (and a replay's digest) is the
/// same at every window shape.
#include "engine/Math.h"
#include "engine/render/FrameDescription.h"

namespace qv {

/// The shape the levels' cameras are placed for.
constexpr float kFramingAspect = 16.0f / 9.0f;
/// The least share of the visible width between the followed object and the left edge.
constexpr float kFramingMargin = 1.0f / 6.0f;

/// `view` as drawn on a screen of `screen` pixels while following an object at `target`.
CameraView FrameForScreen(CameraView view, Vec3 target, Vec2 screen);

}  // namespace qv
