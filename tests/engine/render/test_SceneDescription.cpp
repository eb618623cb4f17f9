// The 3D part of the frame description, read from a fixture scene: what is drawn, where, and
// which frames gather at all.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Resources.h"
#include "engine/level/Levels.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Ui.h"
#include "tests/support/Classes.h"

namespace qv::test {
namespace {

class SceneDescription : public ::testing::Test {
  protected:
    void SetUp() override {
        Resources::SetRoots({std::filesystem::path(QUORVEL_TEST_FIXTURES) / "render"});
        Engine::Reset();
        Engine::Get().SetClock(std::make_unique<SimulatedClock>(1.0 / 60));
        RegisterClasses<Classes::Ui, Classes::Render>();
        InstallLevelModule();
        Engine::Get().LoadNow({-1, "knight"});
    }
    void TearDown() override { Engine::Get().Shutdown(); }
    static const MeshInstance* Mesh(const FrameDescription& f, const std::string& object) {
        for (const MeshInstance& m : f.meshes) {
            if (m.object == object) return &m;
        }
        return nullptr;
    }
};

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(SceneDescription, TheKnightsPartsAreDrawnWhereTheKnightStands) {
    const FrameDescription f = RenderSystem::Gather({1280, 720});
    const MeshInstance* body = Mesh(f, "Body");
    const MeshInstance* sword = Mesh(f, "Sword");
    ASSERT_TRUE(body && sword);
    // The knight at (3, 0, 0.5) turned about y: its body's centre is lifted, its sword
    // (held at -0.6 on its own x) lies on the world's +x side.
    ExpectNear(body->world.Translation(), {3, 0.9f, 0.5f});
    ExpectNear(sword->world.Translation(), {3.6f, 0.9f, 0.5f});
    EXPECT_TRUE(body->castShadow);
    EXPECT_EQ(body->shape, PrimitiveShape::Capsule);
    // The unit capsule is two units tall: a body of height 1 scales it by a half.
    ExpectNear(body->world.TransformPoint({0, 1, 0}), {3, 1.4f, 0.5f});
    // The box's size spans the unit cube; turned, its far end points the other way.
    ExpectNear(sword->world.TransformPoint({0.5f, 0, 0}), {3.6f - 0.35f, 0.9f, 0.5f});
    EXPECT_FLOAT_EQ(sword->color.b, 0.95f);
    const MeshInstance* floor = Mesh(f, "Floor");
    ASSERT_TRUE(floor);
    EXPECT_FLOAT_EQ(floor->emission.r, 0.1f);
}

TEST_F(SceneDescription, InactiveObjectsAndDisabledRenderersAreNotDrawn) {
    FrameDescription f = RenderSystem::Gather({1280, 720});
    EXPECT_EQ(Mesh(f, "Hidden"), nullptr);
    EXPECT_EQ(Mesh(f, "Switched"), nullptr);
    EXPECT_EQ(f.meshes.size(), 3u);
    Engine::Get().Find("Knight")->SetActive(false);
    f = RenderSystem::Gather({1280, 720});
    EXPECT_EQ(Mesh(f, "Body"), nullptr);
    EXPECT_EQ(Mesh(f, "Sword"), nullptr);
    EXPECT_NE(Mesh(f, "Floor"), nullptr);
}

TEST_F(SceneDescription, TheCameraFollowsItsTargetAndTheLightsAreListed) {
    Engine::Get().Find("Knight")->SetPosition({7, 1, 0});
    Engine::Get().Step();
    const FrameDescription f = RenderSystem::Gather({1280, 720});
    ExpectNear(f.camera.position, {7, 3, -10});
    EXPECT_FLOAT_EQ(f.camera.fieldOfView, 35);
    ASSERT_EQ(f.lights.size(), 2u);
    EXPECT_EQ(f.lights[0].kind, LightKind::Directional);
    ExpectNear(f.lights[0].direction, {0, -1, 0});  // turned 90 about x: straight down
    EXPECT_FLOAT_EQ(f.lights[0].intensity, 0.8f);
    EXPECT_EQ(f.lights[1].kind, LightKind::Point);
    ExpectNear(f.lights[1].position, {1, 2, 0});
}

TEST_F(SceneDescription, TheCameraEasesTowardsItsTargetOnScaledTime) {
    Camera* cam = Engine::Get().Find("Camera")->GetComponent<Camera>();
    cam->smoothing = 5;
    Engine::Get().Step();  // the first frame snaps
    Engine::Get().Find("Knight")->SetPosition({13, 0, 0.5f});
    Engine::Get().Step();
    const float x = Engine::Get().Find("Camera")->Position().x;
    EXPECT_GT(x, 3.0f);
    EXPECT_LT(x, 13.0f);
    Engine::Get().SetTimeScale(0);
    Engine::Get().Step();
    EXPECT_FLOAT_EQ(Engine::Get().Find("Camera")->Position().x, x);
}

/// What a view shows around `target`, in world units at the target's depth.
struct Seen {
    float ahead;     ///< from the target to the right edge
    float fromLeft;  ///< from the left edge to the target
    float width;
};

Seen SeenAround(const CameraView& v, Vec3 target, Vec2 screen) {
    const Vec3 to = target - v.position;
    const float depth = Dot(to, (v.rotation * Vec3::Forward()).Normalized());
    const float half = depth * std::tan(v.fieldOfView * kDegToRad / 2) * screen.x / screen.y;
    const float side = Dot(to, (v.rotation * Vec3::Right()).Normalized());
    return {half - side, half + side, 2 * half};
}

TEST_F(SceneDescription, EveryWindowShapeShowsWhatLiesAheadAndTheCameraObjectStaysPut) {
    Engine::Get().Step();
    const Vec3 knight = Engine::Get().Find("Knight")->Position();
    const Vec3 placed = Engine::Get().Find("Camera")->Position();
    const Seen wide = SeenAround(RenderSystem::Gather({1280, 720}).camera, knight, {1280, 720});
    const Vec2 shapes[] = {{720, 1280}, {1080, 1920}, {960, 1280}, {1000, 1000},
                           {1280, 960}, {1280, 720},  {2560, 1080}};
    for (const Vec2 screen : shapes) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        const CameraView v = RenderSystem::Gather(screen).camera;
        const Seen seen = SeenAround(v, knight, screen);
        EXPECT_GE(seen.ahead, 0.9f * wide.ahead);
        EXPECT_GE(seen.fromLeft, seen.width / 6 - 1e-3f);
        EXPECT_GE(seen.width, wide.width * 9 / 16 - 1e-3f) << "as wide as a 16:9 window is tall, at least";
        // Only the picture changes: the camera object, what the game reads, and where the scene
        // is heard from are the same in every window.
        ExpectNear(Engine::Get().Find("Camera")->Position(), placed);
        ExpectNear(v.listener, placed);
        if (screen.x / screen.y >= 16.0f / 9) ExpectNear(v.position, placed);
    }
}

class Recording final : public RenderBackend {
  public:
    explicit Recording(std::vector<uint64_t>& frames) : frames_(frames) {}
    void Submit(const FrameDescription& f) override { frames_.push_back(f.frame); }

  private:
    std::vector<uint64_t>& frames_;
};

TEST_F(SceneDescription, OnlyFramesFollowedByAPictureAreGathered) {
    RenderSystem& r = Engine::Get().GetSubsystem<RenderSystem>();
    EXPECT_FALSE(r.Backend().WantsFrames());  // headless: the null backend wants none
    std::vector<uint64_t> frames;
    r.SetBackend(std::make_unique<Recording>(frames));
    for (int picture = 0; picture < 2; ++picture) {
        // Three fixed steps per picture: only the last gathers.
        for (int i = 0; i < 3; ++i) {
            r.SetPresentFollows(i == 2);
            Engine::Get().Step();
        }
    }
    EXPECT_EQ(frames, (std::vector<uint64_t>{3, 6}));
}

}  // namespace
}  // namespace qv::test
