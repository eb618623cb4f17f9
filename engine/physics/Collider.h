#pragma once
/// Colliders: plane shapes of the physics world. A collider's shape lives in its object's space
/// (`center`, sizes) and is laid into the x-y plane from the object's world position, its turn
/// about z, and a mirror when the object is turned half a turn about y. A box may also lie a
/// quarter turn about x, axis-aligned (a floor plate whose own z is world up): the plane then sees
/// its x and z sizes. Any other tilt is refused (an error naming the object when the collider
/// enters the world). Solid colliders block controllers and rigid
/// bodies; triggers only report overlaps (OnTriggerEnter/Stay/Exit on both sides' behaviours).
///
/// A collider enters the physics world when it becomes active and enabled and leaves it at once
/// when it stops being so (no leave hooks for the overlaps it had). Sizes and `isTrigger` may be
/// set right after AddComponent; later changes are picked up at the next physics frame.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"

namespace qv {

template <class T>
class ClassInfo;

namespace physics_detail {
struct ColliderProxy;
struct WorldImpl;
struct Side;
}  // namespace physics_detail

class Collider : public Component {
  public:
    static void Describe(ClassInfo<Collider>& c);
    Vec3 center;             ///< shape centre in the object's own space
    bool isTrigger = false;  ///< reports overlaps, blocks nothing

    ~Collider() override;
    void OnEnable() override;
    void OnDisable() override;
    void PrefetchTeardown(int stage) const override;

    /// True while the collider takes part in the physics world.
    bool InWorld() const;

    /// Engine use: the shape in the object's own space, before scale and placement.
    struct LocalShape {
        enum class Kind { Box, Circle, Capsule } kind = Kind::Box;
        Vec2 center;
        Vec2 halfExtents;       ///< box
        float radius = 0;       ///< circle, capsule
        Vec2 segment;           ///< capsule: half segment from the centre (axis direction)
        bool alongZ = false;    ///< capsule lying along depth: seen as a circle
        float depthCenter = 0;  ///< box: centre along its object's z (for a box lying a quarter turn about x)
        float depthHalf = 0;    ///< box: half its size along its object's z
    };
    virtual LocalShape Shape() const = 0;

  private:
    friend struct physics_detail::WorldImpl;
    friend struct physics_detail::Side;
    physics_detail::ColliderProxy* proxy_ = nullptr;  // owned by the world
};

/// An axis-aligned box in its object's space; `size` is the full size (z counts only for a box
/// lying a quarter turn about x).
class BoxCollider final : public Collider {
  public:
    static void Describe(ClassInfo<BoxCollider>& c);
    Vec3 size = Vec3::One();
    LocalShape Shape() const override;
};

/// A sphere, seen in the plane as a circle of `radius`.
class SphereCollider final : public Collider {
  public:
    static void Describe(ClassInfo<SphereCollider>& c);
    float radius = 0.5f;
    LocalShape Shape() const override;
};

/// A capsule of total `height` (end to end) and `radius` along its object's axis `direction`
/// (0 = x, 1 = y, 2 = z; along z it is seen as a circle).
class CapsuleCollider final : public Collider {
  public:
    static void Describe(ClassInfo<CapsuleCollider>& c);
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    LocalShape Shape() const override;
};

}  // namespace qv
