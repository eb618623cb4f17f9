/*
 * Tells the class registry about the physics components: the field names that map to their
 * members, and the pose checks that go with them. RegisterPhysicsClasses names the classes, and
 * the Describe functions fill in a ClassInfo for them. The checks call PlanePoseOf, the function
 * that building and syncing also use, so a tilt is refused by the same rule in both places.
 */
#include "engine/ClassRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WorldImpl.h"

namespace qv {
namespace {

// The three plain shapes can be triggers; a character controller is always solid.
template <class T>
void TriggerField(ClassInfo<T>& c) {
    // isTrigger belongs to Collider, so &T::isTrigger has the type bool Collider::*, not bool
    // T::*; the value type is spelled out instead of being deduced.
    c.template Field<bool>("isTrigger", &T::isTrigger);
}

/// `quorvel check` refuses the tilts the world would refuse when the collider or body enters it.
void CheckPlanePose(const SceneObject& o, bool box, std::vector<FieldFault>& out) {
    try {
        // Called for its throw alone; the pose is dropped.
        physics_detail::PlanePoseOf(o, box);
    } catch (const Error& e) {
        out.push_back({"", e.what()});
    }
}

}  // namespace

void Collider::Describe(ClassInfo<Collider>& c) {
    c.Field("center", &Collider::center);
    c.Check([](const Collider& self, std::vector<FieldFault>& out) {
        if (ComponentCast<const CharacterController>(&self)) return;  // always upright
        // A box may also lie a quarter turn about x, as in Build; a sphere or a capsule may not.
        CheckPlanePose(self.Owner(), ComponentCast<const BoxCollider>(&self) != nullptr, out);
    });
}

void BoxCollider::Describe(ClassInfo<BoxCollider>& c) {
    c.Field("size", &BoxCollider::size);
    TriggerField(c);
}

void SphereCollider::Describe(ClassInfo<SphereCollider>& c) {
    c.Field("radius", &SphereCollider::radius);
    TriggerField(c);
}

void CapsuleCollider::Describe(ClassInfo<CapsuleCollider>& c) {
    c.Field("radius", &CapsuleCollider::radius);
    c.Field("height", &CapsuleCollider::height);
    c.Field("direction", &CapsuleCollider::direction);
    TriggerField(c);
}

void CharacterController::Describe(ClassInfo<CharacterController>& c) {
    c.Field("radius", &CharacterController::radius);
    c.Field("height", &CharacterController::height);
    c.Field("skinWidth", &CharacterController::skinWidth);
    c.Field("slopeLimit", &CharacterController::slopeLimit);
    c.Field("stepOffset", &CharacterController::stepOffset);
}

void Rigidbody::Describe(ClassInfo<Rigidbody>& c) {
    c.Field("isKinematic", &Rigidbody::isKinematic);
    c.Field("mass", &Rigidbody::mass);
    c.Field("useGravity", &Rigidbody::useGravity);
    c.Check([](const Rigidbody& self, std::vector<FieldFault>& out) {
        // SyncBody asks for the body's pose without the box exception, so a quarter turn about x
        // is refused here even when the body carries boxes.
        CheckPlanePose(self.Owner(), false, out);
    });
}

void HingeJoint::Describe(ClassInfo<HingeJoint>& c) {
    c.Field("anchor", &HingeJoint::anchor);
    c.Field("axis", &HingeJoint::axis);
    c.Field("connectedBody", &HingeJoint::connectedBody);
    c.Field("useSpring", &HingeJoint::useSpring);
    c.Field("spring", &HingeJoint::spring);
}

void RegisterPhysicsClasses(ClassRegistry& r) {
    if (!r.BeginModule("physics")) return;
    r.Register<Collider>("Collider");
    r.Register<BoxCollider, Collider>("BoxCollider");
    r.Register<SphereCollider, Collider>("SphereCollider");
    r.Register<CapsuleCollider, Collider>("CapsuleCollider");
    r.Register<CharacterController, Collider>("CharacterController");
    r.Register<Rigidbody>("Rigidbody");
    r.Register<HingeJoint>("HingeJoint");
}

}  // namespace qv
