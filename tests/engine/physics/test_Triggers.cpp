/*
 * Checks which trigger hooks fire, on which objects, in what order and how often, as volumes and
 * bodies meet, part, switch off or are destroyed. Overlaps are evaluated in the physics step, so
 * each test changes the scene, calls Steps and then reads what the Recorders wrote down. A new
 * overlap gives one enter, every later step of it a stay, and a parting an exit, told to the
 * volume's object and to the other one. Hooks may change the scene while a step is still handing
 * out events, and several tests depend on exactly that.
 */
#include <functional>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/Trace.h"

namespace qv::test {
namespace {

using TriggerTest = PhysicsTest;

/// Deactivates whatever enters it, as a kill volume does with the knight.
class KillVolume : public Behaviour {
  public:
    // Static, so that both volumes of a test add to a single count.
    static inline int kills = 0;
    void OnTriggerEnter(Collider& other) override {
        ++kills;
        // This runs in the middle of event delivery, so events still waiting for the deactivated
        // object have to be dropped.
        other.Owner().SetActive(false);
    }
};

/// On entry, gives the entering object a new recorder: a later hook of the same step must find
/// it started.
class AddsRecorder : public Behaviour {
  public:
    void OnTriggerEnter(Collider& other) override { other.Owner().AddComponent<Recorder>(); }
};

TEST_F(TriggerTest, ABodyCrossingAVolumeEntersStaysAndLeavesOnBothSides) {
    SceneObject* volume = Box("Volume", {0, 0, 0}, {1, 1, 1}, true);
    auto* onVolume = volume->AddComponent<Recorder>();
    SceneObject* ball = Ball("Ball", {-2, 0, 0});
    auto* onBall = ball->AddComponent<Recorder>();
    // 0.1 per step: inside for x in (-0.75, 0.75), i.e. 15 steps.
    for (int i = 0; i < 40; ++i) {
        // The position is computed from the index, not summed up, so rounding does not build up
        // and shift the step on which the ball enters or leaves.
        ball->SetPosition({-2 + 0.1f * static_cast<float>(i), 0, 0});
        Steps(1);
    }
    for (Recorder* r : {onVolume, onBall}) {
        EXPECT_EQ(r->Count("enter"), 1);
        EXPECT_EQ(r->Count("exit"), 1);
        // The ball touches from x = -0.7 to 0.7, which is 15 steps. The first of them reports
        // enter instead of stay, which leaves 14.
        EXPECT_EQ(r->Count("stay"), 14);
        EXPECT_EQ(r->heard.front().kind, "enter");
        EXPECT_EQ(r->heard.back().kind, "exit");
    }
    EXPECT_EQ(onVolume->heard.front().other, "Ball");
    EXPECT_EQ(onBall->heard.front().other, "Volume");
}

TEST_F(TriggerTest, OneStayPerPhysicsStepAndNoneWhilePaused) {
    SceneObject* volume = Box("Volume", {0, 0, 0}, {1, 1, 1}, true);
    auto* rec = volume->AddComponent<Recorder>();
    Ball("Ball", {0, 0, 0});
    // Steps counts frames, and a physics step is 0.02 s, so two frames of 0.06 s run six physics
    // steps: one enter and five stays.
    SetFrame(0.06);  // three steps a frame
    Steps(2);
    EXPECT_EQ(rec->Count("enter"), 1);
    EXPECT_EQ(rec->Count("stay"), 5);
    // At time scale 0 frames still pass but no physics step runs, so an overlap that continues
    // must stay silent.
    E().SetTimeScale(0);
    Steps(3);
    EXPECT_EQ(rec->Count("stay"), 5);
}

TEST_F(TriggerTest, AVolumeSwitchedOffWhileABodyIsInsideSaysNoLeave) {
    SceneObject* volume = Box("Volume", {0, 0, 0}, {1, 1, 1}, true);
    auto* onVolume = volume->AddComponent<Recorder>();
    auto* onBall = Ball("Ball", {0, 0, 0})->AddComponent<Recorder>();
    Steps(3);
    volume->SetActive(false);
    // Checked before the next step: deactivating takes the collider out of the world at once.
    EXPECT_FALSE(volume->GetComponent<BoxCollider>()->InWorld());
    Steps(3);
    EXPECT_EQ(onBall->Count("enter"), 1);
    EXPECT_EQ(onBall->Count("exit"), 0);
    // The same three entries as before the switch-off, so the later steps added neither a stay nor
    // an exit.
    EXPECT_EQ(onBall->heard.size(), 3u);  // enter, stay, stay
    EXPECT_EQ(onVolume->Count("exit"), 0);
    // Back on: the overlap begins anew.
    volume->SetActive(true);
    Steps(1);
    // The old overlap was forgotten when the volume went off; had it been kept, this step would
    // report a stay and the count would remain 1.
    EXPECT_EQ(onBall->Count("enter"), 2);
    EXPECT_EQ(onVolume->Count("enter"), 2);
}

TEST_F(TriggerTest, AVolumeTurnedOnAroundABodyReportsEnterOnTheNextStep) {
    auto* onBall = Ball("Ball", {0, 0, 0})->AddComponent<Recorder>();
    SceneObject* volume = Box("Volume", {0, 0, 0}, {1, 1, 1}, true);
    // Switched off before any step has run, so the overlap that already exists in space has not
    // been reported yet.
    volume->SetActive(false);
    Steps(2);
    EXPECT_TRUE(onBall->heard.empty());
    volume->SetActive(true);
    Steps(1);
    ASSERT_EQ(onBall->heard.size(), 1u);
    EXPECT_EQ(onBall->heard[0].kind, "enter");
}

TEST_F(TriggerTest, TheSecondKillVolumeOfAStepIsDroppedWhenTheFirstKilled) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 1});
    Box("Death1", {1, 1, 0}, {0.4f, 2, 1}, true)->AddComponent<KillVolume>();
    Box("Death2", {1.5f, 1, 0}, {0.4f, 2, 1}, true)->AddComponent<KillVolume>();
    Recorder* rec;
    auto* cc = Controller("Knight", {0, 0, 0}, &rec);
    // The volumes cover x from 0.8 to 1.2 and from 1.3 to 1.7. At 1.3 the knight spans 1.0 to 1.6
    // and overlaps both, so a single step finds two enters.
    cc->Move({1.3f, 0, 0});  // now inside both
    Steps(1);
    // Both enters were due in this step, but the first kill deactivates the knight and the second
    // must not be delivered to an inactive object.
    EXPECT_EQ(KillVolume::kills, 1);
    EXPECT_FALSE(cc->Owner().ActiveSelf());
    EXPECT_TRUE(rec->heard.empty());  // its object died before its own side was told
}

TEST_F(TriggerTest, EventsFollowTriggerCreationOrderAndStartComesFirst) {
    SceneObject* ball = Ball("Ball", {0, 0, 0});
    // The ball has no Recorder yet; the first volume's hook adds one. Volumes are handled in
    // creation order and each tells its own side first, so the new Recorder is in place for the
    // ball's side of "First" and for all of "Second".
    Box("First", {0, 0, 0}, {1, 1, 1}, true)->AddComponent<AddsRecorder>();
    Box("Second", {0, 0, 0}, {1, 1, 1}, true);
    Steps(1);
    auto* late = ball->GetComponent<Recorder>();
    ASSERT_NE(late, nullptr);
    // Made during the first volume's hook, before the ball's own side of that event was told.
    ASSERT_EQ(late->heard.size(), 2u);
    EXPECT_EQ(late->heard[0].other, "First");
    EXPECT_EQ(late->heard[1].other, "Second");
    // The flag starts out true, so it means something only together with the two events counted
    // above.
    EXPECT_TRUE(late->startedBeforeHook);
}

// A still controller never searches for anything itself: the volume's change alone must reach it,
// whichever way the volume comes to overlap it, and going away again must be heard too.
TEST_F(TriggerTest, AStillControllerHearsAVolumeThatComesToItAndGoes) {
    // One way for a volume to reach the knight and to leave it again. The trigger flag is the
    // state at creation, before arrive runs.
    struct Case {
        const char* name;
        Vec3 start, size;
        bool trigger;
        std::function<void(SceneObject&)> arrive, leave;
    };
    auto box = [](SceneObject& o) -> BoxCollider& { return *o.GetComponent<BoxCollider>(); };
    // The knight stands at x = 0 with radius 0.3. The growing volume, centred on 2, first covers
    // 1.5 to 2.5 and at width 5 covers -0.5 to 4.5, so it reaches the knight without its object
    // moving.
    const std::vector<Case> cases = {
        {"moved onto it",
         {6, 0.8f, 0},
         {1, 1, 1},
         true,
         [](SceneObject& o) {
             o.SetPosition({0, 0.8f, 0});
         },
         [](SceneObject& o) {
             o.SetPosition({-6, 0.8f, 0});
         }},
        // Solid, it stays away: a solid coming in would push the knight out instead.
        {"made a trigger and moved onto it",
         {6, 0.8f, 0},
         {1, 1, 1},
         false,
         [&](SceneObject& o) {
             box(o).isTrigger = true;
             o.SetPosition({0, 0.8f, 0});
         },
         [](SceneObject& o) { o.SetActive(false); }},
        {"grown over it",
         {2, 0.8f, 0},
         {1, 1, 1},
         true,
         [&](SceneObject& o) {
             box(o).size = {5, 1, 1};
         },
         [&](SceneObject& o) {
             box(o).size = {1, 1, 1};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder* rec;
        auto* cc = Controller("Knight", {0, 0, 0}, &rec);
        SceneObject* volume = Box("Volume", c.start, c.size, c.trigger);
        // Two quiet steps show that nothing overlaps at the start, so the enter that follows can
        // only come from arrive.
        Steps(2);
        EXPECT_TRUE(rec->heard.empty());
        c.arrive(*volume);
        Steps(1);
        ASSERT_EQ(rec->heard.size(), 1u);
        EXPECT_EQ(rec->heard[0].kind, "enter");
        c.leave(*volume);
        Steps(1);
        // The one case that starts out solid is also the one that leaves by being deactivated, so
        // this flag doubles as the sign that an exit is due.
        if (c.trigger) {  // a volume switched off leaves without a leave hook
            ASSERT_EQ(rec->heard.size(), 2u);
            EXPECT_EQ(rec->heard[1].kind, "exit");
        }
        Steps(1);
        // One more step after the parting must add nothing, neither a late stay nor a second exit.
        EXPECT_LE(rec->heard.size(), 2u);
        // Each case builds its own knight at the same spot, so the old pair has to be gone before
        // the next one is made.
        E().DestroyImmediate(volume);
        E().DestroyImmediate(&cc->Owner());
    }
}

// Describes two boxes in the same place: whether each is a trigger, whether each has a rigid body,
// and whether hooks are expected.
struct PairCase {
    const char* name;
    bool aTrigger, aBody, bTrigger, bBody;
    bool reported;
};

class TriggerPairs : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TriggerPairs, ReportOnlyWhenABodyOrControllerTakesPart) {
    const PairCase& c = GetParam();
    auto make = [&](const char* name, bool trigger, bool body) {
        SceneObject* o = Box(name, {0, 0, 0}, {1, 1, 1}, trigger);
        // Kinematic, so that the bodies neither fall nor push each other apart and the overlap
        // lasts for both steps.
        if (body) o->AddComponent<Rigidbody>()->isKinematic = true;
        return o->AddComponent<Recorder>();
    };
    Recorder* a = make("A", c.aTrigger, c.aBody);
    Recorder* b = make("B", c.bTrigger, c.bBody);
    Steps(2);
    // Both sides must agree, and the second step must not repeat the enter.
    EXPECT_EQ(a->Count("enter"), c.reported ? 1 : 0);
    EXPECT_EQ(b->Count("enter"), c.reported ? 1 : 0);
}

// A pair is reported when at least one side is a trigger and at least one side has a body. Rows
// one and two lack a body; the last has two bodies but no trigger.
INSTANTIATE_TEST_SUITE_P(
    Rules, TriggerPairs,
    ::testing::Values(PairCase{"StaticTriggerAndStaticTrigger", true, false, true, false, false},
                      PairCase{"StaticTriggerAndStaticSolid", true, false, false, false, false},
                      PairCase{"StaticTriggerAndBodySolid", true, false, false, true, true},
                      PairCase{"BodyTriggerAndStaticSolid", true, true, false, false, true},
                      PairCase{"BodyTriggerAndStaticTrigger", true, true, true, false, true},
                      PairCase{"BodySolidAndBodySolid", false, true, false, true, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TriggerTest, ABodyNeverReportsItself) {
    SceneObject* body = Ball("Body", {0, 0, 0});
    SceneObject* child = Box("Sight", {0, 0, 0}, {2, 2, 1}, true);
    // Once parented, the child's volume belongs to the ball's body. The two overlap fully, and as
    // separate objects they would be reported, since a trigger would be meeting a body.
    child->SetParent(body);
    auto* rec = child->AddComponent<Recorder>();
    Recorder* knightRec;
    auto* cc = Controller("Knight", {5, 0, 0}, &knightRec);
    SceneObject* sight = Box("KnightSight", {5, 0.8f, 0}, {2, 2, 1}, true);
    // The same rule for a controller: a sight volume carried by the knight must not see the
    // knight. The two groups are 5 units apart and cannot disturb each other.
    sight->SetParent(&cc->Owner());
    Steps(2);
    EXPECT_TRUE(rec->heard.empty());
    EXPECT_TRUE(knightRec->heard.empty());
}

TEST_F(TriggerTest, ASightVolumeTurnedHalfAboutYLooksTheOtherWay) {
    SceneObject* skeleton = E().CreateObject("Skeleton");
    SceneObject* sight = E().CreateObject("Sight", skeleton);
    sight->SetLocalPosition({1.5f, 0, 0});
    auto* box = sight->AddComponent<BoxCollider>();
    box->size = {2, 1, 1};
    box->isTrigger = true;
    auto* onSight = sight->AddComponent<Recorder>();
    // Its own collider's centre is mirrored as well.
    auto* body = skeleton->AddComponent<BoxCollider>();
    body->center = {3, 0, 0};
    body->isTrigger = true;
    auto* onBody = skeleton->AddComponent<Recorder>();
    // The half turn maps x to -x, so the sight volume centred on 1.5 now covers -2.5 to -0.5 and
    // the skeleton's own box is centred on -3. The ball named "Right" would be heard only if the
    // turn were ignored.
    skeleton->Rotate({0, 1, 0}, 180);
    Ball("Right", {1.5f, 0, 0}, 0.2f);
    Ball("Left", {-1.5f, 0, 0}, 0.2f);
    Ball("FarLeft", {-3, 0, 0}, 0.2f);
    Steps(1);
    ASSERT_EQ(onSight->heard.size(), 1u);
    EXPECT_EQ(onSight->heard[0].other, "Left");
    ASSERT_EQ(onBody->heard.size(), 1u);
    EXPECT_EQ(onBody->heard[0].other, "FarLeft");
}

TEST_F(TriggerTest, OtherTiltsAreRefusedWithAClearLine) {
    LogCapture log;
    SceneObject* o = Box("Tilted", {0, 0, 0}, {1, 1, 1}, true);
    // A 30 degree tilt about x has no exact box outline in the x-y plane, so the collider is
    // refused: it stays out of the world and a log line names its object.
    o->SetRotation(Quat::Euler(30, 0, 0));
    SceneObject* ball = E().CreateObject("QuarterBall");
    ball->SetRotation(Quat::Euler(90, 0, 0));  // a quarter turn about x is for boxes only
    ball->AddComponent<SphereCollider>();
    Steps(1);
    EXPECT_TRUE(log.Contains("'Tilted' is tilted out of the x-y plane"));
    EXPECT_TRUE(log.Contains("'QuarterBall' is tilted out of the x-y plane"));
    EXPECT_FALSE(o->GetComponent<BoxCollider>()->InWorld());
    EXPECT_FALSE(ball->GetComponent<SphereCollider>()->InWorld());
}

TEST_F(TriggerTest, ABoxLyingAQuarterTurnAboutXShowsItsXAndZSizes) {
    // A floor plate: 2 wide, 0.2 thick along its own z, which the quarter turn makes world up.
    struct Case {
        float turnX;
        float turnY;
    };
    for (Case c : {Case{-90, 0}, Case{90, 0}, Case{-90, 180}}) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turnX << ", " << c.turnY);
        // After the quarter turn the plate's outline is 2 wide and 0.2 high, so its top is at y =
        // 0.1. The first ball reaches down to 0.2 - 0.15 = 0.05 and touches; the second only to
        // 0.25. With the 5 taken as height, the second would be inside.
        SceneObject* plate = Box("Plate", {0, 0, 0}, {2, 5, 0.2f}, true);
        plate->SetRotation(Quat::Euler(c.turnX, c.turnY, 0));
        auto* onPlate = plate->AddComponent<Recorder>();
        SceneObject* in = Ball("In", {0.9f, 0.2f, 0}, 0.15f);   // within 1 of x, touches the top
        SceneObject* out = Ball("Out", {0, 0.4f, 0}, 0.15f);    // above it: the 5 is depth now
        SceneObject* wide = Ball("Wide", {1.3f, 0, 0}, 0.15f);  // beyond its x size
        Steps(1);
        ASSERT_TRUE(plate->GetComponent<BoxCollider>()->InWorld());
        ASSERT_EQ(onPlate->heard.size(), 1u);
        EXPECT_EQ(onPlate->heard[0].other, "In");
        // Sinking 0.15 along its own z is world down when its z is world up.
        if (c.turnX < 0) {
            // Only the -90 turns point the plate's own z upward; at +90 the same translation would
            // raise it, hence the condition.
            plate->Translate({0, 0, -0.15f}, Space::Self);
            EXPECT_NEAR(plate->Position().y, -0.15f, 1e-5f);
        }
        for (SceneObject* o : {plate, in, out, wide}) E().DestroyImmediate(o);
        // Lets the world settle without the destroyed objects before the next case builds its
        // plate in the same place.
        Steps(1);
    }
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(TriggerTest, TheTraceChannelShowsEntersLeavesAndContacts) {
    Trace::Enable("physics");
    Box("Floor", {0, -0.5f, 0}, {40, 1, 1});
    Box("Jump", {0, 1, 0}, {1, 2, 1}, true);
    auto* cc = Controller("Knight", {0, 0, 0});
    // Capture starts after the scene is built, so the text holds only what the moves and steps
    // print.
    testing::internal::CaptureStdout();
    cc->Move({0.1f, 0, 0});
    Steps(1);
    // From 0.1 to 3.1 the knight gets clear of the volume, which ends at x = 0.5, so the next step
    // must trace a leave.
    cc->Move({3, 0, 0});
    Steps(1);
    // Capture ends before the checks, so a failing check can print the collected text itself.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("physics: 'Knight' hit 'Floor' normal (0.000, 1.000)"), std::string::npos) << out;
    EXPECT_NE(out.find("physics: trigger enter 'Jump' <- 'Knight'"), std::string::npos) << out;
    EXPECT_NE(out.find("physics: trigger leave 'Jump' <- 'Knight'"), std::string::npos) << out;
}

}  // namespace
}  // namespace qv::test
