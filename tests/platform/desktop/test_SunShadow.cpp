// The window's lighting as a player sees it: the sun's shadow of the knight lies on the ground
// where the light through the knight meets it, and the same moment drawn twice is the same
// picture (nothing in the drawing depends on the wall clock or on what was drawn before).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "tests/support/WindowPictures.h"

namespace qv::test {
namespace {

class SunShadow : public WindowPictures {
  protected:
    void SetUp() override {
        WindowPictures::SetUp();
        if (IsSkipped()) return;
        Engine& engine = Engine::Get();
        // The knight stands still at the start of level 1, on the grass.
        engine.LoadNow({-1, "level1"});
        for (int i = 0; i < 30; ++i) {
            front_->PollInput(engine.PendingInput());
            engine.Step();
        }
    }

    /// The mean brightness of the 7 x 7 pixels around where `world` is seen.
    double BrightnessAt(const FrameImage& p, Vec3 world) const {
        const CameraView& camera = front_->Renderer().Frame().camera;
        const std::optional<Vec2> at = desktop::ProjectToScreen(
            camera, {static_cast<float>(p.width), static_cast<float>(p.height)}, world);
        EXPECT_TRUE(at);
        if (!at) return 0;
        const int cx = static_cast<int>(at->x), cy = p.height - 1 - static_cast<int>(at->y);
        double sum = 0;
        int n = 0;
        for (int y = std::max(cy - 3, 0); y <= std::min(cy + 3, p.height - 1); ++y)
            for (int x = std::max(cx - 3, 0); x <= std::min(cx + 3, p.width - 1); ++x) {
                const size_t i =
                    (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 3;
                sum += p.rgb[i] + p.rgb[i + 1] + p.rgb[i + 2];
                ++n;
            }
        return sum / (3.0 * n);
    }
};

TEST_F(SunShadow, TheKnightsShadowFallsOnTheGroundWhereTheSunlightThroughItLands) {
    SceneObject* knight = Engine::Get().Find("Knight");
    ASSERT_NE(knight, nullptr);
    const FrameImage seen = Look();
    Vec3 sun{0, -1, 0};
    for (const LightDesc& l : front_->Renderer().Frame().lights)
        if (l.kind == LightKind::Directional) {
            sun = l.direction;
            break;
        }
    ASSERT_LT(sun.y, -0.2f) << "level 1's sun shines from above";
    // The ray through the knight's chest, down to the grass's top.
    const Vec3 chest = knight->Position() + Vec3{0, 1.0f, 0};
    const Vec3 shadow = chest + sun * (-chest.y / sun.y);
    const Vec3 beside = shadow + Vec3{3.0f, 0, 0};
    const double under = BrightnessAt(seen, shadow), lit = BrightnessAt(seen, beside);
    EXPECT_LT(under, lit * 0.85) << "under the knight " << under << ", beside it " << lit;
    // With the knight gone the same ground is lit like its surroundings: the dark was its shadow.
    knight->SetActive(false);
    const FrameImage without = Look();
    knight->SetActive(true);
    EXPECT_GT(BrightnessAt(without, shadow), lit * 0.9);
}

TEST_F(SunShadow, AMomentDrawnTwiceIsTheSamePicture) {
    const FrameImage first = Look();
    const FrameImage second = Look();
    ASSERT_EQ(first.width, second.width);
    ASSERT_EQ(first.height, second.height);
    EXPECT_TRUE(first.rgb == second.rgb);
    // And after other pictures in between (the shadow map and the off-screen picture are reused).
    SceneObject* knight = Engine::Get().Find("Knight");
    ASSERT_NE(knight, nullptr);
    knight->SetActive(false);
    Look();
    knight->SetActive(true);
    EXPECT_TRUE(Look().rgb == first.rgb);
}

}  // namespace
}  // namespace qv::test
