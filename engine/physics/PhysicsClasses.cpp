/*
 * Registers the physics components under their level data names, with BeginModule turning a repeat
 * call away and Collider going in before the four classes that name it as base.
 */
#include "engine/ClassRegistry.h"
#include "engine/physics/Physics.h"

namespace qv {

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
