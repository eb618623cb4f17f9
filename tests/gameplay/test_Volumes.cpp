// Jump, kill and exit volumes answer the knight only.
#include "engine/SceneObject.h"
#include "gameplay/Death.h"
#include "gameplay/JumpDetector.h"
#include "gameplay/NextLevel.h"
#include "tests/gameplay/GameplayFixture.h"

namespace qv::test {
namespace {

// Calls a volume's OnTriggerEnter directly with one of two colliders, the box of a plain rock and
// the knight's controller, and compares the game state after each. SetUp loads level 1 and makes
// both visitors, then MakeVolume builds the trigger object for the component under test. The rock
// goes first in the tests, because the knight's entry changes the very state that the rock's check
// reads.
class VolumesTest : public GameplayTest {
  protected:
    void SetUp() override {
        GameplayTest::SetUp();
        AddLevel(1, "here", [] {});
        AddLevel(2, "there", [] {});
        AddTemplate("Particles", [] { return Engine::Get().CreateObject("Particles"); });
        Load(1);
        knight = MakeKnight();
        SceneObject* rock = E().CreateObject("Rock");
        rock->SetPosition({50, 0, 0});
        other = rock->AddComponent<BoxCollider>();
        Steps(1);
    }
    template <class V>
    V* MakeVolume() {
        SceneObject* o = E().CreateObject("Volume");
        o->SetPosition({0, -50, 0});
        o->AddComponent<BoxCollider>()->isTrigger = true;
        return o->AddComponent<V>();
    }
    Collider& KnightBody() { return *knight->GetComponent<CharacterController>(); }
    SceneObject* knight = nullptr;
    Collider* other = nullptr;
};

TEST_F(VolumesTest, JumpVolume) {
    auto* volume = MakeVolume<JumpDetector>();
    volume->OnTriggerEnter(*other);
    EXPECT_EQ(knight->GetComponent<CharacterMover>()->jumpVelocity, 0);
    volume->OnTriggerEnter(KnightBody());
    EXPECT_EQ(knight->GetComponent<CharacterMover>()->jumpVelocity, 1);
}

TEST_F(VolumesTest, KillVolume) {
    LogCapture quiet;
    auto* volume = MakeVolume<Death>();
    volume->OnTriggerEnter(*other);
    EXPECT_TRUE(knight->ActiveSelf());
    volume->OnTriggerEnter(KnightBody());
    EXPECT_FALSE(knight->ActiveSelf());
}

TEST_F(VolumesTest, LevelExit) {
    auto* volume = MakeVolume<NextLevel>();
    volume->nextLevelName = "there";
    volume->OnTriggerEnter(*other);
    // The loaded level is read after a full frame, here and below, so a change of level that waits
    // for the next frame would be seen for the rock as well as for the knight.
    Steps(1);
    EXPECT_EQ(E().LoadedLevel().index, 1);
    volume->OnTriggerEnter(KnightBody());
    Steps(1);
    EXPECT_EQ(E().LoadedLevel().index, 2);
}

}  // namespace
}  // namespace qv::test
