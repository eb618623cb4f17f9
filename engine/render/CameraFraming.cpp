#include "engine/render/CameraFraming.h"

#include <algorithm>
#include <cmath>

namespace qv {

CameraView FrameForScreen(CameraView view, Vec3 target, Vec2 screen) {
    if (screen.x <= 0 || screen.y <= 0) return view;
    const float aspect = screen.x / screen.y;
    if (aspect >= kFramingAspect) return view;
    const Vec3 forward = (view.rotation * Vec3::Forward()).Normalized();
    const Vec3 right = (view.rotation * Vec3::Right()).Normalized();
    const Vec3 toTarget = target - view.position;
    const float depth = Dot(toTarget, forward);
    if (depth <= 0) return view;
    const float height =
        2 * depth * std::tan(view.fieldOfView * kDegToRad / 2);  // seen at the target's depth

    // Widen the field until the width seen at the target's depth is at least the height there was:
    // from the same place, so fog, shadows and the backdrop see the camera where the level put it.
    const float widen = std::max(1.0f, 1 / aspect);
    view.fieldOfView = 2 * std::atan(std::tan(view.fieldOfView * kDegToRad / 2) * widen) * kRadToDeg;
    const float width = height * widen * aspect;

    // Then ahead, as far as a 16:9 window would see, while the target keeps its margin.
    const float wanted = (height * kFramingAspect - width) / 2;
    const float fromLeft = width / 2 + Dot(toTarget, right);
    const float shift = std::clamp(fromLeft - kFramingMargin * width, 0.0f, wanted);
    view.position += right * shift;
    return view;
}

}  // namespace qv
