// Clip events: when they fire, how often, and on whom.
#include "tests/engine/anim/AnimFixture.h"

namespace qv::test {
namespace {

using Events = std::vector<std::pair<float, std::string>>;
// Times are seconds into the clip and suit the 0.1 s length it is paired with, so the last event
// lies exactly on the clip's end, where an off-by-one frame range would lose it or fire it twice.
const Events kStartMiddleEnd = {{0.0f, "Begin"}, {0.05f, "Middle"}, {0.1f, "End"}};

// Whatever the frame length (one that lands on an event, one that jumps past several), a once
// clip fires each of its start, middle and end events exactly once.
class OnceClipFrames : public AnimTest, public ::testing::WithParamInterface<double> {};

TEST_P(OnceClipFrames, FireEachEventOnce) {
    SetFrame(GetParam());
    Animation* a = MakePlayer({MakeClip("snap", 0.1f, WrapMode::Once, kStartMiddleEnd)});
    a->Play("snap");
    // Even at the shortest frame, 0.02 s, twelve steps cover 0.24 s, well past the clip's 0.1 s,
    // so an event fired again after the end would show up in the list.
    Steps(12);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"Start", "Begin", "Middle", "End"}));
}
// 0.05 and 0.1 land on events, 0.03 steps over both the middle and the end (0.06, then 0.12), and
// 0.25 and 1.0 swallow the whole clip in one frame.
INSTANTIATE_TEST_SUITE_P(FrameLengths, OnceClipFrames, ::testing::Values(0.02, 0.05, 0.03, 0.1, 0.25, 1.0));

TEST_F(AnimTest, EventsFireInTheFrameTheClipPassesThem) {
    Animation* a =
        MakePlayer({MakeClip("snap", 0.1f, WrapMode::Once, {{0.0f, "Hit"}, {0.05f, "Hit"}, {0.1f, "Hit"}})});
    a->Play("snap");
    // The clip ends in the fifth frame; the three extra steps would expose a late or repeated hit.
    Steps(8);
    // Frames of 0.02 s: [0, .02) holds 0, [.04, .06) holds .05, the fifth frame reaches the end.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"Start", "Hit@1", "Hit@3", "Hit@5"}));
}

TEST_F(AnimTest, LoopClipFiresItsEventsOnEveryPassEvenWithinOneLongFrame) {
    Animation* a = MakePlayer({MakeClip("walk", 0.1f, WrapMode::Loop, kStartMiddleEnd)});
    a->Play("walk");
    Steps(10);  // 0.2 s: two whole passes
    EXPECT_EQ(listener->Count("Begin"), 2);
    EXPECT_EQ(listener->Count("Middle"), 2);
    EXPECT_EQ(listener->Count("End"), 2);
    EXPECT_TRUE(a->IsPlaying("walk"));

    // The ten steps above ended exactly on a pass boundary, so this frame starts at clip time 0
    // and ends at 0.25 - 2 * 0.1 = 0.05 s, in the middle of the third pass.
    SetFrame(0.25);  // two and a half passes in one frame
    listener->heard.clear();
    Steps(1);
    // The third Middle is absent because a frame covers its start but not its end: an event at
    // exactly 0.05 s belongs to the next frame. Events of successive passes must come out in
    // playing order, not grouped by name.
    EXPECT_EQ(listener->heard,
              (std::vector<std::string>{"Begin", "Middle", "End", "Begin", "Middle", "End", "Begin"}));
    EXPECT_NEAR(a->GetNormalizedTime("walk"), 0.5f, 1e-4f);
}

TEST_F(AnimTest, TimeScaleZeroFreezesTimeEventsAndFades) {
    Animation* a = MakePlayer(
        {MakeClip("walk", 0.1f, WrapMode::Loop, {{0.05f, "Middle"}}), MakeClip("run", 0.1f, WrapMode::Loop)});
    a->Play("walk");
    Steps(1);
    // The fade is pending when time stops, so a fade running on unscaled time would shift the
    // weights during the twenty frozen steps.
    a->CrossFade("run", 0.1f);
    E().SetTimeScale(0);
    Steps(20);
    // One frame of 0.02 s in a 0.1 s clip gives 0.2, and it must stay there.
    EXPECT_NEAR(a->GetNormalizedTime("walk"), 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(a->GetWeight("walk"), 1.0f);
    EXPECT_EQ(listener->Count("Middle"), 0);
    EXPECT_TRUE(a->IsPlaying("walk"));
    E().SetTimeScale(1);
    // Time resumes from 0.02 s and reaches 0.06 s after two frames, passing the event at 0.05 s
    // once.
    Steps(2);
    EXPECT_EQ(listener->Count("Middle"), 1);
}

TEST_F(AnimTest, EventWithAnArgumentReachesTheMethod) {
    auto clip = MakeClip("count", 0.1f, WrapMode::Once);
    clip->events.push_back({0.02f, "SetNumber", Arg(7)});
    Animation* a = MakePlayer({clip});
    a->Play("count");
    // The event at 0.02 s sits on the border of the first two frames and so belongs to the second;
    // the third step is slack.
    Steps(3);
    EXPECT_EQ(listener->number, 7);
}

TEST_F(AnimTest, NoBehaviourHearsAnEventBeforeItsStart) {
    Animation* a = MakePlayer({MakeClip("snap", 0.1f, WrapMode::Once, {{0.0f, "Begin"}})});
    a->Play("snap");
    // The first frame's start pass has not run yet: the event must start the listener itself.
    a->Advance(0.02);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"Start", "Begin"}));
    // The regular start pass runs now and must notice that the listener was already started by the
    // event, or Start would be heard twice.
    Steps(1);
    EXPECT_EQ(listener->Count("Start"), 1);
}

TEST_F(AnimTest, AFailingOrUnansweredEventIsOneLogLineAndTheOthersStillFire) {
    LogCapture log;
    Animation* a = MakePlayer(
        {MakeClip("snap", 0.1f, WrapMode::Once, {{0.0f, "Boom"}, {0.01f, "Nobody"}, {0.015f, "Middle"}})});
    a->Play("snap");
    // A single 0.02 s frame holds all three events, so Middle is heard only if neither the failing
    // nor the unanswered event before it cuts the frame short.
    Steps(1);
    EXPECT_EQ(log.Count("Error in Animation.Boom"), 1);
    EXPECT_EQ(log.Count("boom"), 1);
    EXPECT_EQ(log.Count("SendMessage Nobody has no receiver on 'Hero'"), 1);
    EXPECT_EQ(listener->Count("Middle"), 1);
}

TEST_F(AnimTest, AnUnansweredEventOfALoopingClipIsLoggedOncePerClipAndMethod) {
    LogCapture log;
    Animation* a = MakePlayer({MakeClip("idle", 0.1f, WrapMode::Loop, {{0.0f, "Nobody"}, {0.05f, "Begin"}}),
                               MakeClip("walk", 0.1f, WrapMode::Loop, {{0.0f, "Nobody"}})});
    a->Play("idle");
    Steps(60);                               // ten passes
    // Suppressing repeated log lines for Nobody must not suppress the delivery of events that do
    // have a receiver.
    EXPECT_GE(listener->Count("Begin"), 9);  // the answered event still fires at every pass
    EXPECT_EQ(log.Count("SendMessage Nobody has no receiver on 'Hero'"), 1);
    a->Play("walk");
    Steps(60);
    // The same method name on a second clip is reported anew, so the count rises from 1 to 2: the
    // memory of what was logged is per clip and method, not per method alone.
    EXPECT_EQ(log.Count("SendMessage Nobody has no receiver on 'Hero'"), 2);
    EXPECT_EQ(log.Count("(event of clip \"walk\""), 1);
}

// Calls back into the player while the player is still firing the clip's end event. A stop applied
// to the finished clip after this handler returns would undo the restart.
struct Restarter : Behaviour {
    int ends = 0;
    void End() {
        ++ends;
        Owner().GetComponent<Animation>()->Play();
    }
    static void Describe(ClassInfo<Restarter>& c) { c.Method("End", &Restarter::End); }
};

// A once clip whose end event plays it again (a periodic hazard) runs again from the start.
TEST_F(AnimTest, EndEventThatPlaysTheClipAgainRestartsIt) {
    if (ClassRegistry::Get().BeginModule("test:Restarter"))
        ClassRegistry::Get().Register<Restarter>("Restarter");
    SceneObject* o = E().CreateObject("Hazard");
    auto* r = o->AddComponent<Restarter>();
    auto* a = o->AddComponent<Animation>();
    a->clip = MakeClip("act", 0.1f, WrapMode::Once, {{0.1f, "End"}});
    a->Play();
    // Five frames of 0.02 s reach the end at 0.1 s, End fires, and the clip stands at time 0
    // again, so the next five frames bring the second End.
    Steps(5);
    EXPECT_EQ(r->ends, 1);
    EXPECT_TRUE(a->IsPlaying("act"));
    EXPECT_NEAR(a->GetNormalizedTime("act"), 0.0f, 1e-5f);
    Steps(5);
    EXPECT_EQ(r->ends, 2);
}

// Destroys its own owner, and with it the player that is calling, so nothing after that call may
// use the object.
struct SelfDestroyer : Behaviour {
    void Begin() { GetEngine().DestroyImmediate(&Owner()); }
    static void Describe(ClassInfo<SelfDestroyer>& c) { c.Method("Begin", &SelfDestroyer::Begin); }
};

TEST_F(AnimTest, AHandlerThatDestroysThePlayersObjectEndsTheFiring) {
    if (ClassRegistry::Get().BeginModule("test:SelfDestroyer"))
        ClassRegistry::Get().Register<SelfDestroyer>("SelfDestroyer");
    LogCapture log;
    SceneObject* o = E().CreateObject("Boulder");
    o->AddComponent<SelfDestroyer>();
    auto* a = o->AddComponent<Animation>();
    // All three events fall in the first frame. The second Begin, at the same time as the first,
    // would be delivered to an object that is already gone if firing went on.
    a->clip = MakeClip("roll", 0.1f, WrapMode::Once, {{0.0f, "Begin"}, {0.0f, "Begin"}, {0.01f, "Other"}});
    a->Play();
    Steps(3);
    // The pointers o and a must not be used from here on, hence the lookup by name.
    EXPECT_EQ(E().Find("Boulder"), nullptr);
    // Other has no receiver, so reaching it would have left a log line with its name.
    EXPECT_FALSE(log.Contains("Other"));
}

}  // namespace
}  // namespace qv::test
