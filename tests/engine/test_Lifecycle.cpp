// Hook order, activation, destruction, references and the error policy.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/engine/EngineFixture.h"
#include "tests/support/CallLog.h"

namespace qv::test {
namespace {

// Shared by the Recorders of this file and kept from test to test, so a test that reads it clears
// it first.
CallLog journal;

// Logs each hook under the label held when the hook runs. On an active object AddComponent runs
// Awake and OnEnable before it returns, so a label set on its result shows only from the later
// hooks on, unless a CreationBatch holds the hooks back.
struct Recorder : Behaviour {
    std::string label = "r";
    void Awake() override { journal.Add(label + ".Awake"); }
    void OnEnable() override { journal.Add(label + ".OnEnable"); }
    void Start() override { journal.Add(label + ".Start"); }
    void Update() override { journal.Add(label + ".Update"); }
    void LateUpdate() override { journal.Add(label + ".LateUpdate"); }
    void OnDisable() override { journal.Add(label + ".OnDisable"); }
    void OnDestroy() override { journal.Add(label + ".OnDestroy"); }
};

// Creates one Recorder, from inside its first Update; the post-increment keeps later frames from
// spawning more.
struct Spawner : Behaviour {
    int frames = 0;
    void Update() override {
        if (frames++ == 0) {
            auto* r = GetEngine().CreateObject("late")->AddComponent<Recorder>();
            r->label = "late";
            journal.Add("spawned");
        }
    }
};

struct Thrower : Behaviour {
    void Update() override { throw Error("boom"); }
};

struct Counter : Behaviour {
    int updates = 0;
    void Update() override { ++updates; }
};

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, CreatedBeforeStartedBeforeFirstStep) {
    journal.clear();
    E().CreateObject("a")->AddComponent<Recorder>();
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    Steps(1);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, BehaviourCreatedDuringAFrameStartsOnTheNext) {
    journal.clear();
    E().CreateObject("s")->AddComponent<Spawner>();
    Steps(1);
    // The new Recorder logs r.Awake and r.OnEnable, as its label is still the default, and takes
    // no further part in the frame that created it.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable", "spawned"}));
    journal.clear();
    Steps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, CreationBatchDefersCreatedHooksUntilEveryObjectExists) {
    journal.clear();
    {
        // The hooks wait for the batch to go out of scope, so the inner braces decide when they
        // run. Both labels are set by then, which is why a.Awake is logged here and not r.Awake.
        Engine::CreationBatch batch(E());
        E().CreateObject("a")->AddComponent<Recorder>()->label = "a";
        journal.Add("between");
        E().CreateObject("b")->AddComponent<Recorder>()->label = "b";
    }
    EXPECT_EQ(journal,
              (std::vector<std::string>{"between", "a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveObjectIsAwakenedOnFirstActivationAndSkipsSteps) {
    journal.clear();
    SceneObject* parent = E().CreateObject("parent");
    SceneObject* child = E().CreateObject("child", parent);
    // Switched off before the component is added: the child is inactive through its parent alone,
    // its own flag is never touched, and no created hook may run.
    parent->SetActive(false);
    child->AddComponent<Recorder>();
    Steps(1);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_EQ(E().Find("child"), nullptr);
    // Find sees the child at once, without a step. Awake, held back until now, still comes ahead
    // of OnEnable and Start.
    parent->SetActive(true);
    EXPECT_EQ(E().Find("child"), child);
    Steps(1);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatedObjectDisappearsFromFindAtOnce) {
    SceneObject* a = E().CreateObject("Knight");
    a->SetTag("hero");
    EXPECT_EQ(E().Find("Knight"), a);
    EXPECT_EQ(E().FindWithTag("hero"), a);
    a->SetActive(false);
    EXPECT_EQ(E().Find("Knight"), nullptr);
    EXPECT_EQ(E().FindWithTag("hero"), nullptr);
    EXPECT_TRUE(E().FindAllWithTag("hero").empty());
}

TEST_F(LifecycleTest, DeferredDestroyRunsAtFrameEndAndReferencesBecomeNone) {
    journal.clear();
    SceneObject* o = E().CreateObject("doomed");
    Ref<Recorder> rec = o->AddComponent<Recorder>();
    Ref<SceneObject> ref = o;
    Steps(1);
    // Destroy leaves the object alive; OnDestroy and the emptying of both references come with the
    // next step.
    E().Destroy(o);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    Steps(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rec);
    EXPECT_EQ(journal.back(), "r.OnDestroy");
    EXPECT_THROW(ref->Name(), Error);
}

TEST_F(LifecycleTest, ImmediateDestroyTakesTheSubtreeAtOnce) {
    SceneObject* root = E().CreateObject("root");
    Ref<SceneObject> child = E().CreateObject("child", root);
    E().DestroyImmediate(root);
    EXPECT_FALSE(child);
    EXPECT_EQ(E().Find("child"), nullptr);
    EXPECT_TRUE(E().Roots().empty());
}

TEST_F(LifecycleTest, ExceptionInOneHookDoesNotStopTheOthers) {
    LogCapture log;
    // The log line uses the class name. BeginModule is true once per name and registry, which
    // keeps a repeated run in the same process from registering Thrower twice, an error.
    if (ClassRegistry::Get().BeginModule("test:Thrower")) ClassRegistry::Get().Register<Thrower>("Thrower");
    E().CreateObject("bad")->AddComponent<Thrower>();
    auto* good = E().CreateObject("good")->AddComponent<Counter>();
    // Three steps give three log lines and three updates: a behaviour that throws stays enabled
    // and is called again next frame.
    Steps(3);
    EXPECT_EQ(good->updates, 3);
    EXPECT_EQ(log.Count("Error in Thrower.Update on 'bad': boom"), 3);
}

TEST_F(LifecycleTest, TransformHierarchyAndTranslateInOwnSpace) {
    SceneObject* parent = E().CreateObject("p");
    parent->SetPosition({10, 0, 0});
    parent->SetLocalRotation(Quat::AngleAxis(90, Vec3::Up()));
    SceneObject* child = E().CreateObject("c", parent);
    child->SetLocalPosition({1, 0, 0});
    // A quarter turn about up sends local (1, 0, 0) to (0, 0, -1), so with the parent at (10, 0,
    // 0) the child stands at (10, 0, -1). The own-space move below adds another -1 in z, the
    // world-space one adds 1 in x: (11, 0, -2).
    const Vec3 w = child->Position();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.z, -1, 1e-5);
    child->Translate({1, 0, 0});  // own space follows the rotation
    EXPECT_NEAR(child->Position().z, -2, 1e-5);
    child->Translate({1, 0, 0}, Space::World);
    EXPECT_NEAR(child->Position().x, 11, 1e-5);
    // Leaving the parent keeps the world position, so the local one has to change.
    child->SetParent(nullptr);
    EXPECT_NEAR(child->Position().x, 11, 1e-5);
    EXPECT_NEAR(child->Position().z, -2, 1e-5);
}

// Many objects destroyed together (one batch now, or one by one in a frame) leave the lists they
// were in in their old order, with every destroyed hook run and every reference gone.
TEST_F(LifecycleTest, ObjectsDestroyedTogetherLeaveTheRestInOrder) {
    auto names = [](const std::vector<SceneObject*>& objects) {
        std::string out;
        for (SceneObject* o : objects) out += o->Name() + " ";
        return out;
    };
    auto roots = [&] {
        std::vector<SceneObject*> out;
        for (auto& r : E().Roots()) out.push_back(r.get());
        return names(out);
    };
    auto children = [&](SceneObject* parent) {
        std::vector<SceneObject*> out;
        for (size_t i = 0; i < parent->ChildCount(); ++i) out.push_back(parent->Child(i));
        return names(out);
    };
    // The engine is not reset between the passes, so the second starts with the first one's
    // survivors; that is why the expected roots are doubled.
    for (bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "one by one in a frame" : "one batch");
        journal.clear();
        SceneObject* group = E().CreateObject("group");
        std::vector<Ref<SceneObject>> doomed;
        for (int i = 0; i < 6; ++i) {
            SceneObject* c = E().CreateObject("c" + std::to_string(i), group);
            c->AddComponent<Recorder>()->label = c->Name();
            if (i % 2 == 1) doomed.emplace_back(c);
        }
        for (int i = 0; i < 4; ++i) {
            SceneObject* r = E().CreateObject("r" + std::to_string(i));
            // Of these roots only r2 is doomed. Its child is not in the list and must go with it.
            if (i != 2) continue;
            doomed.emplace_back(r);
            E().CreateObject("under", r)->AddComponent<Recorder>()->label = "under";
        }
        journal.clear();
        if (deferred) {
            for (auto& r : doomed) E().Destroy(r.Get());
            Steps(1);
        } else {
            E().DestroyRoots(doomed);
        }
        for (auto& r : doomed) EXPECT_FALSE(r);
        EXPECT_EQ(children(group), "c0 c2 c4 ");
        EXPECT_EQ(roots(), deferred ? "group r0 r1 r3 group r0 r1 r3 " : "group r0 r1 r3 ");
        for (const char* hook : {"c1.OnDestroy", "c3.OnDestroy", "c5.OnDestroy", "under.OnDestroy"})
            EXPECT_NE(std::find(journal.begin(), journal.end(), hook), journal.end()) << hook;
        EXPECT_EQ(E().Find("under"), nullptr);
    }
}

TEST_F(LifecycleTest, SimulatedClockAdvancesRealTimeWhateverTheScale) {
    // Four frames of 0.5 s make 2.0 s of real time while scale 0 holds game time still; at scale 2
    // the fifth frame has a delta of 0.5 * 2 = 1.0.
    SetFrame(0.5);
    E().SetTimeScale(0);
    Steps(4);
    EXPECT_DOUBLE_EQ(E().Time().realtimeSinceStartup, 2.0);
    EXPECT_DOUBLE_EQ(E().Time().time, 0.0);
    EXPECT_DOUBLE_EQ(E().Time().deltaTime, 0.0);
    E().SetTimeScale(2);
    Steps(1);
    EXPECT_DOUBLE_EQ(E().Time().deltaTime, 1.0);
    EXPECT_EQ(E().Time().frameCount, 5u);
}

TEST(WallClockTest, CapsAStalledFrame) {
    WallClock::TimePoint now{};
    // The clock reads time through this function, so the test moves it by changing now, which is
    // captured by reference and must outlive the clock.
    WallClock clock([&] { return now; });
    now += std::chrono::milliseconds(20);
    EXPECT_DOUBLE_EQ(clock.NextFrameSeconds(), 0.02);
    now += std::chrono::milliseconds(400);  // a stall
    EXPECT_DOUBLE_EQ(clock.NextFrameSeconds(), WallClock::kMaxFrame);
}

TEST_F(LifecycleTest, InputIsLatchedOncePerFrame) {
    InputQueue& q = E().PendingInput();
    q.PointerDown({5, 6});
    q.PointerUp({5, 6});  // a tap between two frames still counts as pressed
    q.PressKey("s");
    // Both pointer events came before this step, so the frame reports the press although the
    // pointer is already up. Pressed flags last one frame: the next step clears them.
    Steps(1);
    EXPECT_TRUE(Input().pointerPressed);
    EXPECT_FALSE(Input().pointerHeld);
    EXPECT_TRUE(Input().KeyPressed("s"));
    Steps(1);
    EXPECT_FALSE(Input().pointerPressed);
    EXPECT_FALSE(Input().KeyPressed("s"));
    // Forced holding gives a press on its first frame though no new PointerDown was queued, and
    // none on the next.
    q.SetHeldForever(true);
    Steps(1);
    EXPECT_TRUE(Input().pointerHeld);
    EXPECT_TRUE(Input().pointerPressed);
    Steps(1);
    EXPECT_FALSE(Input().pointerPressed);
}

}  // namespace
}  // namespace qv::test
