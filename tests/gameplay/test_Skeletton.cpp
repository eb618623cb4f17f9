// The skeleton: patrol, beacons, the strike cycle, the knight's movement in its sight, the reset
// after the knight's death, and the sword and sight volumes on the knight's side.
#include "gameplay/EnemyDeath.h"
#include "gameplay/KnightSight.h"
#include "gameplay/SkelettonBeacon.h"
#include "tests/gameplay/MechanismFixture.h"

namespace qv::test {
namespace {

using State = Skeletton::EnemyState;

class SkelettonTest : public MechanismTest {
  protected:
    /// The states seen at the end of each frame, a repeat counted once, until `stop` or 3 s.
    std::vector<State> RunStates(Skeletton* bob, State stop) {
        std::vector<State> seen;
        for (int i = 0; i < 150; ++i) {
            Steps(1);
            if (seen.empty() || seen.back() != bob->state) seen.push_back(bob->state);
            if (bob->state == stop) break;
        }
        return seen;
    }
    /// Runs a wind-up through to the waiting state.
    void ToWait(Skeletton* bob) {
        bob->BeginAttack();
        ASSERT_EQ(RunStates(bob, State::wait).back(), State::wait);
    }
};

TEST_F(SkelettonTest, PatrolsWithoutVerticalMovementAndTurnsAtBeacons) {
    // High in the air with no floor: a skeleton never falls, it walks on.
    Skeletton* bob = MakeSkeleton({0, 5, 0}, false);
    SceneObject* beacon = E().CreateObject("Beacon");
    beacon->SetPosition({1.5f, 5.8f, 0});
    auto* box = beacon->AddComponent<BoxCollider>();
    box->size = {0.2f, 2, 1};
    box->isTrigger = true;
    beacon->AddComponent<SkelettonBeacon>();

    Steps(1);
    EXPECT_NEAR((bob->Owner().Rotation() * Vec3::Right()).x, -1, 1e-5) << "turned half a turn";
    float x = bob->Owner().Position().x;
    Steps(10);
    EXPECT_NEAR(bob->Owner().Position().x - x, 10 * 0.02f, 1e-4) << "toward +x at speed 1";
    // The capsule (radius 0.3) meets the beacon's face at x = 1.4.
    for (int i = 0; i < 100 && !bob->lookingLeft; ++i) Steps(1);
    ASSERT_TRUE(bob->lookingLeft);
    EXPECT_NEAR(bob->Owner().Position().x, 1.1f, 0.05f);
    EXPECT_NEAR((bob->Owner().Rotation() * Vec3::Right()).x, 1, 1e-5) << "and turned back";
    x = bob->Owner().Position().x;
    Steps(10);
    EXPECT_NEAR(bob->Owner().Position().x - x, -10 * 0.02f, 1e-4);
    EXPECT_EQ(bob->Owner().Position().y, 5) << "no vertical movement, ever";
    EXPECT_TRUE(bob->anim->IsPlaying("walk"));
}

TEST_F(SkelettonTest, TheStrikeCycleSwitchesTheKillVolumeAndPlaysItsSound) {
    Skeletton* bob = MakeSkeleton({0, 0, 0});
    Steps(1);
    bob->BeginAttack();
    EXPECT_EQ(bob->state, State::preAttack);
    EXPECT_EQ(RunStates(bob, State::attack), (std::vector<State>{State::preAttack, State::attack}));
    EXPECT_TRUE(bob->death->ActiveSelf());
    EXPECT_TRUE(bob->Owner().GetComponent<AudioSource>()->IsPlaying());
    EXPECT_EQ(RunStates(bob, State::wait),
              (std::vector<State>{State::attack, State::postAttack, State::wait}));
    EXPECT_FALSE(bob->death->ActiveSelf());
    Steps(20);
    EXPECT_EQ(bob->state, State::wait) << "a knight that does not move is not struck again";
    EXPECT_TRUE(bob->anim->IsPlaying("idle"));
}

TEST_F(SkelettonTest, BeginAttackIsRefusedDuringTheRecoveryOnly) {
    Skeletton* bob = MakeSkeleton({0, 0, 0});
    Steps(1);
    bob->BeginAttack();
    RunStates(bob, State::attack);
    bob->BeginAttack();  // during the strike: the wind-up starts again, the volume stays on
    EXPECT_EQ(bob->state, State::preAttack);
    EXPECT_TRUE(bob->death->ActiveSelf());
    RunStates(bob, State::postAttack);
    bob->BeginAttack();
    EXPECT_EQ(bob->state, State::postAttack);
    Steps(1);
    EXPECT_FALSE(bob->anim->IsPlaying("pre_attack"));
}

// After the knight's death: a waiting skeleton patrols in its next frame, a striking one finishes
// strike and recovery and then patrols without waiting, a patrolling one keeps the flag until
// after its next strike.
TEST_F(SkelettonTest, TheThreeWaysBackToPatrolling) {
    struct Case {
        const char* name;
        State flagIn;
        std::vector<State> after;  // states from the flag on, until patrolling again
    };
    const Case cases[] = {
        {"waiting", State::wait, {State::roaming}},
        {"striking", State::attack, {State::attack, State::postAttack, State::roaming}},
        {"patrolling", State::roaming, {State::preAttack, State::attack, State::postAttack, State::roaming}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Skeletton* bob = MakeSkeleton({0, 0, 0});
        Steps(1);
        if (c.flagIn == State::wait) ToWait(bob);
        if (c.flagIn == State::attack) {
            bob->BeginAttack();
            RunStates(bob, State::attack);
        }
        bob->resetFlag = true;
        if (c.flagIn == State::roaming) {
            Steps(10);
            EXPECT_TRUE(bob->resetFlag) << "kept while patrolling";
            bob->BeginAttack();
        }
        std::vector<State> seen;
        if (c.flagIn != State::wait) seen.push_back(bob->state);
        for (State s : RunStates(bob, State::roaming))
            if (seen.empty() || seen.back() != s) seen.push_back(s);
        EXPECT_EQ(seen, c.after);
        EXPECT_FALSE(bob->resetFlag);
        E().DestroyImmediate(&bob->Owner());
    }
}

TEST_F(SkelettonTest, AResetInWaitBeatsTheWindUpOfTheSameFrame) {
    Skeletton* bob = MakeSkeleton({0, 0, 0});
    Steps(1);
    ToWait(bob);
    bob->playerMoved = true;
    bob->resetFlag = true;
    Steps(1);
    EXPECT_EQ(bob->state, State::roaming);
    Steps(1);
    EXPECT_TRUE(bob->anim->IsPlaying("walk"));
}

TEST_F(SkelettonTest, MovingPastTheToleranceInSightStartsAWindUpStandingStillDoesNot) {
    // The hooks are called by hand: the knight stands far from the sight volume.
    Skeletton* bob = MakeSkeleton({0, 0, 0});
    SceneObject* knight = MakeKnight({0, 50, 0});
    Steps(1);
    auto* sight = bob->Owner().FindChild("Sight")->GetComponent<SkelettonSight>();
    Collider& body = *knight->GetComponent<CharacterController>();
    sight->OnTriggerEnter(body);
    EXPECT_EQ(bob->state, State::preAttack);
    EXPECT_EQ(sight->lastPlayerPos, knight->Position());
    RunStates(bob, State::wait);

    struct Case {
        float dx;
        bool windUp;
    };
    // Squared 8.1e-11 counts as standing still; 1e-10 is past the tolerance 9.9999994e-11.
    for (Case c : {Case{0, false}, Case{0.9e-5f, false}, Case{1e-5f, true}}) {
        SCOPED_TRACE(c.dx);
        const Vec3 from = sight->lastPlayerPos;
        knight->SetPosition(from + Vec3(c.dx, 0, 0));
        sight->OnTriggerStay(body);
        Steps(1);
        EXPECT_EQ(bob->state == State::preAttack, c.windUp);
        EXPECT_EQ(sight->lastPlayerPos == knight->Position(), c.windUp || c.dx == 0);
        if (c.windUp) RunStates(bob, State::wait);
        knight->SetPosition(from);
        sight->lastPlayerPos = from;
    }
}

TEST_F(SkelettonTest, AKnightThatMovedDuringTheStrikeIsStruckAgainAfterTheRecovery) {
    Skeletton* bob = MakeSkeleton({0, 0, 0});
    Steps(1);
    bob->BeginAttack();
    RunStates(bob, State::attack);
    bob->PlayerMovement();
    const std::vector<State> seen = RunStates(bob, State::preAttack);
    EXPECT_EQ(seen, (std::vector<State>{State::attack, State::postAttack, State::wait, State::preAttack}))
        << "the first waiting frame winds up again";
    EXPECT_FALSE(bob->playerMoved);
}

TEST_F(SkelettonTest, KilledTwiceInOneFrameBurstsOnce) {
    Skeletton* bob = MakeSkeleton({3, 1, 0});
    Steps(1);
    Ref<SceneObject> body = &bob->Owner();
    const Vec3 at = body->Position();
    bob->Kill();
    bob->Kill();  // the sword's second collider, or the wiring, in the same frame
    EXPECT_EQ(bursts, 1);
    SceneObject* bones = E().Find("BoneParticles");
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(bones->Position(), at);
    EXPECT_TRUE(bones->GetComponent<ParticleSystem>()->IsPlaying());
    Steps(1);
    EXPECT_FALSE(body) << "destroyed with its sight and kill volume";
}

TEST_F(SkelettonTest, TheKnightsSightStrikesAndItsSwordKillsSkeletonsOnly) {
    Skeletton* bob = MakeSkeleton({20, 0, 0});
    SceneObject* knight = MakeKnight({0, 50, 0});
    SceneObject* eye = E().CreateObject("KnightSight", knight);
    eye->AddComponent<KnightSight>();
    SceneObject* rock = E().CreateObject("Rock");
    rock->SetPosition({-40, 0, 0});
    Collider& stone = *rock->AddComponent<BoxCollider>();
    Steps(1);
    auto* mover = knight->GetComponent<CharacterMover>();
    Collider& skeleton = *bob->Owner().GetComponent<CharacterController>();

    auto* sight = eye->GetComponent<KnightSight>();
    sight->OnTriggerEnter(stone);
    EXPECT_FALSE(mover->attacking);
    sight->OnTriggerEnter(skeleton);
    EXPECT_TRUE(mover->attacking);
    EXPECT_TRUE(mover->enemyDeath->Owner().ActiveSelf());

    Ref<SceneObject> body = &bob->Owner();
    auto* sword = mover->enemyDeath.Get();
    sword->OnTriggerEnter(stone);
    EXPECT_EQ(bursts, 0);
    sword->OnTriggerEnter(skeleton);
    EXPECT_EQ(bursts, 1);
    Steps(1);
    EXPECT_FALSE(body);
}

}  // namespace
}  // namespace qv::test
