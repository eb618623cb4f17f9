// The mechanisms: gates, pressure plates, relays, timed triggers and moving platforms.
#include "engine/Log.h"
#include "gameplay/Floorplate.h"
#include "gameplay/Gate.h"
#include "gameplay/MovingPlatform.h"
#include "gameplay/Relay.h"
#include "gameplay/TimeTrigger.h"
#include "tests/gameplay/MechanismFixture.h"

namespace qv::test {
namespace {

// Builds each mechanism in code, runs it over simulated frames and checks its motion, sound and
// messages. Gates are read through their door's height and their animation and audio players.
// Plates, relays and timers are aimed at Receiver objects, which note the time of each message in
// their own list and add its name to a call list shared by all receivers. Platforms are followed
// frame by frame through their position.
class MechanismsTest : public MechanismTest {
  protected:
    /// A gate whose door (child "Door") rises 3 over a 1 s "gateopen" and falls over "gateclose".
    Gate* MakeGate(bool startOpen) {
        // The batch ends when the function returns, so the sounds and startOpen are already
        // assigned by then.
        Engine::CreationBatch batch(E());
        SceneObject* o = E().CreateObject("Gate");
        E().CreateObject("Door", o);
        // The event sits at the clip's end, 1 s, as does the closing clip's. The tests wait
        // slightly longer than 1 s to see their effects.
        auto open = Clip("gateopen", 1, WrapMode::Once, {{1, "OnOpened"}});
        // The track finds the door by its name, so the child must be called "Door".
        open->tracks.push_back({"Door", {{0, {0, 0, 0}}, {1, {0, 3, 0}}}, {}, {}});
        auto close = Clip("gateclose", 1, WrapMode::Once, {{1, "PlayCloseAudio"}});
        close->tracks.push_back({"Door", {{0, {0, 3, 0}}, {1, {0, 0, 0}}}, {}, {}});
        Player(o, {open, close});
        auto* audio = o->AddComponent<AudioSource>();
        audio->playOnAwake = false;
        // Starts at 1 so that the 0 read in the first test shows the gate's own change.
        audio->spatialBlend = 1;
        auto* gate = o->AddComponent<Gate>();
        // The creak lasts 0.25 s against an opening of 1 s, so only looping keeps it audible
        // through the movement.
        gate->open = Sound("creak", 0.25f);
        gate->close = Sound("thud", 0.2f);
        gate->startOpen = startOpen;
        return gate;
    }
    static float DoorY(Gate* g) { return g->Owner().FindChild("Door")->LocalPosition().y; }
    static Animation& Anim(Behaviour* b) { return *b->Owner().GetComponent<Animation>(); }
    static AudioSource& Audio(Behaviour* b) { return *b->Owner().GetComponent<AudioSource>(); }
    static Receiver* MakeReceiver(const std::string& name) {
        return Engine::Get().CreateObject(name)->AddComponent<Receiver>();
    }
};

TEST_F(MechanismsTest, AGateThatStartsOpenShowsOpenInTheFirstFrameWithoutASound) {
    Gate* gate = MakeGate(true);
    Steps(1);
    EXPECT_FLOAT_EQ(DoorY(gate), 3);
    EXPECT_FALSE(Audio(gate).IsPlaying());
    EXPECT_EQ(Audio(gate).spatialBlend, 0);
    gate->Close();  // fully open and still: shuts from the top
    // Half of the 1 s close takes the door from 3 to 1.5. A close that began at any other point
    // would miss this height.
    Run(0.5);
    EXPECT_NEAR(DoorY(gate), 1.5f, 0.05f);
}

TEST_F(MechanismsTest, AGateOpensWithALoopingSoundAndShutsWithAShortOne) {
    Gate* gate = MakeGate(false);
    Steps(1);
    gate->Open();
    EXPECT_TRUE(Audio(gate).loop);
    EXPECT_EQ(Audio(gate).clip, gate->open);
    // At 0.6 s a single creak of 0.25 s would be long over; at 1.1 s, after the next run, the
    // clip's end event has passed.
    Run(0.6);
    EXPECT_TRUE(Audio(gate).IsPlaying()) << "the creak loops";
    Run(0.5);
    EXPECT_FLOAT_EQ(DoorY(gate), 3);
    EXPECT_FALSE(Audio(gate).IsPlaying()) << "OnOpened stopped it";
    EXPECT_FALSE(Audio(gate).loop);
    gate->Close();
    // The window is narrow: the thud starts at 1 s and lasts 0.2 s, so the check has to fall
    // between 1 s and 1.2 s.
    Run(1.02);
    EXPECT_FLOAT_EQ(DoorY(gate), 0);
    EXPECT_TRUE(Audio(gate).IsPlaying()) << "PlayCloseAudio";
}

TEST_F(MechanismsTest, CloseTurnsAnOpeningAroundOpenDoesNotTurnAClosing) {
    Gate* gate = MakeGate(false);
    Steps(1);
    gate->Open();
    // Turning round mirrors the time: 0.3 into the opening becomes 1 - 0.3 = 0.7 into the close.
    // With even motion the door is at 0.9 in both clips, so it does not jump.
    Anim(gate).SetNormalizedTime("gateopen", 0.3f);
    gate->Close();
    EXPECT_NEAR(Anim(gate).GetNormalizedTime("gateclose"), 0.7f, 1e-6);
    EXPECT_FALSE(Audio(gate).IsPlaying());
    Run(0.1);
    gate->Open();  // no turn: the opening starts from its own start
    // The opposite case is not mirrored: the opening restarts at 0 although the close was under
    // way.
    EXPECT_EQ(Anim(gate).GetNormalizedTime("gateopen"), 0);
    EXPECT_FALSE(Anim(gate).IsPlaying("gateclose"));
}

TEST_F(MechanismsTest, ASecondCloseDuringTheCloseKeepsItsTimeAndItsEvent) {
    Gate* gate = MakeGate(true);
    Steps(1);
    gate->Close();
    Run(0.4);
    const float t = Anim(gate).GetNormalizedTime("gateclose");
    // No opening is playing now. Mirroring a stopped opening at time 0 would give 1 - 0 = 1, the
    // end of the close, and cut the movement short.
    gate->Close();
    EXPECT_FLOAT_EQ(Anim(gate).GetNormalizedTime("gateclose"), t) << "not sent to its end";
    // 0.4 + 0.62 = 1.02 s, just past the closing event and still within the 0.2 s thud.
    Run(0.62);
    EXPECT_FLOAT_EQ(DoorY(gate), 0);
    EXPECT_TRUE(Audio(gate).IsPlaying()) << "PlayCloseAudio still came";
}

// Entries and leaves of controller bodies at given times, with the plate's height and messages
// afterwards. The plate lies a quarter turn about x, so its own z is world up.
TEST_F(MechanismsTest, APlatePressesAfterItsDownDelayAndReleasesAfterItsUpDelay) {
    // Times are seconds after the plate has settled and must ascend within a case, since the loop
    // only steps forward.
    struct Step {
        double at;
        int body;  // 0 or 1
        bool enter;
    };
    struct Case {
        const char* name;
        float downDelay, upDelay;
        std::vector<Step> steps;
        float height;  // after all, from rest
        int downs, ups;
        bool pressed;
    };
    // A press lowers the plate by 0.15 and a release raises it by 0.15. In the first case the
    // press comes at 0.2 s and the release at 1 + 0.3 = 1.3 s, which cancel out. In the third, the
    // release is due at 0.1 + 0.1 = 0.2 s, before the press at 0.5 s, so the plate ends at +0.15.
    // With two bodies, two presses and one release leave -0.30 + 0.15 = -0.15.
    const Case cases[] = {
        {"stays past the press", 0.2f, 0.3f, {{0, 0, true}, {1, 0, false}}, 0, 1, 1, false},
        {"down before up, leaving at once", 0.1f, 0.3f, {{0, 0, true}, {0.02, 0, false}}, 0, 1, 1, false},
        // The release runs first: the plate rises above its rest; the press then does nothing.
        {"leaves before its press", 0.5f, 0.1f, {{0, 0, true}, {0.1, 0, false}}, 0.15f, 0, 1, false},
        {"two bodies",
         0.2f,
         0.2f,
         {{0, 0, true}, {0.1, 1, true}, {1, 0, false}, {1.1, 1, false}},
         -0.15f,
         2,
         1,
         false},
        {"never leaves", 0.2f, 0.2f, {{0, 0, true}}, -0.15f, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receiver* down = MakeReceiver("Down");
        Receiver* up = MakeReceiver("Up");
        SceneObject* o = E().CreateObject("Plate");
        // Placed 40 up and away from the bodies and the stone, so only the direct calls below
        // reach the plate; the height check subtracts the 40 again.
        o->SetPosition({0, 40, 0});
        o->SetRotation(Quat::Euler(-90, 0, 0));
        auto* box = o->AddComponent<BoxCollider>();
        box->size = {1, 1, 0.1f};
        box->isTrigger = true;
        o->AddComponent<AudioSource>()->playOnAwake = false;
        auto* plate = o->AddComponent<Floorplate>();
        plate->DownTarget = &down->Owner();
        plate->UpTarget = &up->Owner();
        plate->DownMethod = "Ping";
        plate->UpMethod = "Pong";
        plate->downDelay = c.downDelay;
        plate->upDelay = c.upDelay;
        std::vector<Collider*> bodies;
        for (int i = 0; i < 2; ++i) {
            SceneObject* b = E().CreateObject("Body");
            b->SetPosition({100.0f + 10 * i, 0, 0});
            bodies.push_back(b->AddComponent<CharacterController>());
        }
        Collider* stone = E().CreateObject("Stone")->AddComponent<BoxCollider>();
        Steps(1);
        plate->OnTriggerEnter(*stone);  // no controller: not a body that presses
        EXPECT_FALSE(plate->pressed);

        const double t0 = E().Time().time;
        // Each event waits for its time. The 1e-9 keeps rounding in the summed frame times from
        // costing an extra step.
        for (const Step& s : c.steps) {
            while (E().Time().time - t0 < s.at - 1e-9) Steps(1);
            if (s.enter)
                plate->OnTriggerEnter(*bodies[s.body]);
            else
                plate->OnTriggerExit(*bodies[s.body]);
        }
        // Longer than the largest delay, 0.5 s, so no press or release is pending when the results
        // are read.
        Run(1.5);
        EXPECT_NEAR(o->Position().y - 40, c.height, 1e-5);
        EXPECT_EQ(down->Count("Ping"), c.downs);
        EXPECT_EQ(up->Count("Pong"), c.ups);
        EXPECT_EQ(plate->pressed, c.pressed);
        if (c.downs > 0) {
            // Every case has its first entry at 0, so the first press is due downDelay after t0;
            // 0.021 allows for one frame of 0.02 s.
            EXPECT_NEAR(down->heard[0].second - t0, c.downDelay, 0.021);
        }
        // The next case builds objects with the same names at the same places, so these must be
        // gone first.
        for (SceneObject* x :
             {o, &down->Owner(), &up->Owner(), &stone->Owner(), &bodies[0]->Owner(), &bodies[1]->Owner()})
            E().DestroyImmediate(x);
    }
}

TEST_F(MechanismsTest, ARelaySendsInArrayOrderAndSkipsATargetDestroyedDuringPlay) {
    Receiver* a = MakeReceiver("A");
    Receiver* b = MakeReceiver("B");
    Receiver* c = MakeReceiver("C");
    auto* relay = E().CreateObject("Relay")->AddComponent<Relay>();
    // The order differs from the order of creation, so the call list shows that the array decides.
    // Each target takes the method at its own index.
    relay->targets = {&b->Owner(), &a->Owner(), &c->Owner()};
    relay->methods = {"Pong", "Ping", "Open"};
    Steps(1);
    relay->Trigger();
    EXPECT_EQ(Receiver::calls, (std::vector<std::string>{"B:Pong", "A:Ping", "C:Open"}));

    E().DestroyImmediate(&a->Owner());  // a killed skeleton
    Receiver::calls.clear();
    LogCapture log;
    E().SendMessage(relay->Owner(), "Trigger");
    EXPECT_EQ(Receiver::calls, (std::vector<std::string>{"B:Pong", "C:Open"}))
        << "the gate after it still opens";
    EXPECT_EQ(log.Count("targets[1] was destroyed"), 1);
}

// An entry never set is handled differently from one destroyed during play: it raises an error and
// ends the pass, where the destroyed one is logged and skipped.
TEST_F(MechanismsTest, ARelayWithAnUnsetTargetStopsThereWithAnError) {
    Receiver* a = MakeReceiver("A");
    Receiver* c = MakeReceiver("C");
    auto* relay = E().CreateObject("Relay")->AddComponent<Relay>();
    relay->targets = {&a->Owner(), nullptr, &c->Owner()};
    relay->methods = {"Ping", "Ping", "Open"};
    Steps(1);
    LogCapture log;
    // Called through the engine, the error ends up in the log; the direct call at the end of this
    // test throws it to the caller.
    relay->Invoke("Trigger", 0);
    Steps(1);
    EXPECT_TRUE(log.Contains("Error in Relay.Trigger on 'Relay': Relay on 'Relay': targets[1] is not set"));
    EXPECT_EQ(Receiver::calls, (std::vector<std::string>{"A:Ping"})) << "the entries before it were served";
    // Two targets with one method: the second index has no partner.
    relay->methods = {"Ping"};
    relay->targets = {&a->Owner(), &c->Owner()};
    EXPECT_THROW(relay->Trigger(), Error) << "a missing method entry too";
}

TEST_F(MechanismsTest, ARelayThatReachesItselfIsRefusedWithALogLine) {
    Receiver* a = MakeReceiver("A");
    auto* first = E().CreateObject("First")->AddComponent<Relay>();
    auto* second = E().CreateObject("Second")->AddComponent<Relay>();
    first->targets = {&a->Owner(), &second->Owner()};
    first->methods = {"Ping", "Trigger"};
    // First pings A and triggers Second; Second's call back to First is refused and logged, then
    // Second goes on to send Pong. The refusal skips one entry and does not end the pass.
    second->targets = {&first->Owner(), &a->Owner()};
    second->methods = {"Trigger", "Pong"};
    Steps(1);
    LogCapture log;
    first->Trigger();
    EXPECT_EQ(Receiver::calls, (std::vector<std::string>{"A:Ping", "A:Pong"}));
    EXPECT_EQ(log.Count("Relay on 'First' reached itself"), 1);
    Receiver::calls.clear();
    first->Trigger();  // the guard is released after each pass
    EXPECT_EQ(Receiver::calls.size(), 2u);
}

TEST_F(MechanismsTest, ATimeTriggerStartsRepeatingCallsOnItsTargetsAlone) {
    Receiver* a = nullptr;
    Receiver* twin = nullptr;
    Receiver* once = nullptr;
    {
        Engine::CreationBatch batch(E());
        SceneObject* o = E().CreateObject("A");
        a = o->AddComponent<Receiver>();
        twin = o->AddComponent<Receiver>();  // same object, not a target
        once = MakeReceiver("Once");
        auto* timer = E().CreateObject("Timer")->AddComponent<TimeTrigger>();
        timer->targets = {a, once};
        timer->methods = {"Ping", "Pong"};
        // The four lists are read by index: Ping on A at 0.5 s and then every 1 s, Pong on Once at
        // 0.2 s with no repeat.
        timer->offsets = {0.5f, 0.2f};
        timer->periods = {1, 0};
    }
    LogCapture log;
    // In 3.1 s Ping falls at 0.5, 1.5 and 2.5 s; the fourth would come at 3.5 s, inside the 2 s
    // run after A is destroyed.
    Run(3.1);
    ASSERT_EQ(a->Count("Ping"), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a->heard[i].second, 0.5 + i, 0.021);
    EXPECT_TRUE(twin->heard.empty()) << "the calls go to the behaviour, not to its object";
    EXPECT_EQ(once->Count("Pong"), 1) << "a period of 0 runs once";
    EXPECT_EQ(log.Count("InvokeRepeating"), 0) << "level data says 'once' with a period of 0";
    E().DestroyImmediate(&a->Owner());
    Run(2);  // the calls died with their target
}

TEST_F(MechanismsTest, APingpongPlatformTurnsWithinOneFramesTravelOfItsEnd) {
    auto* p = E().CreateObject("Platform")->AddComponent<MovingPlatform>();
    p->endPosition = {10, 0, 0};
    p->speed = 2;
    float last = 0, top = 0;
    int turnFrame = -1;
    // At speed 2 and 0.02 s a frame the platform moves 0.04 a frame, so 10 units take about 250
    // frames. The rest of the 400 show it on its way back.
    for (int frame = 0; frame < 400; ++frame) {
        Steps(1);
        const float x = p->Owner().Position().x;
        // A turn shows as a frame without movement. Frame 0 is left out because last starts at 0,
        // the same as the platform's x.
        if (turnFrame < 0 && x == last && frame > 0) turnFrame = frame;
        top = std::max(top, x);
        last = x;
    }
    EXPECT_GT(top, 10 - 0.04f - 1e-4f) << "within one frame's travel (0.04) of x = 10";
    EXPECT_LE(top, 10.0f);
    EXPECT_GT(turnFrame, 0) << "the turning frame does not move";
    EXPECT_EQ(p->direction, Vec3(-1, 0, 0));
    EXPECT_EQ(p->Direction(), p->direction);
    // After the turn endPosition holds the starting point, so read it as the current goal, not as
    // the value that was set.
    EXPECT_EQ(p->endPosition, Vec3(0, 0, 0)) << "heading back toward x = 0";
    EXPECT_LT(last, top);
}

TEST_F(MechanismsTest, AResetPlatformJumpsBackAndKeepsItsDirection) {
    auto* p = E().CreateObject("Platform")->AddComponent<MovingPlatform>();
    p->Owner().SetPosition({0, 1, 0});
    p->endPosition = {0, 3, 0};
    p->mode = MovingPlatform::PlatformMode::reset;
    p->speed = 2;
    float top = 0;
    bool jumped = false;
    // From y = 1 to 3 at 0.04 a frame takes about 50 frames, so 60 are enough for one jump.
    for (int frame = 0; frame < 60 && !jumped; ++frame) {
        const float before = p->Owner().Position().y;
        Steps(1);
        // Records the height before the step, so the last position ahead of the jump counts
        // towards the top.
        top = std::max(top, before);
        jumped = p->Owner().Position().y < before;
    }
    ASSERT_TRUE(jumped);
    EXPECT_EQ(p->Owner().Position(), Vec3(0, 1, 0));
    EXPECT_GT(top, 3 - 0.04f - 1e-4f);
    EXPECT_EQ(p->direction, Vec3(0, 1, 0));
    E().SetTimeScale(0);
    Steps(10);
    EXPECT_EQ(p->Owner().Position(), Vec3(0, 1, 0)) << "paused time stops it";
}

}  // namespace
}  // namespace qv::test
