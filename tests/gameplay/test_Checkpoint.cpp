// Checkpoint statues: reaching one, reaching it again, and being shown reached by a respawn.
#include "engine/SceneObject.h"
#include "gameplay/Checkpoint.h"
#include "gameplay/Persistency.h"
#include "tests/gameplay/GameplayFixture.h"

namespace qv::test {
namespace {

// Builds a level with two statues and calls their trigger handler directly with a plain body, so
// no physics or movement is involved. Loading the level runs the builder, which fills in the
// statue pointers, and the first step then starts the components. The tests read three results
// together: the statue's own lights, the current statue held by Persistency, and the level number
// stored in the preferences.
class CheckpointTest : public GameplayTest {
  protected:
    void SetUp() override {
        GameplayTest::SetUp();
        AddLevel(3, "level3", [this] {
            Engine& e = Engine::Get();
            e.CreateObject("Persistency")->AddComponent<Persistency>();
            first = MakeStatue("Checkpoint", {2, 0, 0});
            second = MakeStatue("Checkpoint2", {9, 0, 0});
        });
        Load(3);
        body = E().CreateObject("Body")->AddComponent<BoxCollider>();
        body->isTrigger = true;
        Steps(1);
    }
    static SceneObject* MakeStatue(const char* name, Vec3 at) {
        Engine& e = Engine::Get();
        // The batch lasts until the function returns, so the statue is completed within it,
        // children and sound settings included. The shine starts inactive and the particles
        // silent, so that either being on later is the work of Checkpoint.
        Engine::CreationBatch batch(e);
        SceneObject* statue = e.CreateObject(name);
        statue->SetPosition(at);
        statue->AddComponent<AudioSource>()->playOnAwake = false;
        statue->AddComponent<Checkpoint>();
        e.CreateObject("shine", statue)->SetActive(false);
        e.CreateObject("particle", statue)->AddComponent<ParticleSystem>()->playOnAwake = false;
        return statue;
    }
    bool Shining(SceneObject* statue) { return statue->FindChild("shine")->ActiveSelf(); }

    SceneObject* first = nullptr;
    SceneObject* second = nullptr;
    Collider* body = nullptr;
};

TEST_F(CheckpointTest, ReachingAStatueLightsItAndMakesItCurrent) {
    LogCapture quiet;  // the statue has no sound clip here
    second->GetComponent<Checkpoint>()->OnTriggerEnter(*body);
    EXPECT_TRUE(Shining(second));
    EXPECT_TRUE(second->FindChild("particle")->GetComponent<ParticleSystem>()->IsPlaying());
    EXPECT_EQ(Persistency::checkpointStatue.Get(), second);
    EXPECT_EQ(Prefs::Get().GetInt("checkpointLevel", 0), 3);
}

TEST_F(CheckpointTest, ReachedStatueIgnoresLaterTouches) {
    LogCapture quiet;
    second->GetComponent<Checkpoint>()->OnTriggerEnter(*body);
    // Both results of the first touch are undone by hand. A second touch that was still handled
    // would make this statue current again or write the key back, and one of the two checks would
    // show it.
    Persistency::SetCheckpoint(first);
    Prefs::Get().DeleteKey("checkpointLevel");
    second->GetComponent<Checkpoint>()->OnTriggerEnter(*body);
    EXPECT_EQ(Persistency::checkpointStatue.Get(), first);
    EXPECT_FALSE(Prefs::Get().HasKey("checkpointLevel"));
}

TEST_F(CheckpointTest, SetCheckedShowsReachedWithoutMakingCurrent) {
    // Made after the setup's step, and no step follows, so the message reaches a statue that has
    // not started. It must light the shine without the particles of a real arrival, and leave the
    // first statue, current since the start, in place.
    SceneObject* fresh = MakeStatue("Fresh", {5, 0, 0});  // not started yet
    E().SendMessage(*fresh, "SetChecked");
    EXPECT_TRUE(Shining(fresh));
    EXPECT_FALSE(fresh->FindChild("particle")->GetComponent<ParticleSystem>()->IsPlaying());
    EXPECT_EQ(Persistency::checkpointStatue.Get(), first);
    EXPECT_FALSE(Prefs::Get().HasKey("checkpointLevel"));
}

}  // namespace
}  // namespace qv::test
