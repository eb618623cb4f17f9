#pragma once
/// The character controller: an upright capsule moved only by Move (collide and slide), never
/// by forces. Solid colliders and other controllers block it; triggers do not. Every contact of
/// a move is reported to OnControllerColliderHit of the object's behaviours before Move returns.
///
/// A move of zero length does nothing and reports nothing. A walking move (no vertical part)
/// ends with a downward probe of `stepOffset`: a hit is reported (the floor it runs along, a
/// slope, or a ledge's rounded corner with a tilted normal) and snaps the capsule down onto it
/// when the surface is within the slope limit; a miss leaves the capsule at its height. A move
/// with a vertical part (a fall, a jump) has no probe: it ends where its own sweep stops.
#include "engine/physics/Collider.h"

namespace qv {

template <class T>
class ClassInfo;

/// What the last move touched.
enum CollisionFlags : unsigned { CollidedNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

class CharacterController final : public Collider {
  public:
    static void Describe(ClassInfo<CharacterController>& c);
    float radius = 0.5f;
    float height = 2.0f;       ///< end to end, radius included
    float skinWidth = 0.02f;   ///< gap kept between the capsule and what it touches
    float slopeLimit = 45.0f;  ///< degrees: steeper surfaces stop a sliding climb like a wall
    float stepOffset = 0.3f;   ///< reach of a walking move's downward probe (0: none)

    /// Moves by `displacement` (world units; z is ignored) and returns the CollisionFlags of the
    /// move. Hooks of this object's behaviours run inside, once per contact, after the capsule
    /// has reached its place. On a controller that is not in the world (inactive): one log line,
    /// nothing moves.
    unsigned Move(Vec3 displacement);
    /// Touched something below during the last move.
    bool IsGrounded() const { return (flags_ & CollidedBelow) != 0; }
    unsigned Flags() const { return flags_; }
    /// Velocity of the last move (its displacement over the frame time), units per second.
    Vec3 Velocity() const { return velocity_; }

    LocalShape Shape() const override;

  private:
    friend struct physics_detail::WorldImpl;
    unsigned flags_ = CollidedNone;
    Vec3 velocity_;
};

}  // namespace qv
