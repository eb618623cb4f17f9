#include "engine/ClassRegistry.h"
#include "engine/physics/Physics.h"

namespace qv {
namespace {

template <class T, class Base, class Fill>
void EnsureClass(const std::string& name, Fill fill) {
    ClassRegistry& registry = ClassRegistry::Get();
    if (registry.Find(name)) return;
    ClassInfo<T> info(registry.Register<T, Base>(name));
    fill(info);
}

template <class T>
void TriggerField(ClassInfo<T>& c) {
    c.template Field<bool>("isTrigger", &T::isTrigger);
}

}  // namespace

void RegisterPhysicsClasses() {
    EnsureClass<Collider, void>("Collider",
                                [](ClassInfo<Collider>& c) { c.Field("center", &Collider::center); });
    EnsureClass<BoxCollider, Collider>("BoxCollider", [](ClassInfo<BoxCollider>& c) {
        c.Field("size", &BoxCollider::size);
        TriggerField(c);
    });
    EnsureClass<SphereCollider, Collider>("SphereCollider", [](ClassInfo<SphereCollider>& c) {
        c.Field("radius", &SphereCollider::radius);
        TriggerField(c);
    });
    EnsureClass<CapsuleCollider, Collider>("CapsuleCollider", [](ClassInfo<CapsuleCollider>& c) {
        c.Field("radius", &CapsuleCollider::radius);
        c.Field("height", &CapsuleCollider::height);
        c.Field("direction", &CapsuleCollider::direction);
        TriggerField(c);
    });
    EnsureClass<CharacterController, Collider>("CharacterController", [](ClassInfo<CharacterController>& c) {
        c.Field("radius", &CharacterController::radius);
        c.Field("height", &CharacterController::height);
        c.Field("skinWidth", &CharacterController::skinWidth);
        c.Field("slopeLimit", &CharacterController::slopeLimit);
        c.Field("stepOffset", &CharacterController::stepOffset);
    });
    EnsureClass<Rigidbody, void>("Rigidbody", [](ClassInfo<Rigidbody>& c) {
        c.Field("isKinematic", &Rigidbody::isKinematic);
        c.Field("mass", &Rigidbody::mass);
        c.Field("useGravity", &Rigidbody::useGravity);
    });
    EnsureClass<HingeJoint, void>("HingeJoint", [](ClassInfo<HingeJoint>& c) {
        c.Field("anchor", &HingeJoint::anchor);
        c.Field("axis", &HingeJoint::axis);
        c.Field("connectedBody", &HingeJoint::connectedBody);
        c.Field("useSpring", &HingeJoint::useSpring);
        c.Field("spring", &HingeJoint::spring);
    });
}

}  // namespace qv
