// Drawn-only motion: a part with a PartMotion is drawn turned while its figure's clip plays,
// the parts below it follow, and the scene's objects stay where they are; a figure that is gone
// leaves remains in the picture that go down and then vanish. And a new scene fades in from
// black, the first scene of a run at once.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Resources.h"
#include "engine/anim/Anim.h"
#include "engine/anim/Animation.h"
#include "engine/level/Levels.h"
#include "engine/render/Feedback.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Ui.h"

namespace qv::test {
namespace {

class PartMotionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Resources::SetRoots({std::filesystem::path(QUORVEL_TEST_FIXTURES) / "render"});
        Engine::Reset();
        Engine::Get().SetClock(std::make_unique<SimulatedClock>(1.0 / 60));
        RegisterUiClasses(ClassRegistry::Get());
        RegisterAnimClasses(ClassRegistry::Get());
        RegisterRenderClasses(ClassRegistry::Get());
        InstallLevelModule();
    }
    void TearDown() override { Engine::Get().Shutdown(); }
    static Vec3 Drawn(const FrameDescription& f, const std::string& object, Vec3 local = {}) {
        for (const MeshInstance& m : f.meshes)
            if (m.object == object) return m.world.TransformPoint(local);
        ADD_FAILURE() << object << " is not drawn";
        return {};
    }
};

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST_F(PartMotionTest, APlayingClipTurnsThePartAndWhatHangsFromItInThePictureOnly) {
    Engine& e = Engine::Get();
    e.LoadNow({-1, "figure"});
    SceneObject* figure = e.Find("Figure");
    ASSERT_NE(figure, nullptr);
    // Stopped: drawn as the scene stands.
    ExpectNear(Drawn(RenderSystem::Gather({1280, 720}), "Hand"), {2, 0.5f, 0});
    auto* anim = figure->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    anim->SetNormalizedTime("run", 0.25f);  // the swing's peak: 30 degrees about z
    anim->Play("run");
    const FrameDescription f = RenderSystem::Gather({1280, 720});
    const float a = 30 * kDegToRad;
    ExpectNear(Drawn(f, "Hand"), {2 + 0.5f * std::sin(a), 1 - 0.5f * std::cos(a), 0});
    // The arm turns about its own origin, the shoulder, which stays put.
    ExpectNear(Drawn(f, "Arm", {0, 0.5f, 0}), {2, 1, 0});
    // The objects themselves never moved.
    ExpectNear(e.Find("Hand")->Position(), {2, 0.5f, 0});
    EXPECT_EQ(e.Find("Arm")->LocalRotation().w, 1.0f);
}

TEST_F(PartMotionTest, AGoneFiguresRemainsGoDownAtItsFeetOrPastThemAndVanishAfterTheirTimeOrScene) {
    Engine& e = Engine::Get();
    struct Case {
        const char* name;
        Feedback::Fall how;
        float lowest, highest;  ///< where every piece lies 0.7 s on, above the feet
        bool behind;            ///< thrown back against the run
    };
    for (const Case c : {Case{"flung", Feedback::Fall::Flung, 0.0f, 0.3f, true},
                         Case{"plunge", Feedback::Fall::Plunge, -5.0f, -0.5f, true},
                         Case{"heap", Feedback::Fall::Heap, 0.0f, 0.3f, false}}) {
        SCOPED_TRACE(c.name);
        e.LoadNow({-1, "figure"});
        SceneObject* figure = e.Find("Figure");
        ASSERT_NE(figure, nullptr);
        Feedback::Get().Remains(*figure, c.how, 1.0f);
        figure->SetActive(false);
        auto remains = [] {
            std::vector<Vec3> at;
            for (const MeshInstance& m : RenderSystem::Gather({1280, 720}).meshes) {
                EXPECT_NE(m.object, "Arm") << "the figure itself is gone";
                if (m.object == "Feedback remains") at.push_back(m.world.Translation());
            }
            return at;
        };
        e.Step();
        ASSERT_EQ(remains().size(), 2u) << "the arm and the hand, as they stood";
        for (int i = 0; i < 42; ++i) e.Step();  // 0.7 s: down, not yet shrinking
        const std::vector<Vec3> down = remains();
        ASSERT_EQ(down.size(), 2u);
        for (const Vec3 p : down) {
            EXPECT_GT(p.y, c.lowest);
            EXPECT_LT(p.y, c.highest);
            if (c.behind) {
                EXPECT_LT(p.x, 2.0f) << "thrown back against the run";
            }
        }
        for (int i = 0; i < 20; ++i) e.Step();
        EXPECT_TRUE(remains().empty()) << "gone after their time";
    }
    // What a scene asked for ends with it.
    e.LoadNow({-1, "figure"});
    Feedback::Get().Remains(*e.Find("Figure"), Feedback::Fall::Heap, 1.0f);
    e.LoadNow({-1, "knight"});
    e.Step();
    for (const MeshInstance& m : RenderSystem::Gather({1280, 720}).meshes)
        EXPECT_NE(m.object, "Feedback remains") << "the remains followed into the next scene";
    Feedback::Get().SetEnabled(false);
    e.LoadNow({-1, "figure"});
    Feedback::Get().Remains(*e.Find("Figure"), Feedback::Fall::Heap, 1.0f);
    e.Find("Figure")->SetActive(false);
    e.Step();
    for (const MeshInstance& m : RenderSystem::Gather({1280, 720}).meshes)
        EXPECT_NE(m.object, "Feedback remains") << "effects off: nothing is kept";
}

TEST_F(PartMotionTest, ANewSceneFadesInFromBlackAndTheFirstShowsAtOnce) {
    Engine& e = Engine::Get();
    e.LoadNow({-1, "knight"});
    e.Step();
    EXPECT_EQ(RenderSystem::Gather({1280, 720}).fade, 0.0f);
    e.LoadNow({-1, "figure"});
    e.Step();
    EXPECT_GT(RenderSystem::Gather({1280, 720}).fade, 0.9f);
    for (int i = 0; i < RenderSystem::kFadeFrames / 2; ++i) e.Step();
    const float half = RenderSystem::Gather({1280, 720}).fade;
    EXPECT_GT(half, 0.3f);
    EXPECT_LT(half, 0.7f);
    for (int i = 0; i < RenderSystem::kFadeFrames; ++i) e.Step();
    EXPECT_EQ(RenderSystem::Gather({1280, 720}).fade, 0.0f);
}

}  // namespace
}  // namespace qv::test
