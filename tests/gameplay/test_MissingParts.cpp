// A lookup that fails (a player, a body, a behaviour, a target the data left empty) ends the
// hook with the engine's error line instead of a null being used, for every class of the
// enemies, traps and mechanisms that looks something up.
#include <functional>

#include "engine/Log.h"
#include "gameplay/Boulder.h"
#include "gameplay/Floorplate.h"
#include "gameplay/Gate.h"
#include "gameplay/Hazard.h"
#include "gameplay/KnightSight.h"
#include "gameplay/Relay.h"
#include "gameplay/Snaptrap.h"
#include "gameplay/Spike.h"
#include "gameplay/Swingaxe.h"
#include "gameplay/TimeTrigger.h"
#include "tests/gameplay/MechanismFixture.h"

namespace qv::test {
namespace {

using MissingPartsTest = MechanismTest;

// Each table row builds one object lacking a part, and the loop at the end runs the rows one by
// one. Hooks such as Awake and Start are reached just by adding the component; the others are
// called by name through Invoke with a delay of 0.
TEST_F(MissingPartsTest, EachFailedLookupEndsTheHookWithTheEnginesError) {
    struct Case {
        const char* line;
        // Kept as a callable so that nothing is built while the table is filled: each broken
        // object exists only during its own turn of the loop.
        std::function<void()> make;  // builds the broken object and makes its hook run
    };
    Engine& e = E();
    // The name matters twice: the expected lines quote it, and the loop's cleanup finds leftovers
    // by it. An "Eye" is made as a child of such an object, so its failed lookup reports 'Bare',
    // the parent, and not 'Eye'.
    auto bare = [&e] { return e.CreateObject("Bare"); };
    const Case cases[] = {
        {"Error in Skeletton.Start on 'Bare': no Animation on 'Bare'",
         [&] { bare()->AddComponent<Skeletton>(); }},
        {"Error in SkelettonSight.Start on 'Eye': no Skeletton on 'Bare'",
         [&] { e.CreateObject("Eye", bare())->AddComponent<SkelettonSight>(); }},
        {"Error in SkelettonSight.Start on 'Bare': 'Bare' has no parent",
         [&] { bare()->AddComponent<SkelettonSight>(); }},
        {"Error in KnightSight.Start on 'Eye': no CharacterMover on 'Bare'",
         [&] { e.CreateObject("Eye", bare())->AddComponent<KnightSight>(); }},
        {"Error in Spike.Awake on 'Bare': no AudioSource on 'Bare'", [&] { bare()->AddComponent<Spike>(); }},
        {"Error in Spike.Snap on 'Bare': no Animation on 'Bare'",
         [&] {
             SceneObject* o = bare();
             // Spike.Awake needs this sound source, as the row above shows; with it in place, the
             // first thing missing is the Animation that Snap looks up.
             o->AddComponent<AudioSource>();
             o->AddComponent<Spike>()->Invoke("Snap", 0);
         }},
        {"Error in Snaptrap.Snap on 'Bare': no Animation on 'Bare'",
         [&] { bare()->AddComponent<Snaptrap>()->Invoke("Snap", 0); }},
        {"Error in Swingaxe.Start on 'Bare': no HingeJoint on 'Bare'",
         [&] { bare()->AddComponent<Swingaxe>(); }},
        {"Error in Boulder.Start on 'Bare': no Rigidbody on 'Bare'",
         [&] { bare()->AddComponent<Boulder>(); }},
        {"Error in Hazard.Trigger on 'Bare': no Animation on 'Bare'",
         [&] { bare()->AddComponent<Hazard>()->Invoke("Trigger", 0); }},
        {"Error in Hazard.Finish on 'Bare': Reference not set to an object",
         [&] { bare()->AddComponent<Hazard>()->Invoke("Finish", 0); }},
        {"Error in Gate.Awake on 'Bare': no AudioSource on 'Bare'", [&] { bare()->AddComponent<Gate>(); }},
        {"Error in Floorplate.TriggerDown on 'Bare': no AudioSource on 'Bare'",
         [&] {
             auto* plate = bare()->AddComponent<Floorplate>();
             plate->pressed = true;
             plate->Invoke("TriggerDown", 0);
         }},
        {"Error in Relay.Trigger on 'Bare': Relay on 'Bare': targets[0] is not set",
         [&] {
             auto* relay = bare()->AddComponent<Relay>();
             // One empty entry paired with one method, hence index 0 in the expected line. Filling
             // the lists after AddComponent is early enough here, since Trigger is invoked only
             // afterwards.
             relay->targets = {nullptr};
             relay->methods = {"Open"};
             relay->Invoke("Trigger", 0);
         }},
        {"Error in TimeTrigger.Awake on 'Bare': TimeTrigger on 'Bare': targets[0] is not set",
         [&] {
             // The error is expected from Awake itself, which must already see the lists filled
             // below. The batch holds Awake back until it goes out of scope at the end of the
             // lambda.
             Engine::CreationBatch batch(e);
             auto* timer = bare()->AddComponent<TimeTrigger>();
             timer->targets = {nullptr};
             timer->methods = {"Ping"};
             timer->offsets = {0};
             timer->periods = {1};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Opened before the object is made, because an Awake error can be logged during the
        // making, and anew for each case, so an earlier case's line cannot satisfy this one.
        LogCapture log;
        c.make();
        // Start hooks and the calls invoked with delay 0 get their turn in these steps.
        Steps(2);
        EXPECT_TRUE(log.Contains(c.line)) << (log.Lines().empty() ? "no line" : log.Lines().front());
        while (SceneObject* o = E().Find("Bare")) E().DestroyImmediate(o);
    }
}

TEST_F(MissingPartsTest, ASkeletonWhoseBurstTemplateIsMissingIsStillKilled) {
    // Kill's lookup of the burst now fails, while the skeleton itself is complete.
    levels_->templates.erase("BoneParticles");
    Skeletton* bob = MakeSkeleton({0, 0, 0});
    Steps(1);
    // A Ref tests false once its object is destroyed, so it can still be asked after the kill,
    // when `bob` may no longer be used.
    Ref<SceneObject> body = &bob->Owner();
    LogCapture log;
    bob->Invoke("Kill", 0);
    Steps(2);
    EXPECT_TRUE(log.Contains("Error in Skeletton.Kill on 'Skeleton': Resource not found: BoneParticles"));
    // The error line alone would not do: the body must go even though the burst could not be made.
    EXPECT_FALSE(body);
}

}  // namespace
}  // namespace qv::test
