// The traps: spikes with their snap and recovery races, the snap trap, the swinging axe, the
// boulder and the periodic hazard.
#include "engine/render/Feedback.h"
#include "engine/render/RenderSystem.h"
#include "gameplay/Boulder.h"
#include "gameplay/Hazard.h"
#include "gameplay/Snaptrap.h"
#include "gameplay/Spike.h"
#include "gameplay/Swingaxe.h"
#include "gameplay/TrapTell.h"
#include "tests/gameplay/MechanismFixture.h"

namespace qv::test {
namespace {

// Each trap here finds its Animation and AudioSource on its own object, so the two static helpers
// read them back through the owner.
class TrapsTest : public MechanismTest {
  protected:
    /// Spikes whose snap takes 0.4 s and recovery 1 s, each ending in its event.
    Spike* MakeSpike() {
        // The batch stays open until the function returns, so clips, sounds and kill volume are
        // all in place before it closes.
        Engine::CreationBatch batch(E());
        SceneObject* o = E().CreateObject("Spikes");
        o->SetPosition({0, 50, 0});
        // Both events sit at the very end of their clips. The tests below rely on that:
        // PlaySnapAudio ends the snap and OnRecovered ends the withdrawal.
        Player(o, {Clip("SpikeSnap", 0.4f, WrapMode::Once, {{0.4f, "PlaySnapAudio"}}),
                   Clip("SpikeRecover", 1.0f, WrapMode::Once, {{1.0f, "OnRecovered"}})});
        auto* audio = o->AddComponent<AudioSource>();
        audio->playOnAwake = false;
        // Starts at 1 so that the 0 checked later can only have been set by the trap itself.
        audio->spatialBlend = 1;
        auto* spike = o->AddComponent<Spike>();
        spike->snap = Sound("snap", 0.2f);
        // At 0.3 s the grind is shorter than the 1 s recovery, so it has to loop, and something
        // has to stop the loop afterwards.
        spike->recover = Sound("grind", 0.3f);
        spike->death = KillVolume(o, {}, {1, 1, 1});
        return spike;
    }
    static Animation& Anim(Behaviour* b) { return *b->Owner().GetComponent<Animation>(); }
    static AudioSource& Audio(Behaviour* b) { return *b->Owner().GetComponent<AudioSource>(); }
};

TEST_F(TrapsTest, SpikesShootOutWithTheirVolumeOnAndRefuseASnapWhileOut) {
    Spike* spike = MakeSpike();
    Steps(1);
    EXPECT_EQ(Audio(spike).spatialBlend, 0) << "set when created";
    spike->Snap();
    EXPECT_TRUE(spike->death->ActiveSelf());
    EXPECT_TRUE(Anim(spike).IsPlaying("SpikeSnap"));
    // The 0.4 s clip plus one frame of 0.02 s, enough for its end event to arrive.
    Run(0.42);
    EXPECT_TRUE(spike->isDown);
    EXPECT_FALSE(spike->death->ActiveSelf()) << "off at the end of the travel";
    EXPECT_TRUE(Audio(spike).IsPlaying()) << "the snap sound";

    Run(0.3);  // the snap sound is over
    // With isDown set the call is refused as a whole: no volume, no sound and no animation.
    spike->Snap();
    EXPECT_FALSE(spike->death->ActiveSelf());
    EXPECT_FALSE(Audio(spike).IsPlaying());
    EXPECT_FALSE(Anim(spike).IsPlaying());

    spike->Recover();
    EXPECT_TRUE(Audio(spike).loop);
    EXPECT_EQ(Audio(spike).clip, spike->recover);
    EXPECT_TRUE(Anim(spike).IsPlaying("SpikeRecover"));
    Run(0.5);
    // Half of the recovery has run and isDown is cleared only at its end, so this snap must not
    // interrupt the withdrawal.
    spike->Snap();  // still out while withdrawing
    EXPECT_TRUE(Anim(spike).IsPlaying("SpikeRecover"));
    // 0.5 + 0.52 = 1.02 s, just past OnRecovered at 1.0 s, which clears isDown and ends the
    // looping sound.
    Run(0.52);
    EXPECT_FALSE(spike->isDown);
    EXPECT_FALSE(Audio(spike).IsPlaying());
    EXPECT_FALSE(Audio(spike).loop);
    // The snap clip is back at its start, so the next snap travels the whole way.
    EXPECT_EQ(Anim(spike).GetNormalizedTime("SpikeSnap"), 0);
}

TEST_F(TrapsTest, ASnapDuringAWithdrawalStartsFromWhereItStands) {
    Spike* spike = MakeSpike();
    Steps(1);
    spike->Recover();  // a recovery with the spikes in: isDown stays clear
    Anim(spike).SetNormalizedTime("SpikeRecover", 0.3f);
    spike->Snap();
    // Withdrawn by 0.3, the spikes are still 1 - 0.3 = 0.7 out, so the snap clip is entered at 0.7
    // and they do not jump.
    EXPECT_NEAR(Anim(spike).GetNormalizedTime("SpikeSnap"), 0.7f, 1e-6);
    EXPECT_FALSE(Audio(spike).loop);
    EXPECT_FALSE(Audio(spike).IsPlaying());
}

TEST_F(TrapsTest, ASecondSnapDuringTheSnapKeepsItsTimeAndItsEvent) {
    Spike* spike = MakeSpike();
    Steps(1);
    spike->Snap();
    Run(0.1);
    const float t = Anim(spike).GetNormalizedTime("SpikeSnap");
    // 0.1 s of a 0.4 s clip is about 0.25. The guard makes sure the snap is really under way
    // before it is repeated.
    ASSERT_GT(t, 0.2f);
    spike->Snap();
    EXPECT_FLOAT_EQ(Anim(spike).GetNormalizedTime("SpikeSnap"), t) << "not sent to its end";
    // 0.1 + 0.32 = 0.42 s after the first snap, so the event arrives on the first snap's schedule.
    Run(0.32);
    EXPECT_TRUE(spike->isDown) << "PlaySnapAudio still came";
    EXPECT_FALSE(spike->death->ActiveSelf());
}

TEST_F(TrapsTest, ARecoverBeforeTheEndOfTheSnapSwitchesTheVolumeOff) {
    Spike* spike = MakeSpike();
    Steps(1);
    spike->Snap();
    Run(0.2);
    // At 0.2 s of 0.4 s PlaySnapAudio has not come yet, so Recover has to switch the volume off
    // itself instead of leaving it to that event.
    spike->Recover();  // a timed trigger or a plate racing the snap
    EXPECT_FALSE(spike->death->ActiveSelf());
    // Longer than the 1 s recovery, so OnRecovered has come too.
    Run(1.1);
    EXPECT_FALSE(spike->isDown);
    EXPECT_FALSE(spike->death->ActiveSelf()) << "no kill volume with the spikes withdrawn";
    spike->Snap();
    EXPECT_TRUE(spike->death->ActiveSelf()) << "and ready again";
}

TEST_F(TrapsTest, ASnapTrapFollowsSnapAndRecover) {
    SceneObject* o = E().CreateObject("Trap");
    // This clip carries no event: the volume follows the two calls alone, and Recover switches it
    // off without a frame in between.
    Player(o, {Clip("shut", 0.3f, WrapMode::Once)});
    auto* trap = o->AddComponent<Snaptrap>();
    trap->death = KillVolume(o, {}, {1, 1, 1});
    Steps(1);
    trap->Snap();
    EXPECT_TRUE(trap->death->ActiveSelf());
    EXPECT_TRUE(Anim(trap).IsPlaying("shut"));
    trap->Recover();
    EXPECT_FALSE(trap->death->ActiveSelf());
}

TEST_F(TrapsTest, TheAxeFlipsPastPlusAndMinusItsTargetWithTheSoundHalfASecondLater) {
    SceneObject* o = E().CreateObject("Axe");
    o->SetPosition({0, 5, 0});
    auto* body = o->AddComponent<Rigidbody>();
    body->useGravity = false;
    o->AddComponent<BoxCollider>()->size = {0.3f, 2, 1};
    auto* hinge = o->AddComponent<HingeJoint>();
    hinge->anchor = {0, 1, 0};
    hinge->useSpring = true;
    // The axe derives both of its springs from this one: forth keeps the target 40, back has the
    // same strength and the target -40.
    hinge->spring = {5, 0.1f, 40};  // slow enough that each sound plays before the next flip
    auto* audio = o->AddComponent<AudioSource>();
    audio->playOnAwake = false;
    audio->clip = Sound("swish", 0.1f);
    auto* axe = o->AddComponent<Swingaxe>();

    std::vector<int> flips, sounds;
    // The target last seen. A difference from the joint's current target marks a flip.
    float target = 40;
    bool playing = false;
    // Stops at the fourth flip. The limit of 1500 frames, 30 s, keeps an axe that never flips from
    // hanging the test.
    for (int frame = 1; frame <= 1500 && flips.size() < 4; ++frame) {
        Steps(1);
        if (axe->joint->spring.targetPosition != target) {
            // Update saw the angle the last physics step left, the one we read now.
            if (target > 0)
                EXPECT_GT(hinge->Angle(), 40) << "frame " << frame;
            else
                EXPECT_LT(hinge->Angle(), -40) << "frame " << frame;
            target = axe->joint->spring.targetPosition;
            EXPECT_EQ(std::abs(target), 40);
            // At the flip the sound is only scheduled. The frame in which it starts is caught
            // separately below.
            EXPECT_TRUE(audio->IsScheduled());
            flips.push_back(frame);
        }
        // Counts only the change from silent to playing, so a sound lasting several frames is
        // recorded once.
        if (audio->IsPlaying() && !playing) sounds.push_back(frame);
        playing = audio->IsPlaying();
    }
    EXPECT_EQ(axe->forth.targetPosition, 40);
    EXPECT_EQ(axe->back.targetPosition, -40);
    EXPECT_EQ(axe->back.spring, 5);
    ASSERT_EQ(flips.size(), 4u) << "it swings both ways";
    // The loop ends on the last flip, before its sound is due, so there are fewer sounds than
    // flips and only complete pairs are compared.
    for (size_t i = 0; i < flips.size() && i < sounds.size(); ++i)
        EXPECT_EQ(sounds[i] - flips[i], 25) << "0.5 s at 0.02 s a frame";
}

TEST_F(TrapsTest, ABoulderStartsTurningAtItsInitialVelocity) {
    SceneObject* floor = E().CreateObject("Floor");
    // A box of height 1 centred at -0.5 has its top at 0, where a boulder of radius 0.5 centred at
    // 0.5 just touches it.
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {40, 1, 1};
    SceneObject* o = E().CreateObject("Boulder");
    o->SetPosition({0, 0.5f, 0});
    auto* body = o->AddComponent<Rigidbody>();
    o->AddComponent<SphereCollider>()->radius = 0.5f;
    o->AddComponent<Boulder>()->initialVelocity = -3;
    // Runs the start without a physics step, so the exact velocity can be read before friction
    // changes it.
    E().RunPendingStarts();
    EXPECT_EQ(body->AngularVelocity(), Vec3(0, 0, -3));
    Run(1);
    EXPECT_LT(body->AngularVelocity().z, 0);
    // A spin of 3 at radius 0.5 moves the rim at 1.5 a second. Friction turns only part of that
    // into travel, so the bound is a loose one.
    EXPECT_GT(o->Position().x, 0.2f) << "turning clockwise, it rolls toward +x";
}

TEST_F(TrapsTest, AHazardActsAfterEachRestOfItsPeriod) {
    struct Case {
        const char* name;
        double outsideTrigger;  // a Trigger from the wiring during the rest, or -1
        std::vector<double> starts;
    };
    // The action lasts 1 s and the rest 2 s, so starts are 3 s apart. With the extra trigger at
    // 1.5, Finish comes at 2.5 and would book 4.5, but the call due at 3 is still pending and
    // stays the only one.
    const Case cases[] = {
        {"alone", -1, {0, 3, 6, 9}},
        // Its own Finish finds the next call pending: still one chain, no extra action at 4.5.
        {"triggered again while resting", 1.5, {0, 1.5, 3, 6, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = E().CreateObject("Hazard");
        Player(o, {Clip("act", 1.0f, WrapMode::Once, {{1.0f, "Finish"}})});
        o->AddComponent<AudioSource>()->playOnAwake = false;
        auto* hazard = o->AddComponent<Hazard>();
        hazard->period = 2;
        hazard->Death = KillVolume(o, {}, {1, 1, 1});
        Steps(1);
        // The clock runs on from one case to the next, so times are taken relative to this
        // trigger.
        const double t0 = E().Time().time;
        hazard->Trigger();
        // The first action has begun before the loop, so its start is entered by hand and the
        // volume counts as already on.
        std::vector<double> starts{0};
        bool was = true;
        bool outsideDone = c.outsideTrigger < 0;
        // 9.5 s lies after the start at 9, even if it comes a few frames late, and well before the
        // next at 12.
        while (E().Time().time - t0 < 9.5) {
            Steps(1);
            // The small allowance keeps rounding in the summed frame times from delaying the
            // trigger by a frame.
            if (!outsideDone && E().Time().time - t0 >= c.outsideTrigger - 1e-9) {
                hazard->Trigger();
                outsideDone = true;
            }
            const bool on = hazard->Death->ActiveSelf();
            if (on && !was) starts.push_back(E().Time().time - t0);
            was = on;
        }
        ASSERT_EQ(starts.size(), c.starts.size());
        // Each start may add up to a frame of delay to the ones before it, so the tolerance grows
        // with the index: 0.063 s for the fourth start.
        for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], c.starts[i], 0.021 * i + 1e-6) << i;
        E().DestroyImmediate(o);
    }
}

/// A trap whose one action is a call by name, as the timed wiring schedules it.
struct TimedTrap : Behaviour {
    int acted = 0;
    void Act() { ++acted; }
    // Invoke and the tell both refer to the action by this registered name.
    static void Describe(ClassInfo<TimedTrap>& c) { c.Method("Act", &TimedTrap::Act); }
};

// The tell shines only in the last `lead` seconds before the trap's pending call, and the call
// comes when it was due: the tell reads the timer and never moves it.
TEST_F(TrapsTest, ATrapTellGlintsInTheLastMomentsBeforeItsCallAndMovesNothing) {
    if (ClassRegistry::Get().BeginModule("test:TimedTrap"))
        ClassRegistry::Get().Register<TimedTrap>("TimedTrap");
    SceneObject* o = E().CreateObject("Trap");
    auto* trap = o->AddComponent<TimedTrap>();
    auto* tell = o->AddComponent<TrapTell>();
    tell->method = "Act";
    tell->lead = 0.5f;
    trap->Invoke("Act", 2.0f);  // frames of 0.02 s: due in frame 100
    auto glowing = [] {
        // Any point light counts as the glint, so this test's scene must hold no other.
        for (const LightDesc& l : RenderSystem::Gather({1280, 720}).lights)
            if (l.kind == LightKind::Point) return true;
        return false;
    };
    for (int frame = 1; frame <= 110; ++frame) {
        Steps(1);
        // No frame has run before the Invoke, so the clock's own time is also the time since the
        // call was scheduled.
        const double left = 2.0 - E().Time().time;
        // Left unchecked are about a frame around the start at 0.5 s and the time from the last
        // frame before the call to 0.1 s after it. Everywhere else the light must match exactly.
        const bool expected = left > 0.02 && left < 0.5 - 0.02,
                   unsure = !expected && left > -0.1 && left < 0.52;
        if (!unsure) {
            ASSERT_EQ(glowing(), expected) << "frame " << frame;
        }
        // Checked in each frame, so a call that is early, late or repeated fails in the frame
        // where it goes wrong.
        EXPECT_EQ(trap->acted, frame >= 100 ? 1 : 0) << "frame " << frame;
    }
    Feedback::Get().SetEnabled(false);
    // With 0.2 s to go the call is already inside the 0.5 s lead, and after 5 frames 0.1 s is
    // left, so an enabled tell would be glowing.
    trap->Invoke("Act", 0.2f);
    Steps(5);
    EXPECT_FALSE(glowing()) << "effects off: no tell";
}

}  // namespace
}  // namespace qv::test
