// A plate's visible wiring: studs from the plate to what it drives, through relays, dim at rest
// and lit while pressed, and the jolt a press gives what it drives; all in the picture only.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/Feedback.h"
#include "engine/render/RenderComponents.h"
#include "gameplay/Floorplate.h"
#include "gameplay/PlateLink.h"
#include "gameplay/Relay.h"
#include "tests/gameplay/MechanismFixture.h"

namespace qv::test {
namespace {

class PlateLinkTest : public MechanismTest {
  protected:
    /// A box that answers the plate's messages, standing at `x`.
    SceneObject* Thing(const std::string& name, float x) {
        SceneObject* o = E().CreateObject(name);
        o->SetPosition({x, 0, 0});
        o->AddComponent<Receiver>();
        o->AddComponent<MeshRenderer>();
        return o;
    }
    /// A plate at x 0 with its link, as the shipped template lies.
    Floorplate* MakePlate() {
        SceneObject* o = E().CreateObject("Plate");
        o->SetPosition({0, 0.05f, 0});
        o->SetRotation(Quat::Euler(-90, 0, 0));
        auto* box = o->AddComponent<BoxCollider>();
        box->size = {1, 1, 0.4f};
        box->isTrigger = true;
        o->AddComponent<AudioSource>()->playOnAwake = false;
        auto* plate = o->AddComponent<Floorplate>();
        o->AddComponent<PlateLink>();
        return plate;
    }
    void Press(Floorplate* plate) {
        SceneObject* body = E().CreateObject("Body");
        body->SetPosition({100, 0, 0});
        plate->OnTriggerEnter(*body->AddComponent<CharacterController>());
    }
    struct Studs {
        float lowest = 1e9f, highest = -1e9f, glow = 0;
        int count = 0;
    };
    static Studs Link() {
        Studs s;
        for (const MeshInstance& m : RenderSystem::Gather({1280, 720}).meshes) {
            if (m.object != "Plate link") continue;
            const Vec3 at = m.world.Translation();
            s.lowest = std::min(s.lowest, at.x);
            s.highest = std::max(s.highest, at.x);
            s.glow = std::max(s.glow, m.emission.r);
            ++s.count;
        }
        return s;
    }
    static Vec3 DrawnAt(const std::string& object) {
        for (const MeshInstance& m : RenderSystem::Gather({1280, 720}).meshes)
            if (m.object == object) return m.world.Translation();
        ADD_FAILURE() << object << " is not drawn";
        return {};
    }
};

TEST_F(PlateLinkTest, TheLinkRunsToEveryDrivenObjectThroughRelaysAndLightsWhileThePlateIsPressed) {
    Floorplate* plate = MakePlate();
    SceneObject* gate = Thing("Gate", 6);
    SceneObject* far = Thing("Far", 10);
    SceneObject* behind = Thing("Behind", -5);
    // The relay sits far off (wiring has no place), and lists itself: a cycle is passed once.
    SceneObject* relayObject = E().CreateObject("Relay");
    relayObject->SetPosition({-40, 0, 0});
    auto* relay = relayObject->AddComponent<Relay>();
    relay->targets = {far, behind, relayObject};
    relay->methods = {"Ping", "Ping", "Trigger"};
    plate->DownTarget = gate;
    plate->DownMethod = "Open";
    plate->UpTarget = relayObject;
    plate->UpMethod = "Trigger";
    Steps(1);
    EXPECT_EQ(plate->Owner().GetComponent<PlateLink>()->Driven(),
              (std::vector<const SceneObject*>{gate, far, behind}));

    const Studs rest = Link();
    EXPECT_GT(rest.highest, 8.5f) << "out to the farthest object ahead";
    EXPECT_LT(rest.highest, 10.0f);
    EXPECT_LT(rest.lowest, -3.5f) << "and back to the one behind";
    EXPECT_GT(rest.lowest, -5.0f) << "never towards the relay's place";
    EXPECT_GT(rest.count, 20);

    Press(plate);
    Steps(1);
    const Studs lit = Link();
    EXPECT_EQ(lit.count, rest.count);
    EXPECT_GT(lit.glow, 3 * rest.glow) << "lit while pressed";

    // A driven object destroyed during play (a killed skeleton) takes its part of the row along.
    E().DestroyImmediate(behind);
    Steps(1);
    EXPECT_GT(Link().lowest, 0.0f);
    EXPECT_EQ(gate->Position().x, 6) << "drawing moves nothing";
}

TEST_F(PlateLinkTest, APressJoltsWhatThePlateDrivesInThePictureOnly) {
    for (const bool effects : {true, false}) {
        SCOPED_TRACE(effects ? "effects on" : "effects off");
        Feedback::Get().SetEnabled(effects);
        Floorplate* plate = MakePlate();
        SceneObject* trap = Thing("Trap", 6);
        plate->DownTarget = trap;
        plate->DownMethod = "Open";
        Steps(1);
        const Vec3 still = DrawnAt("Trap");
        Press(plate);
        float most = 0;
        for (int frame = 0; frame < 15; ++frame) {
            Steps(1);
            most = std::max(most, (DrawnAt("Trap") - still).Length());
            ASSERT_EQ(trap->Position().x, 6);
        }
        if (effects)
            EXPECT_GT(most, 0.02f) << "the trap rattles as the plate goes down";
        else
            EXPECT_EQ(most, 0.0f);
        Run(1);
        EXPECT_EQ((DrawnAt("Trap") - still).Length(), 0.0f) << "and settles";
        for (SceneObject* o : {&plate->Owner(), trap}) E().DestroyImmediate(o);
    }
}

}  // namespace
}  // namespace qv::test
