// Named messages and broadcasts, delayed and repeating calls, and timed sequences.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/EngineFixture.h"
#include "tests/support/CallLog.h"

namespace qv::test {
namespace {

// Records what ran in `calls`, and stamps some entries with the frame count so a test can check
// the exact frame as well as the order.
struct Target : Behaviour {
    CallLog calls;
    int number = 0;
    void Ping() { calls.Add("Ping@" + std::to_string(GetEngine().Time().frameCount)); }
    void SetNumber(int n) { number = n; }
    // Cancels from inside a delayed call, while the queue is being served.
    void StopPinging() { CancelInvoke("Ping"); }
    void Tick() { calls.Add("Tick"); }
    void Tock() { calls.Add("Tock"); }

    // Each entry carries the frame in which that stretch of the body ran; the first stretch runs
    // inside StartSequence, so it shows the caller's frame.
    Sequence NextFrameTwice() {
        calls.Add("seq:0@" + std::to_string(GetEngine().Time().frameCount));
        co_await NextFrame{};
        calls.Add("seq:1@" + std::to_string(GetEngine().Time().frameCount));
        co_await NextFrame{};
        calls.Add("seq:2@" + std::to_string(GetEngine().Time().frameCount));
    }
    Sequence WaitScaled(float s) {
        co_await Seconds{s};
        calls.Add("scaled done");
    }
    Sequence WaitReal(float s) {
        co_await RealSeconds{s};
        calls.Add("real done");
    }
    Sequence Inner() {
        co_await NextFrame{};
        calls.Add("inner");
    }
    // Inner's end resumes Outer within the same step, so nesting costs no extra frame: one step
    // logs both "inner" and "outer".
    Sequence Outer() {
        co_await Inner();
        calls.Add("outer");
    }
    // The wait comes first so that the throw happens during a later step and not inside the
    // StartSequence call.
    Sequence Failing() {
        co_await NextFrame{};
        throw Error("sequence broke");
    }
    Sequence EndOfFrameOnce() {
        co_await EndOfFrame{};
        calls.Add("eof@" + std::to_string(GetEngine().Time().frameCount));
    }
    // The pointer is taken by value, so the suspended coroutine holds its own share of the
    // completion while it waits.
    Sequence AwaitCompletion(std::shared_ptr<Completion> c) {
        co_await Await(c);
        calls.Add("completed");
    }

    // Only what is listed here can be reached by name. WaitScaled is the one sequence listed; the
    // others are started by passing the coroutine itself.
    static void Describe(ClassInfo<Target>& c) {
        c.Method("Ping", &Target::Ping);
        c.Method("SetNumber", &Target::SetNumber);
        c.Method("StopPinging", &Target::StopPinging);
        c.Method("Tick", &Target::Tick);
        c.Method("Tock", &Target::Tock);
        c.Sequence("WaitScaled", &Target::WaitScaled);
    }
};

/// Answers "Name" with its object's name (none when silent), noting every object that heard it.
struct Answerer : Behaviour {
    // Shared by all Answerers and kept between tests, so BroadcastTest clears it in SetUp.
    inline static std::vector<std::string> heard;
    bool silent = false;
    Arg Name() {
        heard.push_back(Owner().Name());
        return silent ? Arg() : Arg(Owner().Name());
    }
    Answerer* Self() { return this; }
    static void Describe(ClassInfo<Answerer>& c) {
        c.Method("Name", &Answerer::Name);
        c.Method("Self", &Answerer::Self);
    }
};

// Starts a sequence in the middle of a frame, from Update. `done` limits it to one start, where
// otherwise every step would add another.
struct StartsInUpdate : Behaviour {
    Target* target = nullptr;
    bool done = false;
    void Update() override {
        if (!done) target->StartSequence(target->NextFrameTwice());
        done = true;
    }
};

class CallsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // SetUp runs for each test, and again within one of them, so the class is registered only
        // when BeginModule answers true.
        if (ClassRegistry::Get().BeginModule("test:Target")) ClassRegistry::Get().Register<Target>("Target");
        obj = E().CreateObject("obj");
        t = obj->AddComponent<Target>();
    }
    SceneObject* obj = nullptr;
    Target* t = nullptr;
};

TEST_F(CallsTest, NamedMessageReachesTheMethodWithItsArgument) {
    E().SendMessage(*obj, "SetNumber", Arg(7));
    EXPECT_EQ(t->number, 7);
    E().SendMessage(*obj, "SetNumber", Arg(2.9f));  // numbers convert
    // The fraction is cut off, not rounded: 2.9 arrives as 2.
    EXPECT_EQ(t->number, 2);
    // A missing argument throws, whereas a missing receiver is only logged.
    EXPECT_THROW(E().SendMessage(*obj, "SetNumber"), Error);
}

TEST_F(CallsTest, MessageWithoutReceiverOrToInactiveObjectLogsOnceAndChangesNothing) {
    LogCapture log;
    E().SendMessage(*obj, "Nobody");
    EXPECT_EQ(log.Count("SendMessage Nobody has no receiver on 'obj'"), 1);
    // The object still has SetNumber, but while inactive it counts as having no receiver, so
    // `number` stays 0.
    obj->SetActive(false);
    E().SendMessage(*obj, "SetNumber", Arg(5));
    EXPECT_EQ(t->number, 0);
    EXPECT_EQ(log.Count("SendMessage SetNumber has no receiver on 'obj'"), 1);
}

class BroadcastTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (ClassRegistry::Get().BeginModule("test:Answerer"))
            ClassRegistry::Get().Register<Answerer>("Answerer");
        Answerer::heard.clear();
    }
    Answerer* Make(const std::string& name, SceneObject* parent = nullptr) {
        return E().CreateObject(name, parent)->AddComponent<Answerer>();
    }
};

TEST_F(BroadcastTest, EveryLiveReceiverHearsItInCreationOrderAndTheFirstRealAnswerWins) {
    Answerer* a = Make("a");
    a->silent = true;
    Make("b");
    Make("hidden")->Owner().SetActive(false);
    Make("d", &a->Owner());  // a child of the first: scene order would put it second
    Make("off")->SetEnabled(false);
    const Arg answer = E().Broadcast("Name");
    // "hidden" is left out because its object is inactive; "off" hears the call because only its
    // behaviour is disabled.
    EXPECT_EQ(Answerer::heard, (std::vector<std::string>{"a", "b", "d", "off"}));
    ASSERT_EQ(answer.Kind(), ArgKind::Text);
    // "a" was asked first but gave an empty Arg, which does not count as an answer, so "b"
    // supplies the result.
    EXPECT_EQ(std::get<std::string>(answer.value), "b");

    // An answer naming a component reads back as that component; a message answers too.
    Answerer* first = AnswerAs<Answerer>(E().Broadcast("Self"));
    // `silent` affects only Name, so "a" answers Self and, being first, wins.
    EXPECT_EQ(first, a);
    const Arg own = E().SendMessage(a->Owner(), "Self");
    EXPECT_EQ(AnswerAs<Answerer>(own), a);
}

TEST_F(BroadcastTest, NobodyAnsweringIsOneLogLineAndNoAnswer) {
    Make("hidden")->Owner().SetActive(false);
    LogCapture log;
    // The two cases differ: here a receiver exists but is inactive, while no class offers
    // "Nobody". Both give one log line and an empty answer.
    EXPECT_TRUE(E().Broadcast("Name").IsNone());
    EXPECT_TRUE(E().Broadcast("Nobody").IsNone());
    EXPECT_EQ(log.Count("Broadcast Name has no receiver"), 1);
    EXPECT_EQ(log.Count("Broadcast Nobody has no receiver"), 1);
    EXPECT_TRUE(Answerer::heard.empty());
}

TEST_F(CallsTest, DelayedCallRunsOnInactiveObjectAndDisabledBehaviour) {
    t->Invoke("Ping", 0.05f);
    obj->SetActive(false);
    t->SetEnabled(false);
    // A step is 0.02 s here, so two reach 0.04 and the call due at 0.05 is still waiting.
    Steps(2);
    EXPECT_TRUE(t->calls.empty());
    Steps(1);  // scaled time 0.06 >= 0.05
    EXPECT_EQ(t->calls, (std::vector<std::string>{"Ping@3"}));
}

TEST_F(CallsTest, DelayedCallIsDroppedWhenTheBehaviourIsDestroyed) {
    t->Invoke("Ping", 0.01f);
    E().Destroy(obj);
    Steps(5);
    // Only the queue is asked: after these steps `t` may no longer be read.
    EXPECT_EQ(E().Delayed().Size(), 0u);
}

// A destroyed behaviour's memory lives to the end of the frame; a call or a sequence asked of it
// in that time never runs (under ASan this also shows nothing touches it after it is freed).
TEST_F(CallsTest, CallsAndSequencesAskedOfADestroyedBehaviourNeverRun) {
    E().DestroyImmediate(obj);
    t->Invoke("Ping", 0);
    t->InvokeRepeating("Ping", 0, 0.01f);
    // Everything asked of `t` comes before the steps, while its memory still exists; afterwards
    // only the engine's own counts are read.
    EXPECT_FALSE(t->IsInvoking("Ping"));
    EXPECT_FALSE(t->StartSequence(t->NextFrameTwice()));
    Steps(3);
    EXPECT_EQ(E().Delayed().Size(), 0u);
    EXPECT_EQ(E().Sequences().Count(), 0u);
}

TEST_F(CallsTest, RepeatingCallKeepsItsPeriodAndCanBeCancelledFromInside) {
    t->InvokeRepeating("Ping", 0.02f, 0.04f);
    Steps(6);  // due at 0.02, 0.06, 0.10
    EXPECT_EQ(t->calls, (std::vector<std::string>{"Ping@1", "Ping@3", "Ping@5"}));
    EXPECT_TRUE(t->IsInvoking("Ping"));
    // StopPinging is due at 0.12 and the next Ping at 0.14. The step to 0.14 serves both in due
    // order, so the cancellation comes first and the count stays at 3.
    t->Invoke("StopPinging", 0.0f);
    Steps(1);
    EXPECT_FALSE(t->IsInvoking("Ping"));
    Steps(4);
    EXPECT_EQ(t->calls.size(), 3u);
}

TEST_F(CallsTest, SameDueTimeRunsInScheduleOrderAndUnknownMethodLogs) {
    LogCapture log;
    t->Invoke("SetNumberMissing", 0);
    // The unknown name is reported by Invoke itself, before any step.
    EXPECT_TRUE(log.Contains("Target.SetNumberMissing couldn't be called"));
    t->Invoke("Ping", 0.02f);
    t->Invoke("StopPinging", 0.02f);
    Steps(1);
    // Ping was scheduled first and so runs before StopPinging cancels it; in the other order the
    // count would be 0.
    EXPECT_EQ(t->calls.size(), 1u);
}

TEST_F(CallsTest, ALongFrameServesCallsInDueOrderAcrossRepetitions) {
    SetFrame(0.1);
    t->InvokeRepeating("Tick", 0.05f, 0.02f);  // due 0.05, 0.07, 0.09
    t->Invoke("Tock", 0.08f);
    Steps(1);  // one frame up to 0.1 serves all of them, in due order
    // Served as 0.05, 0.07, 0.08 (Tock), 0.09. The repetition after that, at 0.11, lies beyond the
    // frame.
    EXPECT_EQ(t->calls, (std::vector<std::string>{"Tick", "Tick", "Tock", "Tick"}));
}

// Many calls scheduled over many frames, small batches and large ones, near and far, with ties
// and cancellations: every frame serves exactly the calls due, in due order, ties in the order
// they were scheduled (checked against a plain sorted list).
TEST_F(CallsTest, ManyCallsOverManyFramesRunInDueOrderThenScheduleOrder) {
    std::vector<int> served;
    struct Numbered : Behaviour {
        std::vector<int>* log = nullptr;
        int id = 0;
        void Note() { log->push_back(id); }
        static void Describe(ClassInfo<Numbered>& c) { c.Method("Note", &Numbered::Note); }
    };
    if (ClassRegistry::Get().BeginModule("test:Numbered"))
        ClassRegistry::Get().Register<Numbered>("Numbered");
    std::vector<Numbered*> targets;
    for (int i = 0; i < 40; ++i) {
        auto* n = E().CreateObject("n")->AddComponent<Numbered>();
        n->log = &served;
        n->id = i;
        targets.push_back(n);
    }
    struct Expected {
        double due;
        long order;
        int id;
    };
    std::vector<Expected> model;
    std::vector<bool> cancelled(targets.size(), false);
    DelayedCalls& d = E().Delayed();
    uint32_t seed = 12345;
    // A fixed seed makes each run identical. The comma expression advances the seed, with unsigned
    // wrap-around, then returns it without its low 8 bits, which repeat quickly in this kind of
    // generator.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    long order = 0;
    double now = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const int count =
            frame % 10 == 3 ? 2000 : static_cast<int>(next() % 60);  // now and then a level's worth
        for (int i = 0; i < count; ++i) {
            const int id = static_cast<int>(next() % targets.size());
            // About one call in eight lies 1000 s or more ahead and never falls due, as the loop
            // ends at 30 s. The rest wait 0 to 5.75 s in quarters, which are exact in binary, so
            // equal due times really compare equal.
            const double delay =
                next() % 8 == 0 ? 1000.0 + next() % 5 : (next() % 24) * 0.25;  // ties on purpose
            d.Schedule(*targets[id], "Note", now, delay, 0);
            if (!cancelled[id]) model.push_back({now + delay, order, id});
            // Counts every scheduled call, giving each entry a unique number that settles ties.
            ++order;
        }
        if (frame == 20 || frame == 41) {  // a target drops every call it has
            // Both frames give 6 (20 % 7 and 41 % 7), so the same target is cancelled twice and
            // must accept new calls in between.
            const int id = frame % 7;
            d.Cancel(*targets[id]);
            std::erase_if(model, [&](const Expected& e) { return e.id == id; });
        }
        // Time moves on before the pass, so a call scheduled above with delay 0 or 0.5 is served
        // in this same frame.
        now += 0.5;
        served.clear();
        d.RunDue(now);
        std::stable_sort(model.begin(), model.end(), [](const Expected& a, const Expected& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        std::vector<int> expected;
        // The bound is inclusive: a call due exactly at `now` belongs to this frame.
        while (!model.empty() && model.front().due <= now) {
            expected.push_back(model.front().id);
            model.erase(model.begin());
        }
        ASSERT_EQ(served, expected) << "frame " << frame;
    }
    // What remains in the model, chiefly the far calls, must match what the queue still reports as
    // pending for each target.
    for (size_t id = 0; id < targets.size(); ++id) {
        const bool waits = std::any_of(model.begin(), model.end(), [&](auto& e) { return e.id == int(id); });
        EXPECT_EQ(d.IsPending(*targets[id], "Note"), waits) << id;
    }
}

TEST_F(CallsTest, SequenceRunsAtOnceThenOncePerFrame) {
    Steps(1);
    t->StartSequence(t->NextFrameTwice());
    // No step lies between the start and this check: the body runs up to its first wait inside
    // StartSequence.
    EXPECT_EQ(t->calls, (std::vector<std::string>{"seq:0@1"}));
    Steps(2);
    EXPECT_EQ(t->calls, (std::vector<std::string>{"seq:0@1", "seq:1@2", "seq:2@3"}));
    EXPECT_EQ(E().Sequences().Count(), 0u);
}

TEST_F(CallsTest, NextFrameWaitBegunInUpdateResumesNextFrame) {
    E().CreateObject("starter")->AddComponent<StartsInUpdate>()->target = t;
    Steps(1);
    // The wait began during frame 1's Update and must not be satisfied later in that same frame.
    EXPECT_EQ(t->calls, (std::vector<std::string>{"seq:0@1"}));
    Steps(1);
    EXPECT_EQ(t->calls.back(), "seq:1@2");
}

TEST_F(CallsTest, RealSecondsFinishAtTimeScaleZeroButScaledSecondsDoNot) {
    E().SetTimeScale(0);
    t->StartSequence(t->WaitReal(0.1f));
    t->StartSequence(t->WaitScaled(0.1f));
    // Ten steps are 0.2 s of real time, twice the wait, while scaled time stands still.
    Steps(10);
    EXPECT_EQ(t->calls, (std::vector<std::string>{"real done"}));
    E().SetTimeScale(1);
    Steps(6);
    EXPECT_EQ(t->calls.back(), "scaled done");
}

// Frame lengths such as 1/60 s are inexact in binary and their sums fall just short of the
// exact figure; a wait still ends on the frame that reaches it, wherever in the run it begins.
TEST_F(CallsTest, AWaitOfWholeFramesEndsOnItsFrameAt60And50FramesASecond) {
    struct Case {
        double fps;
        int framesBefore;
        // 0.8 s is 48 frames at 60 a second and 40 at 50.
        int expected;  // frames from the start of the wait to its end
    };
    for (const Case c :
         {Case{60, 0, 48}, Case{60, 37, 48}, Case{60, 6000, 48}, Case{50, 0, 40}, Case{50, 123, 40}}) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps after " << c.framesBefore << " frames");
        // Each case needs a fresh engine and clock; SetUp also replaces `obj` and `t`.
        TearDown();
        SetUp();
        SetFrame(1.0 / c.fps);
        Steps(c.framesBefore);
        // As a float, 0.8 is slightly more than 0.8, so a bare comparison with the summed frames
        // could end the wait one frame late. Both kinds of seconds and Invoke must agree on the
        // frame.
        t->StartSequence(t->WaitScaled(0.8f));
        t->StartSequence(t->WaitReal(0.8f));
        t->Invoke("Ping", 0.8f);
        for (int frame = 1; frame < c.expected; ++frame) {
            Steps(1);
            ASSERT_TRUE(t->calls.empty()) << "ended early, in frame " << frame;
        }
        Steps(1);
        EXPECT_EQ(t->calls.size(), 3u);
    }
}

TEST_F(CallsTest, DeactivatingTheHostEndsItsSequencesDisablingDoesNot) {
    t->StartSequence(t->WaitScaled(0.05f));
    t->SetEnabled(false);
    Steps(5);
    EXPECT_EQ(t->calls, (std::vector<std::string>{"scaled done"}));
    t->StartSequence(t->WaitScaled(0.05f));
    obj->SetActive(false);
    // Checked before any step: deactivation ends the sequence at once, and reactivating the object
    // below does not bring it back.
    EXPECT_EQ(E().Sequences().Count(), 0u);
    obj->SetActive(true);
    Steps(5);
    EXPECT_EQ(t->calls.size(), 1u);
}

TEST_F(CallsTest, StartingOnAnInactiveHostLogsAndTheCallerGoesOn) {
    LogCapture log;
    obj->SetActive(false);
    // Calling NextFrameTwice only creates the sequence; its body has not begun, which is why
    // `calls` stays empty when the start is refused.
    const SequenceHandle h = t->StartSequence(t->NextFrameTwice());
    EXPECT_FALSE(h);
    EXPECT_TRUE(t->calls.empty());
    EXPECT_EQ(log.Count("could not be started"), 1);
}

TEST_F(CallsTest, SequencesByNameAndStopByName) {
    t->StartSequence("WaitScaled", Arg(0.05f));
    t->StartSequence("NoSuchRoutine");  // does nothing
    // One sequence is counted, so the unknown name added none.
    EXPECT_EQ(E().Sequences().Count(), 1u);
    t->StopSequence("WaitScaled");
    Steps(5);
    EXPECT_TRUE(t->calls.empty());
}

TEST_F(CallsTest, NestedSequenceAndErrorsAreContained) {
    LogCapture log;
    t->StartSequence(t->Outer());
    t->StartSequence(t->Failing());
    Steps(1);
    // Failing breaks in the same step, yet Outer still finishes: an error ends only its own
    // sequence.
    EXPECT_EQ(t->calls, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(log.Count("Error in Target.sequence"), 1);
    EXPECT_TRUE(log.Contains("sequence broke"));
}

TEST_F(CallsTest, EndOfFrameAndCompletionWaits) {
    auto c = std::make_shared<Completion>();
    t->StartSequence(t->AwaitCompletion(c));
    Steps(1);
    t->StartSequence(t->EndOfFrameOnce());
    EXPECT_TRUE(t->calls.empty());
    Steps(1);
    EXPECT_EQ(t->calls, (std::vector<std::string>{"eof@2"}));
    // The sequence has already sat through two steps, so it resumes because of the completion and
    // not because a frame passed.
    c->MarkDone();
    Steps(1);
    EXPECT_EQ(t->calls.back(), "completed");
}

TEST_F(CallsTest, DestroyingTheHostEndsItsSequences) {
    SequenceHandle h = t->StartSequence(t->WaitScaled(1));
    EXPECT_TRUE(h.Running());
    E().DestroyImmediate(obj);
    // The handle may still be asked after its host is destroyed, and reports the end without a
    // step.
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(E().Sequences().Count(), 0u);
}

// A period below the spacing of doubles at the time it runs (a huge time, or a tiny period) must
// neither run the call twice at one instant nor hold the pass for ever.
TEST_F(CallsTest, ARepeatingCallNeverSpinsAtOneInstant) {
    struct Case {
        double now, period;
    };
    // Adding the period leaves the time unchanged in both cases: doubles near 1e18 are 128 apart,
    // and 1.0 + 1e-300 is 1.0.
    for (const Case c : {Case{1e18, 1.0}, Case{1.0, 1e-300}}) {
        // A queue of its own, apart from the engine's, lets the test choose the times passed to
        // RunDue.
        DelayedCalls calls;
        t->calls.clear();
        calls.Schedule(*t, "Ping", c.now, 0, c.period);
        calls.RunDue(c.now);
        EXPECT_EQ(t->calls.size(), 1u) << c.now;
        calls.RunDue(c.now + c.now * 1e-9);  // a frame later: catches up, but boundedly
        EXPECT_GT(t->calls.size(), 1u) << c.now;
        // The gap holds millions of distinct double values, so even stepping by the smallest
        // possible amount would take far too long. The limit allows the first call plus 20000
        // more.
        EXPECT_LE(t->calls.size(), 20001u) << c.now;
        calls.Cancel(*t);
        calls.RunDue(c.now * 2);
    }
}

}  // namespace
}  // namespace qv::test
