#include <algorithm>

#include "PhysicsFixture.h"

namespace qv::test {
namespace {

using BodyTest = PhysicsTest;

TEST_F(BodyTest, ASpinSetOnACircleReadsBackAtOnceAndTurnsTheObject) {
    SceneObject* boulder = E().CreateObject("Boulder");
    auto* rb = boulder->AddComponent<Rigidbody>();
    rb->useGravity = false;
    boulder->AddComponent<SphereCollider>()->radius = 0.5f;
    rb->SetAngularVelocity({0, 0, -3});
    EXPECT_FLOAT_EQ(rb->AngularVelocity().z, -3);
    Steps(10);  // 0.2 s
    EXPECT_NEAR(rb->AngularVelocity().z, -3, 1e-3f);
    const Vec3 ex = boulder->Rotation() * Vec3::Right();
    EXPECT_NEAR(std::atan2(ex.y, ex.x), -0.6f, 1e-3f);  // clockwise seen from the front
}

TEST_F(BodyTest, ADynamicBodyFallsOntoTheFloorAndWritesItsPoseBack) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 1});
    SceneObject* ball = E().CreateObject("Ball");
    ball->SetPosition({0, 3, 5});
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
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
    blade->center = {0, -1.5f, 0};
    blade->size = {0.5f, 1, 1};
    auto* hinge = axe->AddComponent<HingeJoint>();
    hinge->useSpring = true;
    hinge->spring = {20, 0.5f, 40};
    float most = 0;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        most = std::max(most, hinge->Angle());
    }
    EXPECT_GT(most, 40);
    hinge->spring.targetPosition = -40;
    float least = most;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        least = std::min(least, hinge->Angle());
    }
    EXPECT_LT(least, -40);
    // The pivot holds: the anchor stays where it was.
    EXPECT_NEAR(axe->Position().x, 0, 1e-2f);
    EXPECT_NEAR(axe->Position().y, 2, 1e-2f);
}

TEST_F(BodyTest, RegistrationIsIdempotentAndDescribesTheLevelFields) {
    RegisterPhysicsClasses(ClassRegistry::Get());
    const ClassDesc* box = ClassRegistry::Get().Find("BoxCollider");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsA(ClassRegistry::Get().Find("Collider")));
    for (const char* f : {"center", "size", "isTrigger"}) EXPECT_NE(box->FindField(f), nullptr) << f;
    const ClassDesc* cc = ClassRegistry::Get().Find("CharacterController");
    for (const char* f : {"center", "radius", "height", "skinWidth", "slopeLimit", "stepOffset"})
        EXPECT_NE(cc->FindField(f), nullptr) << f;
    for (const char* f : {"anchor", "connectedBody", "useSpring", "spring"})
        EXPECT_NE(ClassRegistry::Get().Find("HingeJoint")->FindField(f), nullptr) << f;
    for (const char* name : {"SphereCollider", "CapsuleCollider", "Rigidbody"})
        EXPECT_NE(ClassRegistry::Get().Find(name), nullptr) << name;
}

}  // namespace
}  // namespace qv::test
