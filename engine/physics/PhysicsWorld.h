#pragma once
/// The physics world: runs fixed steps of 0.02 s of scaled time at Stage::Physics (none while the
/// time scale is 0), then delivers the step's trigger hooks in a fixed order (trigger creation
/// order, then collider creation order). Made on first use by Engine::GetSubsystem<PhysicsWorld>().
///
/// Overlaps reported: a trigger against a controller's capsule or a rigid body's solid
/// collider, or any collider when the trigger belongs to a rigid body; never two triggers
/// without a rigid body, never a body against itself. A hook event whose side has become inactive
/// or destroyed by delivery time is dropped.
///
/// Objects' transforms are the truth for everything but dynamic bodies: a moved collider is seen
/// before the next sweep or step. Trace channel "physics" prints trigger enters and leaves and
/// controller contacts.
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"

namespace qv {

class Collider;
class Rigidbody;
class HingeJoint;
class CharacterController;
namespace physics_detail {
struct WorldImpl;
}

class PhysicsWorld final : public Subsystem {
  public:
    static constexpr double kFixedStep = 0.02;    ///< seconds of scaled time per step
    static constexpr int kMaxStepsPerFrame = 20;  ///< a longer frame drops the surplus time

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    std::vector<Stage> Stages() const override { return {Stage::Physics}; }
    void OnStage(Stage stage) override;

    /// One fixed step with its trigger hooks, outside the frame (tools, tests).
    void StepOnce();
    Vec3 Gravity() const;
    void SetGravity(Vec3 g);
    /// Number of colliders in the world (controllers included).
    size_t ColliderCount() const;

  private:
    friend class Collider;
    friend class Rigidbody;
    friend class HingeJoint;
    friend class CharacterController;
    physics_detail::WorldImpl& Impl() { return *impl_; }
    std::unique_ptr<physics_detail::WorldImpl> impl_;
    double accumulator_ = 0;
};

}  // namespace qv
