
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <box2d/b2_timer.h>
#include "PhysicsFixture.h"
#include "engine/Resources.h"
#include "engine/level/Levels.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {

using BodyTest = PhysicsTest;

// The velocity is read once before any step, so the setter itself must store it, and once after
// ten, so stepping must not lose it. With gravity off nothing else acts on the body: -3 rad/s over
// 0.2 s gives -0.6 rad.
TEST_F(BodyTest, ASpinSetOnACircleReadsBackAtOnceAndTurnsTheObject) {
    SceneObject* boulder = E().CreateObject("Boulder");
    auto* rb = boulder->AddComponent<Rigidbody>();
    rb->useGravity = false;
    boulder->AddComponent<SphereCollider>()->radius = 0.5f;
    rb->SetAngularVelocity({0, 0, -3});
    EXPECT_FLOAT_EQ(rb->AngularVelocity().z, -3);
    Steps(10);  // 0.2 s
    EXPECT_NEAR(rb->AngularVelocity().z, -3, 1e-3f);
    // Turning the unit x vector by the object's rotation and taking its atan2 gives the angle
    // about z without depending on how the quaternion is stored or signed.
    const Vec3 ex = boulder->Rotation() * Vec3::Right();
    EXPECT_NEAR(std::atan2(ex.y, ex.x), -0.6f, 1e-3f);  // clockwise seen from the front
}

TEST_F(BodyTest, ADynamicBodyFallsOntoTheFloorAndWritesItsPoseBack) {
    // The top face lies at -0.5 + 0.5 = 0, so a ball of radius 0.5 must come to rest with its
    // centre at 0.5.
    Box("Floor", {0, -0.5f, 0}, {10, 1, 1});
    SceneObject* ball = E().CreateObject("Ball");
    ball->SetPosition({0, 3, 5});
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    // 150 steps are 3 s, enough for the 2.5 units of fall and for the contact to settle before the
    // height is read.
    Steps(150);
    EXPECT_NEAR(ball->Position().y, 0.5f, 0.02f);
    EXPECT_EQ(ball->Position().z, 5);  // depth is the drawing's, untouched
}

TEST_F(BodyTest, AHingeSpringSwingsPastItsTargetAndBackWhenFlipped) {
    SceneObject* axe = E().CreateObject("Axe");
    axe->SetPosition({0, 2, 0});
    auto* rb = axe->AddComponent<Rigidbody>();
    rb->useGravity = false;
    auto* blade = axe->AddComponent<BoxCollider>();
    // The blade's centre sits 1.5 below the object's origin, which is also the pivot, so the
    // spring has to swing an off-centre mass.
    blade->center = {0, -1.5f, 0};
    blade->size = {0.5f, 1, 1};
    auto* hinge = axe->AddComponent<HingeJoint>();
    hinge->useSpring = true;
    // Stiffness 20 with a damper of just 0.5 leaves the swing underdamped; the test needs that,
    // because a heavily damped spring would creep up to 40 and never exceed it.
    hinge->spring = {20, 0.5f, 40};
    float most = 0;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        // The peak is sampled after each step, since by the end of the 3 s the axe may already
        // have swung back below its target.
        most = std::max(most, hinge->Angle());
    }
    EXPECT_GT(most, 40);
    hinge->spring.targetPosition = -40;
    // Starting from the highest angle seen lets any later, lower angle replace it.
    float least = most;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        least = std::min(least, hinge->Angle());
    }
    EXPECT_LT(least, -40);
    // The pivot holds: the anchor stays where it was.
    EXPECT_NEAR(axe->Position().x, 0, 1e-2f);
    // Position is the object's origin, so it stays at (0, 2) only if the joint holds the body
    // there while the blade swings around it.
    EXPECT_NEAR(axe->Position().y, 2, 1e-2f);
}

// Two axes on one world: the one that leaves takes its own hinge and blade with it, and the
// other swings on as before.
TEST_F(BodyTest, ABodyThatLeavesTakesOnlyItsOwnHingeAndColliders) {
    auto axe = [&](const std::string& name, float x) {
        SceneObject* o = E().CreateObject(name);
        o->SetPosition({x, 2, 0});
        o->AddComponent<Rigidbody>()->useGravity = false;
        auto* blade = o->AddComponent<BoxCollider>();
        blade->center = {0, -1.5f, 0};
        blade->size = {0.5f, 1, 1};
        auto* hinge = o->AddComponent<HingeJoint>();
        hinge->useSpring = true;
        hinge->spring = {20, 0.5f, 40};
        return hinge;
    };
    HingeJoint* gone = axe("Gone", -5);
    HingeJoint* kept = axe("Kept", 5);
    Steps(5);
    const size_t colliders = World().ColliderCount();
    gone->Owner().SetActive(false);
    float most = 0;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        most = std::max(most, kept->Angle());
    }
    EXPECT_EQ(World().ColliderCount(), colliders - 1);
    EXPECT_GT(most, 40);
    EXPECT_NEAR(kept->Owner().Position().x, 5, 1e-2f);
    EXPECT_NEAR(kept->Owner().Position().y, 2, 1e-2f);
}

// A swarm gone in one frame (enough for the destroy pass to fetch objects ahead of itself):
// bodies with riders below them, hinges between bodies, children queued before and after their
// parents, and destroyed hooks that destroy more, at once or at the frame's end.
class Wrecker : public Behaviour {
  public:
    Ref<SceneObject> now, later;
    void OnDestroy() override {
        if (SceneObject* o = now.Get()) GetEngine().DestroyImmediate(o);
        if (SceneObject* o = later.Get()) GetEngine().Destroy(o);
    }
};

TEST_F(BodyTest, ASwarmDestroyedInOneFrameLeavesOnlyTheFloorAndTheSpared) {
    constexpr int kBoulders = 1500;
    Box("Floor", {kBoulders / 2.0f, -0.5f, 0}, {kBoulders + 2.0f, 1, 1});
    std::vector<SceneObject*> boulders;
    std::vector<Ref<SceneObject>> all;
    for (int i = 0; i < kBoulders; ++i) {
        SceneObject* o = E().CreateObject("Boulder");
        o->SetPosition({static_cast<float>(i), 0.45f, 0});
        o->AddComponent<Rigidbody>();
        o->AddComponent<SphereCollider>()->radius = 0.45f;
        if (i % 3 == 0) {
            SceneObject* rider = E().CreateObject("Rider", o);
            rider->SetLocalPosition({0, 0.6f, 0});
            rider->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 1};
            all.emplace_back(rider);
        }
        if (i % 5 == 1)
            o->AddComponent<HingeJoint>()->connectedBody = boulders.back()->GetComponent<Rigidbody>();
        boulders.push_back(o);
        all.emplace_back(o);
    }
    // The spared: every 50th boulder, and one hinged to a boulder that goes.
    std::vector<SceneObject*> spared;
    for (int i = 0; i < kBoulders; i += 50) spared.push_back(boulders[i + 1]);
    for (int i = 0; i < kBoulders - 20; i += 100) {
        auto* w = boulders[i + 7]->AddComponent<Wrecker>();
        w->now = boulders[i + 8];
        w->later = boulders[i + 9];
    }
    Steps(10);
    const size_t spareColliders =
        1 + spared.size() +
        std::count_if(spared.begin(), spared.end(), [](auto* o) { return o->ChildCount() > 0; });
    for (int i = 0; i < kBoulders; ++i) {
        SceneObject* o = boulders[i];
        if (std::find(spared.begin(), spared.end(), o) != spared.end() || i % 100 == 9) continue;
        if (i % 6 == 0) E().Destroy(o->Child(0));  // a child queued before its parent
        E().Destroy(o);
        if (i % 6 == 3) E().Destroy(o->Child(0));  // and after it
    }
    Steps(1);
    EXPECT_EQ(World().ColliderCount(), spareColliders);
    size_t left = 0;
    for (auto& r : all) left += r.Get() != nullptr;
    EXPECT_EQ(left, spareColliders - 1);
    Steps(20);  // the spared, one of them hinged to a body that went, rest on the floor
    for (SceneObject* o : spared) EXPECT_NEAR(o->Position().y, 0.45f, 0.05f) << o->Position().x;
}

// Box2D's step profile is never read, so the timer it keeps is ours and reads no clock: in a
// program that links the library, a timer reads 0 however long it ran.
TEST_F(BodyTest, Box2dsStepTimerReadsNoClock) {
    b2Timer timer;
    usleep(2000);
    EXPECT_EQ(timer.GetMilliseconds(), 0);
    Box("Floor", {0, -0.5f, 0}, {10, 1, 1});
    Steps(5);
    EXPECT_EQ(timer.GetMilliseconds(), 0);
}

// Every level field of the physics classes, set to a value unlike its default in a scene file,
// must come back through the level loader on the member it names (an undescribed field is a
// load error; a field bound to the wrong member reads back wrong).
TEST_F(BodyTest, EveryLevelFieldRoundTripsThroughTheLevelLoader) {
    RegisterPhysicsClasses(ClassRegistry::Get());  // a second call is a no-op
    const test::TempFolder folder;
    const auto& dir = folder.Path();
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["bodies"]})";
    std::ofstream(dir / "scenes" / "bodies.json") << R"({"objects": [
      {"id": 1, "name": "Boxes", "components": [
        {"type": "BoxCollider", "center": [1, 2, 3], "size": [4, 5, 6], "isTrigger": true}]},
      {"id": 2, "name": "Ball", "components": [
        {"type": "SphereCollider", "center": [0, -1, 0], "radius": 1.5, "isTrigger": true},
        {"type": "Rigidbody", "isKinematic": true, "mass": 7, "useGravity": false}]},
      {"id": 3, "name": "Pill", "components": [
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.25, "height": 3, "direction": 2,
         "isTrigger": true}]},
      {"id": 4, "name": "Walker", "components": [
        {"type": "CharacterController", "center": [0, 0.5, 0], "radius": 0.3, "height": 1.6,
         "skinWidth": 0.05, "slopeLimit": 50, "stepOffset": 0.4}]},
      {"id": 5, "name": "Door", "components": [
        {"type": "Rigidbody"},
        {"type": "HingeJoint", "anchor": [0.5, 1, 0], "axis": [0, 0, -1],
         "connectedBody": {"ref": 2, "component": "Rigidbody"}, "useSpring": true,
         "spring": {"spring": 20, "damper": 3, "targetPosition": 45}}]}]})";
    Resources::SetRoots({dir});
    InstallLevelModule();
    E().LoadNow({-1, "bodies"});

    auto on = [&](const char* name) {
        SceneObject* o = E().Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    };
    auto* box = on("Boxes")->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->center, Vec3(1, 2, 3));
    EXPECT_EQ(box->size, Vec3(4, 5, 6));
    EXPECT_TRUE(box->isTrigger);
    auto* sphere = on("Ball")->GetComponent<SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->center, Vec3(0, -1, 0));
    EXPECT_FLOAT_EQ(sphere->radius, 1.5f);
    EXPECT_TRUE(sphere->isTrigger);
    auto* body = on("Ball")->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FLOAT_EQ(body->mass, 7);
    EXPECT_FALSE(body->useGravity);
    auto* pill = on("Pill")->GetComponent<CapsuleCollider>();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->center, Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(pill->radius, 0.25f);
    EXPECT_FLOAT_EQ(pill->height, 3);
    EXPECT_EQ(pill->direction, 2);
    EXPECT_TRUE(pill->isTrigger);
    auto* cc = on("Walker")->GetComponent<CharacterController>();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->center, Vec3(0, 0.5f, 0));
    EXPECT_FLOAT_EQ(cc->radius, 0.3f);
    EXPECT_FLOAT_EQ(cc->height, 1.6f);
    EXPECT_FLOAT_EQ(cc->skinWidth, 0.05f);
    EXPECT_FLOAT_EQ(cc->slopeLimit, 50);
    EXPECT_FLOAT_EQ(cc->stepOffset, 0.4f);
    auto* hinge = on("Door")->GetComponent<HingeJoint>();
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->anchor, Vec3(0.5f, 1, 0));
    EXPECT_EQ(hinge->axis, Vec3(0, 0, -1));
    EXPECT_EQ(hinge->connectedBody.Get(), body);
    EXPECT_TRUE(hinge->useSpring);
    EXPECT_FLOAT_EQ(hinge->spring.spring, 20);
    EXPECT_FLOAT_EQ(hinge->spring.damper, 3);
    EXPECT_FLOAT_EQ(hinge->spring.targetPosition, 45);
    // The classes keep their place in the hierarchy the loader and the checker rely on.
    const ClassDesc* collider = ClassRegistry::Get().Find("Collider");
    for (const char* name : {"BoxCollider", "SphereCollider", "CapsuleCollider", "CharacterController"})
        EXPECT_TRUE(ClassRegistry::Get().Find(name)->IsA(collider)) << name;
}

}  // namespace
}  // namespace qv::test
