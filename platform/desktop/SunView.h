#pragma once
/// Where the sun's shadow map lies: the sun's orthographic view of the part of the camera's view
/// near enough for shadows, and the map's size in texels.
#include <glm/glm.hpp>

#include "engine/render/FrameDescription.h"

namespace qv::desktop {

/// The detail of the shadows: the texels of a map this many across a sphere around the shadowed
/// part of the view.
inline constexpr int kShadowMapSize = 1024;
/// How far from the camera the sun's shadows reach: past the plane the level is played in.
inline constexpr float kShadowReach = 22;

struct SunView {
    glm::mat4 viewProjection;   ///< world to the sun's clip space
    int width = 0, height = 0;  ///< of the shadow map, in texels
};

/// The box around the shadowed slice of the view (from the near plane to kShadowReach) in the
/// sun's axes. Its texels are as large as a kShadowMapSize map's around the sphere holding the
/// slice, whatever the box's shape, and the world's texel grid stays put: the box's centre is
/// snapped to whole texels, so shadow edges stand still while the camera moves instead of
/// crawling. Its size is rounded up to steps of 64 texels, so it changes only with the view's
/// shape (field of view, aspect, the camera's or the sun's turn), never with its place.
SunView FitSunView(const CameraView& camera, Vec2 screen, Vec3 sunDirection);

}  // namespace qv::desktop
