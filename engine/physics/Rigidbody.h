#pragma once
/// A rigid body: the colliders on its object and its descendants move with it. Dynamic bodies are
/// moved by the physics steps and write their pose back to the object after each step; kinematic
/// bodies follow their object's transform. Velocities are in units per second in the x-y plane;
/// angular velocity is about z in radians per second (counter-clockwise positive).
#include "engine/Component.h"
#include "engine/Math.h"

namespace qv {

template <class T>
class ClassInfo;

namespace physics_detail {
struct BodyRecord;
struct WorldImpl;
}  // namespace physics_detail

class Rigidbody final : public Component {
  public:
    static void Describe(ClassInfo<Rigidbody>& c);
    bool isKinematic = false;
    float mass = 1.0f;  ///< kilograms; the body's colliders share it
    bool useGravity = true;

    ~Rigidbody() override;
    void OnEnable() override;
    void OnDisable() override;
    void PrefetchTeardown(int stage) const override;

    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    /// (0, 0, rad/s): only the z part exists in the plane.
    Vec3 AngularVelocity() const;
    /// Only `w.z` is used. Readable at once, also before the body's first step.
    void SetAngularVelocity(Vec3 w);
    /// A force in newtons at the centre of mass for the next step.
    void AddForce(Vec3 force);

  private:
    friend struct physics_detail::WorldImpl;
    physics_detail::BodyRecord* record_ = nullptr;  // owned by the world
    Vec3 velocity_;                                 // kept while the body is out of the world
    float angularVelocity_ = 0;
};

}  // namespace qv
