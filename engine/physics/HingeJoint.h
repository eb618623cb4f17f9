#pragma once
/// A hinge about the z axis between this object's Rigidbody and `connectedBody` (none: the
/// world). The optional spring drives the hinge angle toward `spring.targetPosition`.
#include "engine/Component.h"
#include "engine/FieldTraits.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace qv {

template <class T>
class ClassInfo;

class Rigidbody;
namespace physics_detail {
struct JointRecord;
struct WorldImpl;
}  // namespace physics_detail

/// The hinge's spring: each step it applies the torque spring x error - damper x angular speed,
/// the error in radians toward `targetPosition` and the speed in radians per second.
struct JointSpring {
    float spring = 0;          ///< torque per radian of error
    float damper = 0;          ///< torque per radian per second
    float targetPosition = 0;  ///< degrees
};

template <>
struct StructFields<JointSpring> {
    static void Describe(StructInfo<JointSpring>& s) {
        s.Field("spring", &JointSpring::spring);
        s.Field("damper", &JointSpring::damper);
        s.Field("targetPosition", &JointSpring::targetPosition);
    }
};

class HingeJoint final : public Component {
  public:
    static void Describe(ClassInfo<HingeJoint>& c);
    Vec3 anchor;                   ///< pivot in the object's own space
    Vec3 axis = Vec3::Forward();   ///< must be along z; (0,0,-1) turns the angle's sign
    Ref<Rigidbody> connectedBody;  ///< none: hinged to the world
    bool useSpring = false;
    JointSpring spring;  ///< read every step: may be replaced at run time

    ~HingeJoint() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Current hinge angle in degrees from the pose the joint was made in.
    float Angle() const;
    /// Current angular speed of the hinge in degrees per second.
    float Velocity() const;

  private:
    friend struct physics_detail::WorldImpl;
    physics_detail::JointRecord* record_ = nullptr;  // owned by the world
};

}  // namespace qv
