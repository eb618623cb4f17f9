// The knight's controller: its integration of gravity and the jump, the contact response, the
// run input and the gate, the strike, platforms and the death's timeline.
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/render/RenderComponents.h"
#include "gameplay/MovingPlatform.h"
#include "gameplay/Persistency.h"
#include "gameplay/Skeletton.h"
#include "interface/InGameScript.h"
#include "tests/gameplay/GameplayFixture.h"

namespace qv::test {
namespace {

// Drives a knight frame by frame through a simulated engine and checks its velocity, position, run
// state and death after known numbers of steps. Setup leaves it at height 5 with no floor below,
// so contacts are made by hand through Touch, which passes a normal straight to the mover. Tests
// that use the held pointer call OpenGate first, since the mover ignores the pointer while no HUD
// accepts clicks. Expected values follow from frames of 0.02 s, so a change of clock, gravity or
// jump impulse shifts most of the numbers below.
class CharacterMoverTest : public GameplayTest {
  protected:
    void SetUp() override {
        GameplayTest::SetUp();
        knight = MakeKnight({0, 5, 0});
        mover = knight->GetComponent<CharacterMover>();
        Steps(1);  // started: standing, nothing touched yet
    }
    /// A contact as the controller reports it, with an optional touched object.
    void Touch(Vec3 normal, SceneObject* object = nullptr) {
        // Fills in the normal and the touched object alone, so the mover's response must follow
        // from these two. No frame runs here: a test sees the effect of the contact before gravity
        // or input is applied again.
        ControllerHit hit;
        hit.normal = normal;
        hit.object = object;
        mover->OnControllerColliderHit(hit);
    }
    // Twenty frames of 0.02 s make 0.4 s, past the HUD's click delay of 0.3 s. The fatal assertion
    // leaves this helper but not the calling test, which would go on with a closed gate.
    void OpenGate() {
        LogCapture quiet;
        E().CreateObject("InGameHUD")->AddComponent<InGameScript>();
        Steps(20);
        ASSERT_TRUE(InGameScript::CanClick());
    }
    SceneObject* knight = nullptr;
    CharacterMover* mover = nullptr;
};

// Each frame first gathers gravity in downVelocity and then takes that sum off jumpVelocity, hence
// the triangular number. After two frames downVelocity is 0.4 and jumpVelocity is 1 - 0.004 -
// 0.008 = 0.988.
TEST_F(CharacterMoverTest, JumpVelocityFallsWithTheSquareOfTheTimeInTheAir) {
    struct Case {
        int frames;
        float jumpVelocity;
    };
    // jumpImpulse - gravity * dt^2 * n(n+1)/2 with gravity 10, dt 0.02
    const Case cases[] = {{1, 0.996f}, {2, 0.988f}, {10, 0.78f}, {50, 1 - 0.004f * 1275}};
    mover->Jump();
    int done = 0;
    for (const Case& c : cases) {
        // Frame counts are totals since the jump, so each case steps just the difference: 1, 1, 8,
        // then 40. The cases must stay in ascending order.
        Steps(c.frames - done);
        done = c.frames;
        EXPECT_NEAR(mover->jumpVelocity, c.jumpVelocity, 1e-4) << "after " << c.frames << " frames";
        EXPECT_NEAR(mover->downVelocity, 10 * 0.02 * c.frames, 1e-4);
    }
    EXPECT_NEAR(knight->Position().y, 5 + 0.02 * (0.996 + 0.988), 0.02 * 60) << "moved by the velocity";
}

TEST_F(CharacterMoverTest, FallSpeedIsClampedButGatheredGravityIsNot) {
    mover->Jump();
    float y = knight->Position().y;
    // After 200 frames the gathered gravity is 40, while the fall speed has stood at -5 since
    // about frame 55. The extra frame below shows that movement uses the clamped speed: 5 * 0.02 =
    // 0.1 down, not 0.8.
    Steps(200);
    EXPECT_FLOAT_EQ(mover->jumpVelocity, -5);
    EXPECT_NEAR(mover->downVelocity, 200 * 0.2, 1e-2);
    y = knight->Position().y;
    Steps(1);
    EXPECT_NEAR(knight->Position().y, y - 5 * 0.02, 1e-4);
}

// The cases place two limits on the upward part of the normal: one between 0.66 and 0.75 for a
// landing that resets the velocities, and a higher one, above 0.75, for ground that also stops
// gravity in the next frame.
TEST_F(CharacterMoverTest, ContactResponseByNormal) {
    struct Case {
        Vec3 normal;
        bool rising;        // contact while still rising, else while falling
        bool velocityZero;  // jumpVelocity reset
        bool gravityReset;  // downVelocity reset
        bool gravityNext;   // gravity applies in the next frame
    };
    const Case cases[] = {
        {{0, 1, 0}, false, true, true, false},           // floor
        {{0.66f, 0.75f, 0}, false, true, true, true},    // steep landing: still pulled down
        {{0.75f, 0.66f, 0}, false, false, false, true},  // too steep to land on
        {{0, -1, 0}, true, true, false, true},           // ceiling while rising: keeps its gravity
        {{0, -1, 0}, false, false, false, true},         // ceiling while falling changes nothing
        {{1, 0, 0}, true, false, false, true},           // wall
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "normal (" << c.normal.x << ", " << c.normal.y << ") "
                                        << (c.rising ? "rising" : "falling"));
        // The previous case leaves its own normal here, perhaps a wall or a ceiling, so each case
        // starts again from level ground before it jumps.
        mover->groundNormal = {0, 1, 0};
        mover->Jump();
        // Five frames leave the velocity at 1 - 0.004 * 15 = 0.94, still rising; forty bring it to
        // 1 - 0.004 * 820 = -2.28, well into the fall. The assertion after it guards against a
        // jump that was refused.
        Steps(c.rising ? 5 : 40);
        ASSERT_EQ(mover->jumpVelocity > 0, c.rising);
        // Taken just before the contact, so that cases which must change nothing are compared with
        // the values of this very frame.
        const float jv = mover->jumpVelocity, dv = mover->downVelocity;
        Touch(c.normal);
        EXPECT_EQ(mover->groundNormal, c.normal);
        EXPECT_FLOAT_EQ(mover->jumpVelocity, c.velocityZero ? 0 : jv);
        EXPECT_FLOAT_EQ(mover->downVelocity, c.gravityReset ? 0 : dv);
        const float before = mover->jumpVelocity;
        Steps(1);
        // The comparison is strict: on the floor the velocity stays at 0 and is not less than
        // before, while any gravity in the frame makes it drop.
        EXPECT_EQ(mover->jumpVelocity < before, c.gravityNext);
    }
}

// The pointer stays held throughout, and no frame runs between the contact and the last check. The
// zero therefore comes from the landing itself and not from a fresh reading of the input.
TEST_F(CharacterMoverTest, LandingAfterAFallClearsThePreviousRunInput) {
    OpenGate();
    E().PendingInput().SetHeldForever(true);
    Steps(1);
    EXPECT_EQ(mover->previousHAxis, 1);
    mover->Jump();
    Steps(60);
    ASSERT_LT(mover->previousJumpVelocity, 0);
    Touch({0, 1, 0});
    EXPECT_EQ(mover->previousHAxis, 0);
}

// The gate is opened first and both kinds of run input are given, so nothing but the time scale
// can hold the knight back. It is stopped in mid-jump, where gravity would otherwise change both
// velocities at once; the comparisons are exact because no rounding may creep in either.
TEST_F(CharacterMoverTest, TimeScaleZeroFreezesTheKnight) {
    OpenGate();
    mover->Jump();
    Steps(3);
    E().SetTimeScale(0);
    const Vec3 at = knight->Position();
    const float jv = mover->jumpVelocity, dv = mover->downVelocity;
    E().PendingInput().SetHeldForever(true);
    E().PendingInput().SetAxis(1);
    Steps(30);
    EXPECT_EQ(knight->Position(), at);
    EXPECT_EQ(mover->jumpVelocity, jv);
    EXPECT_EQ(mover->downVelocity, dv);
}

// The gate guards the held pointer but not the axis, which moves the knight without a HUD. A full
// axis gives 10 * 0.02 * 1 = 0.2 over the ten frames, half an axis 0.1, and a negative one is no
// run at all.
TEST_F(CharacterMoverTest, RunInput) {
    struct Case {
        const char* what;
        bool hud;
        bool held;
        float axis;
        float dx;  // over 10 frames
    };
    const Case cases[] = {
        {"held pointer, gate open", true, true, 0, 0.2f}, {"held pointer, no HUD", false, true, 0, 0},
        {"positive axis, no HUD", false, false, 1, 0.2f}, {"negative axis", true, false, -1, 0},
        {"half axis", false, false, 0.5f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case keeps the HUD and the held input of the last one from leaking
        // in. The knight and mover pointers belong to the old engine, so they must be set again
        // before use.
        Engine::Reset();
        E().SetClock(std::make_unique<SimulatedClock>(0.02));
        knight = MakeKnight();
        mover = knight->GetComponent<CharacterMover>();
        if (c.hud) OpenGate();
        Steps(1);
        E().PendingInput().SetHeldForever(c.held);
        E().PendingInput().SetAxis(c.axis);
        const float x = knight->Position().x;
        Steps(10);
        EXPECT_NEAR(knight->Position().x - x, c.dx, 1e-4);
        EXPECT_EQ(knight->GetComponent<Animation>()->IsPlaying("run"), c.dx > 0);
    }
}

TEST_F(CharacterMoverTest, SpeedScalesTheWholeJump) {
    E().PendingInput().SetAxis(1);
    Steps(1);
    // Runs one jump in a fresh engine and returns the distance covered. At speed 1 the 25 frames
    // give 0.5 along x and 0.02 * (25 - 11.7) = 0.266 in height, which is why the test can ask for
    // more than 0.2.
    auto trajectory = [&](float speed) {
        Engine::Reset();
        E().SetClock(std::make_unique<SimulatedClock>(0.02));
        knight = MakeKnight();
        mover = knight->GetComponent<CharacterMover>();
        mover->speed = speed;
        E().PendingInput().SetAxis(1);
        Steps(1);
        const Vec3 start = knight->Position();
        mover->Jump();
        Steps(25);  // the top of the jump is at 0.5 s
        return knight->Position() - start;
    };
    const Vec3 one = trajectory(1), two = trajectory(2);
    EXPECT_NEAR(two.x, 2 * one.x, 1e-4);
    EXPECT_NEAR(two.y, 2 * one.y, 1e-4);
    EXPECT_GT(one.y, 0.2f);
}

// The shipped knight's jump (gravity 10, impulse 1.5) at 60 frames a second, from a floor onto
// the same floor or onto one lower down: it lands in the first frame in which its own integration
// reaches the lower floor, never earlier; speed scales the path but not the time in the air.
TEST_F(CharacterMoverTest, AJumpLandsOnTheFrameItsIntegrationReachesTheFloor) {
    struct Case {
        float speed;
        float drop;    // how far below the start the landing floor is
        int expected;  // frames in the air, landing frame included
    };
    constexpr double kFrame = 1.0 / 60;
    for (const Case c : {Case{1, 0, 56}, Case{2, 0, 56}, Case{1, 1, 70}, Case{2, 1, 64}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", drop " << c.drop);
        Engine::Reset();
        E().SetClock(std::make_unique<SimulatedClock>(kFrame));
        SceneObject* floor = E().CreateObject("Floor");  // the knight stands in the air above it
        floor->SetPosition({0, -0.5f - c.drop, 0});
        floor->AddComponent<BoxCollider>()->size = {40, 1, 1};
        knight = MakeKnight({0, 1.02f, 0});  // the capsule's foot in its skin above y = 0
        mover = knight->GetComponent<CharacterMover>();
        mover->gravity = 10;
        mover->jumpImpulse = 1.5f;
        mover->speed = c.speed;
        Steps(1);
        mover->groundNormal = {0, 1, 0};
        mover->Jump();
        // The integration the knight follows: after n frames, the sum of its vertical moves.
        float rise = 0, velocity = mover->jumpImpulse, down = 0;
        int integrated = 0;
        while (rise > -c.drop || integrated == 0) {
            down += mover->gravity * static_cast<float>(kFrame);
            velocity = std::max(velocity - down * static_cast<float>(kFrame), -mover->maxFallSpeed);
            rise += velocity * static_cast<float>(kFrame) * c.speed;
            ++integrated;
            if (c.drop == 0 && rise < 0) break;
        }
        EXPECT_EQ(integrated, c.expected);
        int frames = 0;
        do {
            Steps(1);
            ++frames;
        } while (mover->jumpVelocity != 0 && frames < 200);
        EXPECT_EQ(frames, c.expected);
        EXPECT_NEAR(knight->Position().y, 1.02f - c.drop, 0.01f);
    }
}

TEST_F(CharacterMoverTest, JumpIsRefusedInTheAirAndDuringAStrike) {
    mover->Jump();
    Steps(3);
    const float jv = mover->jumpVelocity;
    mover->Jump();
    EXPECT_EQ(mover->jumpVelocity, jv) << "no second jump before a contact";

    // The floor contact zeroes the velocity and would permit a jump, so the refusal that follows
    // is due to the strike alone.
    Touch({0, 1, 0});
    mover->Attack();
    EXPECT_TRUE(mover->enemyDeath->Owner().ActiveSelf());
    mover->Jump();
    EXPECT_EQ(mover->jumpVelocity, 0) << "no jump during a strike";
    EXPECT_TRUE(mover->attacking);

    // Thirty frames are 0.6 s. The end of the clip must clear the attacking flag and also switch
    // off the object that carries enemyDeath; if either stayed on, the strike would outlast its
    // animation.
    Steps(30);  // the strike clip (0.4 s) has ended
    EXPECT_FALSE(mover->attacking);
    EXPECT_FALSE(mover->enemyDeath->Owner().ActiveSelf());
    mover->Jump();
    EXPECT_EQ(mover->jumpVelocity, 1);
}

// The axis stays at 1 during the strike, yet the mover records a previous input of 0, as if
// nothing were pressed.
TEST_F(CharacterMoverTest, NoRunWhileStriking) {
    E().PendingInput().SetAxis(1);
    Steps(1);
    mover->Attack();
    const float x = knight->Position().x;
    Steps(5);
    EXPECT_EQ(knight->Position().x, x);
    EXPECT_EQ(mover->previousHAxis, 0);
}

TEST_F(CharacterMoverTest, PlatformCarriesTheKnightUntilAnotherContact) {
    SceneObject* deck = E().CreateObject("Platform");
    auto* platform = deck->AddComponent<MovingPlatform>();
    // Must be set before the first step, since the platform derives its direction from it at
    // start.
    platform->endPosition = {100, 0, 0};  // direction (1, 0, 0), computed when it starts
    platform->speed = 2;
    Touch({0, 1, 0}, deck);
    // Leaving the deck by a jump does not end the carrying: with no run input, the 0.4 gained in
    // ten frames comes from the platform alone. The contact with the wall ends it, though the
    // platform itself moves on.
    mover->Jump();  // off the platform
    float x = knight->Position().x;
    Steps(10);
    EXPECT_NEAR(knight->Position().x - x, 10 * 0.02 * 2, 1e-4);
    Touch({1, 0, 0}, E().CreateObject("Wall"));
    x = knight->Position().x;
    Steps(10);
    EXPECT_NEAR(knight->Position().x, x, 1e-5);
}

// Kill acts in two stages: the knight is hidden, the skeletons flagged and the particles placed
// within the call, while the death is counted and the knight destroyed about two seconds later.
TEST_F(CharacterMoverTest, KillTimeline) {
    // The templates must be known before Kill runs, because the particles and the next knight are
    // made from them by name.
    AddTemplate("Particles", [] { return Engine::Get().CreateObject("Particles"); });
    AddTemplate("Particles_implode", [] { return Engine::Get().CreateObject("Particles_implode"); });
    AddTemplate("Knight", [] { return MakeKnight(); });
    SceneObject* statue = E().CreateObject("Checkpoint");
    E().CreateObject("Persistency")->AddComponent<Persistency>();
    std::vector<Skeletton*> skeletons;
    for (int i = 0; i < 2; ++i) {
        SceneObject* s = E().CreateObject("Skeleton");
        s->SetTag("skeletton");
        skeletons.push_back(s->AddComponent<Skeletton>());
    }
    statue->SetPosition({1, 0, 0});
    Steps(1);

    LogCapture quiet;  // one-shot clips are not set on this knight
    mover->Kill();
    EXPECT_FALSE(knight->ActiveSelf());
    for (Skeletton* s : skeletons) EXPECT_TRUE(s->resetFlag);
    ASSERT_NE(E().Find("Particles"), nullptr);
    EXPECT_EQ(E().Find("Particles")->Position(), Vec3(0, 5, 0));

    // Stops at 1.98 s, just short of the delay; the two further frames reach 2.02 s.
    Steps(99);
    EXPECT_EQ(Prefs::Get().GetInt("deaths", 0), 0);
    // This reference turns false when the object is destroyed, whereas the plain knight pointer
    // would dangle and must not be used after the next steps.
    Ref<SceneObject> dead = knight;
    Steps(2);
    EXPECT_EQ(Prefs::Get().GetInt("deaths", 0), 1) << "OnDeath ran on the inactive knight 2 s later";
    EXPECT_FALSE(dead) << "the dead knight is destroyed";
}

// Through a death the following camera keeps what matters in view: the burst where the knight
// died, the implosion at the statue once the respawn starts (the played-out burst goes), then
// the new knight; a camera that follows nothing is left alone.
TEST_F(CharacterMoverTest, TheCameraFollowsTheDeathTheRespawnAndTheNewKnight) {
    AddTemplate("Particles", [] { return Engine::Get().CreateObject("Particles"); });
    AddTemplate("Particles_implode", [] { return Engine::Get().CreateObject("Particles_implode"); });
    AddTemplate("Knight", [] { return MakeKnight(); });
    E().CreateObject("Checkpoint")->SetPosition({1, 0, 0});
    E().CreateObject("Persistency")->AddComponent<Persistency>();
    auto* follower = E().CreateObject("Camera")->AddComponent<Camera>();
    follower->follow = "Knight";
    auto* still = E().CreateObject("Overview")->AddComponent<Camera>();
    Steps(1);

    LogCapture quiet;
    mover->Kill();
    EXPECT_EQ(follower->follow, "Particles");
    EXPECT_TRUE(still->follow.empty());
    Steps(101);  // 2 s: the count, the implosion
    EXPECT_EQ(follower->follow, "Particles_implode");
    Steps(1);
    EXPECT_EQ(E().Find("Particles"), nullptr) << "the burst has played out and gone";
    Steps(40);  // 0.8 s: the new knight
    ASSERT_NE(E().Find("Knight"), nullptr);
    EXPECT_EQ(follower->follow, "Knight");
}

}  // namespace
}  // namespace qv::test
