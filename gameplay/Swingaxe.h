#pragma once
/// An axe on a hinge that swings between +T and -T, T being the level's spring target angle:
/// each time it passes the target, the target flips to the other side and the swing sound starts
/// 0.5 s later. The level's hinge spring must start with a positive target (`quorvel check`
/// warns otherwise).
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/physics/HingeJoint.h"

class Swingaxe : public qv::Behaviour {
  public:
    /// Scaled seconds from a reversal to its swing sound.
    static constexpr float kSoundDelay = 0.5f;

    qv::JointSpring forth;          ///< the level's spring, toward the positive side
    qv::JointSpring back;           ///< the same spring with the target negated
    qv::Ref<qv::HingeJoint> joint;  ///< own hinge, looked up when started

    void Start() override;
    void Update() override;

    static void Describe(qv::ClassInfo<Swingaxe>& c);
};
