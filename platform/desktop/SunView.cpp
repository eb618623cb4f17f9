#include "platform/desktop/SunView.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace qv::desktop {
namespace {

/// A side of the map in texels for `extent` world units, with its border of lit texels.
int MapSide(float extent, float texel) {
    constexpr int kStep = 64;
    const int texels = static_cast<int>(std::ceil(extent / texel)) + 2;
    return std::clamp((texels + kStep - 1) / kStep * kStep, kStep, 2048);
}

}  // namespace

SunView FitSunView(const CameraView& cam, Vec2 screen, Vec3 sunDirection) {
    const glm::quat turn(cam.rotation.w, cam.rotation.x, cam.rotation.y, cam.rotation.z);
    const glm::mat4 world =
        glm::translate(glm::mat4(1), glm::vec3(cam.position.x, cam.position.y, cam.position.z)) *
        glm::mat4_cast(turn);
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
    const float tanHalf = std::tan(glm::radians(cam.fieldOfView) * 0.5f);
    const float halfH = kShadowReach * tanHalf;
    const float radius =
        std::sqrt(halfH * halfH * (1 + aspect * aspect) + kShadowReach * kShadowReach * 0.25f);
    const float texel = 2 * radius / kShadowMapSize;
    const glm::vec3 dir = glm::normalize(glm::vec3(sunDirection.x, sunDirection.y, sunDirection.z));
    const glm::vec3 up = std::fabs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The slice's corners in the sun's axes (the camera looks along its +z).
    const glm::mat4 axes = glm::lookAt(glm::vec3(0), dir, up);
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const float d = i & 4 ? kShadowReach : cam.nearClip;
        const glm::vec4 corner((i & 1 ? d : -d) * tanHalf * aspect, (i & 2 ? d : -d) * tanHalf, d, 1);
        const glm::vec3 p(axes * world * corner);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    SunView out{glm::mat4(1), MapSide(hi.x - lo.x, texel), MapSide(hi.y - lo.y, texel)};
    // The sun stands as far off as before the box was fitted, so depths keep their precision.
    const glm::vec3 centre(glm::inverse(axes) * glm::vec4((lo + hi) * 0.5f, 1));
    const glm::mat4 view = glm::lookAt(centre - dir * radius * 2.0f, centre, up);
    const glm::vec2 half(static_cast<float>(out.width) * 0.5f, static_cast<float>(out.height) * 0.5f);
    glm::mat4 proj =
        glm::ortho(-half.x * texel, half.x * texel, -half.y * texel, half.y * texel, 0.0f, radius * 4.0f);
    // The world's origin on a texel corner: the grid is the world's, not the camera's.
    const glm::vec2 at = glm::vec2(proj * view * glm::vec4(0, 0, 0, 1)) * half;
    const glm::vec2 snap = (glm::round(at) - at) / half;
    proj[3][0] += snap.x;
    proj[3][1] += snap.y;
    out.viewProjection = proj * view;
    return out;
}

}  // namespace qv::desktop
