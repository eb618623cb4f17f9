#pragma once
// The physics library's inside: the only header that sees Box2D. Never include it from a header
// the game includes.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace qv {
class SceneObject;
class Rigidbody;
class HingeJoint;
class CharacterController;
struct ControllerHit;
}  // namespace qv

namespace qv::physics_detail {

/// A convex shape as Box2D's distance routines take it: up to 8 points and a rounding radius.
struct Shape2D {
    b2Vec2 v[b2_maxPolygonVertices];
    int count = 0;
    float radius = 0;
};

/// An object's pose laid into the plane: position, the image of its x axis, and whether it is
/// turned half a turn about y (seen from the front its x axis then points the other way).
/// A box lying a quarter turn about x shows its (x, z) face instead: `depthUp` is set, the turn
/// is 0, `mirrored` says its x points to world -x and `flipped` that its z points to world -y.
struct PlanePose {
    b2Vec2 p{0, 0};
    b2Vec2 ex{1, 0};
    bool mirrored = false;
    bool depthUp = false;
    bool flipped = false;
    b2Vec2 scale{1, 1};
    float Angle() const;
    bool SamePlace(const PlanePose& o) const;
    bool SameShape(const PlanePose& o) const;
};
/// Throws qv::Error naming the object when it is tilted out of the plane. `box`: a box's
/// quarter turns about x are accepted too.
PlanePose PlanePoseOf(const SceneObject& o, bool box = false);

// The records of colliders and bodies come from a pool of their own: a level's worth made one
// after another lies together, and a level's worth leaving in one frame goes back to free lists
// instead of through the heap's merging of freed blocks.
struct WorldImpl;

struct BodyRecord {
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    Rigidbody* rb = nullptr;
    b2Body* body = nullptr;
    PlanePose written;  // the pose last read from or written to the object
    float appliedMass = -1;
    size_t index = 0;                  // in WorldImpl::bodies
    const WorldImpl* world = nullptr;  // the one it is in
};

struct ColliderProxy {
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // What a broad-phase candidate is tested on comes first, in one cache line: a query touches
    // thousands of proxies a frame and reads little else of most of them.
    uint32_t stamp = 0;  // query de-duplication
    bool built = false;
    bool isTrigger = false;
    bool isController = false;
    bool refusalLogged = false;
    const SceneObject* bodyKey = nullptr;  // colliders with the same key are one body
    b2AABB aabb;
    Shape2D world;
    Collider* collider = nullptr;
    uint64_t order = 0;                  // creation order of the collider
    uint64_t serial = 0;                 // this stay in the world; events of an earlier stay never match
    size_t index = 0;                    // in WorldImpl::proxies
    BodyRecord* rb = nullptr;            // the rigid body it rides on, or none
    b2Body* ownBody = nullptr;           // its own static (or controller's kinematic) body
    b2Fixture* fixture = nullptr;        // one a collider: a capsule is one rounded box to Box2D
    int32_t triggerProxy = b2_nullNode;  // its entry in WorldImpl::triggerTree, while a built trigger
    // A controller's: the colliders below its object, in walk order, as of a structure epoch.
    // Beside the fields above, which leaving the world reads, so that touches few lines.
    std::vector<Collider*> riders;
    uint64_t ridersEpoch = ~uint64_t{0};
    Shape2D local;               // in its body's frame
    PlanePose pose;              // where the own body was placed from
    Collider::LocalShape shape;  // what the fixtures were made from
    bool Reports() const { return isController || rb != nullptr; }
};

struct JointRecord {
    HingeJoint* hinge = nullptr;
    b2RevoluteJoint* joint = nullptr;
    float sign = 1;
    bool complained = false;
};

/// One side of a trigger pair or contact, checked again when its hook is due.
struct Side {
    Ref<Collider> collider;
    uint64_t serial = 0;
    uint64_t order = 0;
    bool Valid() const;
};

struct Pair {
    Side first;  // the trigger (both triggers: the older one)
    Side second;
    bool operator<(const Pair& o) const {
        if (first.order != o.first.order) return first.order < o.first.order;
        if (second.order != o.second.order) return second.order < o.second.order;
        if (first.serial != o.first.serial) return first.serial < o.first.serial;
        return second.serial < o.second.serial;
    }
    bool SameAs(const Pair& o) const { return !(*this < o) && !(o < *this); }
};

enum class TriggerKind { Enter, Stay, Exit };
struct TriggerEvent {
    TriggerKind kind;
    Pair pair;
};

struct ContactRecord {
    Side side;
    b2Vec2 normal;
    b2Vec2 point;
};

/// Every collider of `o` and its descendants, depth first in child order.
void CollectColliders(const SceneObject& o, std::vector<Collider*>& out);

struct WorldImpl {
    WorldImpl();
    ~WorldImpl();

    b2World world{b2Vec2(0, -9.81f)};
    b2Body* ground = nullptr;
    std::vector<std::unique_ptr<ColliderProxy>> proxies;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<JointRecord>> joints;
    uint64_t syncedEpoch = ~uint64_t{0};
    bool dirty = true;       // builds or re-attachments are waiting
    bool reattach = false;   // a rigid body came or went: colliders may change bodies
    bool solidMoved = true;  // a solid collider other than a controller came or moved: push controllers out
    uint64_t nextSerial = 1;
    uint32_t stamp = 0;
    std::vector<ColliderProxy*> nearScratch;  // a move's candidates, kept to reuse the memory
    // The built triggers alone, by their bounds: the overlap search of a solid collider (every
    // controller, every frame) looks only at what could pair with it, not at every tile it stands on.
    b2DynamicTree triggerTree;
    std::vector<Pair> pairs;  // overlapping now, sorted
    std::vector<TriggerEvent> events;

    // Membership (WorldImpl.cpp).
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void AddJoint(HingeJoint& h);
    void RemoveJoint(HingeJoint& h);
    /// Asks the caches for what RemoveBody will read of `b`, one level of pointers a stage
    /// (0 to kLeavingStages - 1, each run a few bodies after the one before).
    static constexpr int kLeavingStages = 6;
    void PrefetchLeaving(const BodyRecord& b, int stage) const;

    // Poses (WorldSync.cpp).
    /// Brings every non-dynamic pose, pending build and field change up to date. Without
    /// `force` it returns at once when no transform changed since the last pass.
    void Sync(bool force);
    void Build(ColliderProxy& p);
    /// `bodyLeaving`: the rigid body it rides on is about to be destroyed, and its fixtures with
    /// it, so they are left to that (one pass over the body's contacts instead of one a fixture,
    /// and no mass recomputed for a body that goes).
    void Unbuild(ColliderProxy& p, bool bodyLeaving = false);
    void SyncProxy(ColliderProxy& p);
    /// Brings the colliders below a controller's object to where the controller now is.
    void SyncRiders(ColliderProxy& self);
    void UpdateWorldShape(ColliderProxy& p);
    void SyncBody(BodyRecord& b);
    void BuildJoint(JointRecord& j);
    void WriteBack();

    // Steps and triggers (Triggers.cpp).
    void Step(float dt);
    void ApplySprings();
    void DetectOverlaps();
    void DeliverEvents();

    // Controller (Mover.cpp).
    unsigned Move(CharacterController& c, b2Vec2 d);
    /// Pushes every controller out of the solid colliders that came inside its skin since its
    /// last move (a gate shutting, a platform arriving), so an idle one is never trapped.
    void PushOutControllers();

    static BodyRecord* RecordOf(const Rigidbody& rb) { return rb.record_; }

    /// Calls `fn` for every built trigger whose bounds may overlap `box`, in no set order.
    template <class F>
    void QueryTriggers(const b2AABB& box, F&& fn) {
        struct Callback {
            b2DynamicTree* tree = nullptr;
            std::remove_reference_t<F>* f = nullptr;
            bool QueryCallback(int32 id) {
                (*f)(*static_cast<ColliderProxy*>(tree->GetUserData(id)));
                return true;
            }
        } cb{&triggerTree, &fn};
        triggerTree.Query(&cb, box);
    }

    template <class F>
    void Query(const b2AABB& box, F&& fn) {
        struct Callback final : b2QueryCallback {
            std::remove_reference_t<F>* f = nullptr;
            bool ReportFixture(b2Fixture* fixture) override {
                (*f)(*reinterpret_cast<ColliderProxy*>(fixture->GetUserData().pointer));
                return true;
            }
        } cb;
        cb.f = &fn;
        world.QueryAABB(&cb, box);
    }
};

b2AABB BoundsOf(const Shape2D& s);
/// Distance between the shapes' cores (radii not counted), with closest points.
b2DistanceOutput CoreDistance(const Shape2D& a, const Shape2D& b, b2SimplexCache& cache);
bool Overlaps(const Shape2D& a, const Shape2D& b);

}  // namespace qv::physics_detail
