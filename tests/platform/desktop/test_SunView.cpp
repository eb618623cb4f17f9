// The sun's shadow map: it holds every point of the shadowed part of the view, at the detail a
// 1024 map around a sphere holding it would have, and its texel grid stays put while the
// camera moves.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/desktop/SunView.h"

namespace qv::desktop {
namespace {

/// Where `world` lands on the map, in texels.
glm::vec2 Texel(const SunView& v, Vec3 world) {
    const glm::vec4 clip = v.viewProjection * glm::vec4(world.x, world.y, world.z, 1);
    return (glm::vec2(clip) * 0.5f + 0.5f) * glm::vec2(v.width, v.height);
}

CameraView SideView(Vec3 at, float fieldOfView) {
    CameraView c;
    c.position = at;
    c.rotation = Quat::Euler(8, 0, 0);
    c.fieldOfView = fieldOfView;
    return c;
}

Vec3 Sun() {
    return Quat::Euler(45, -30, 0) * Vec3::Forward();
}

TEST(SunView, HoldsTheShadowedSliceOfTheViewInAFractionOfTheSpheresTexels) {
    struct Case {
        Vec2 screen;
        float fieldOfView;
    };
    for (const Case& c : {Case{{1280, 720}, 40}, Case{{720, 1280}, 40}, Case{{1280, 720}, 60}}) {
        const CameraView cam = SideView({3.3f, 2, -14}, c.fieldOfView);
        const SunView v = FitSunView(cam, c.screen, Sun());
        EXPECT_LT(v.width * v.height, kShadowMapSize * kShadowMapSize * 6 / 10)
            << c.screen.x << " " << c.fieldOfView;
        const float tanHalf = std::tan(c.fieldOfView * kDegToRad * 0.5f);
        const float aspect = c.screen.x / c.screen.y;
        for (float d : {cam.nearClip, kShadowReach * 0.5f, kShadowReach})
            for (float sx : {-1.0f, 0.0f, 1.0f})
                for (float sy : {-1.0f, 0.0f, 1.0f}) {
                    const Vec3 p =
                        cam.position + cam.rotation * Vec3{sx * d * tanHalf * aspect, sy * d * tanHalf, d};
                    const glm::vec2 t = Texel(v, p);
                    // Inside the border of lit texels.
                    EXPECT_GE(t.x, 1);
                    EXPECT_LE(t.x, static_cast<float>(v.width - 1));
                    EXPECT_GE(t.y, 1);
                    EXPECT_LE(t.y, static_cast<float>(v.height - 1));
                }
        // The detail: texels per unit across the sun's rays as on a full map around the sphere.
        const float halfH = kShadowReach * tanHalf;
        const float radius =
            std::sqrt(halfH * halfH * (1 + aspect * aspect) + kShadowReach * kShadowReach * 0.25f);
        const Vec3 across = Cross(Sun(), Vec3{0, 1, 0}).Normalized();
        EXPECT_NEAR(glm::length(Texel(v, cam.position + across) - Texel(v, cam.position)),
                    kShadowMapSize / (2 * radius), 1e-2);
    }
}

TEST(SunView, KeepsItsSizeAndItsTexelGridWhileTheCameraMoves) {
    const SunView first = FitSunView(SideView({0, 2, -14}, 40), {1280, 720}, Sun());
    const Vec3 mark{1.234f, 0.5f, 0.7f};
    const glm::vec2 firstMark = Texel(first, mark);
    for (float x : {0.013f, 0.37f, 5.5f, 41.9f, -17.02f}) {
        const SunView v = FitSunView(SideView({x, 2 + x * 0.1f, -14}, 40), {1280, 720}, Sun());
        EXPECT_EQ(v.width, first.width);
        EXPECT_EQ(v.height, first.height);
        // The mark moves across the map by whole texels only.
        const glm::vec2 moved = Texel(v, mark) - firstMark;
        EXPECT_NEAR(moved.x, std::round(moved.x), 2e-3) << x;
        EXPECT_NEAR(moved.y, std::round(moved.y), 2e-3) << x;
    }
}

}  // namespace
}  // namespace qv::desktop
