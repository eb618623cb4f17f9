#pragma once
/// The physics area in one include: colliders, rigid bodies, hinges, the character controller
/// and the world subsystem.
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace qv {

class ClassRegistry;

/// Registers Collider, BoxCollider, SphereCollider, CapsuleCollider, Rigidbody, HingeJoint and
/// CharacterController for level data. A second call on the same registry does nothing.
void RegisterPhysicsClasses(ClassRegistry& registry);

}  // namespace qv
