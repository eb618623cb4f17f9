// The character controller's move: cast the capsule, stop at the first contact, keep what is
// left of the move along the contact planes, a few times over; a walking move then probes down. Casting is
// conservative advancement on Box2D's distance: the distance between two convex shapes under a
// straight translation is convex in time, so stepping by distance over closing speed never
// passes the first contact, however thin the obstacle or fast the move.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Trace.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WorldImpl.h"
#include "utils/FloatMath.h"

namespace qv::physics_detail {
namespace {

constexpr int kSlideIterations = 4;
constexpr int kAdvanceIterations = 24;

struct Capsule {
    b2Vec2 center;
    float half = 0;  // half segment, vertical
    float radius = 0;
    Shape2D At(b2Vec2 c) const {
        Shape2D s;
        s.count = half > 0 ? 2 : 1;
        s.v[0] = c - b2Vec2(0, half);
        s.v[1] = c + b2Vec2(0, half);
        s.radius = radius;
        return s;
    }
    b2AABB Box(b2Vec2 c, float margin) const {
        b2AABB b;
        b.lowerBound = c - b2Vec2(radius + margin, half + radius + margin);
        b.upperBound = c + b2Vec2(radius + margin, half + radius + margin);
        return b;
    }
};

struct Contact {
    ColliderProxy* proxy = nullptr;
    float t = 1;
    b2Vec2 normal;  // from the obstacle to the capsule
    b2Vec2 point;
};

b2Vec2 Centroid(const Shape2D& s) {
    b2Vec2 c(0, 0);
    for (int i = 0; i < s.count; ++i) c += s.v[i];
    return (1.0f / static_cast<float>(s.count)) * c;
}

/// Normal from the obstacle's core to the capsule's, also when the cores touch.
b2Vec2 NormalOf(const b2DistanceOutput& d, const Shape2D& obstacle, b2Vec2 capsuleCenter) {
    b2Vec2 n = d.pointB - d.pointA;
    if (n.Normalize() > b2_epsilon) return n;
    n = capsuleCenter - Centroid(obstacle);
    if (n.Normalize() > b2_epsilon) return n;
    return {0, 1};
}

/// First time in [0, 1] at which the capsule moved by t*delta comes within `skin` of the
/// obstacle. A capsule already that close counts as touching at 0 only when it moves into it.
bool Advance(const Capsule& cap, const ColliderProxy& obstacle, b2Vec2 from, b2Vec2 delta, float skin,
             Contact& out) {
    const float contact = cap.radius + obstacle.world.radius + skin;
    const float tolerance = std::max(0.25f * skin, 1e-4f);
    b2SimplexCache cache;
    cache.count = 0;
    float t = 0;
    for (int k = 0; k < kAdvanceIterations; ++k) {
        const b2Vec2 at = from + t * delta;
        const Shape2D moving = cap.At(at);
        const b2DistanceOutput d = CoreDistance(obstacle.world, moving, cache);
        const b2Vec2 n = NormalOf(d, obstacle.world, at);
        const float closing = -b2Dot(delta, n);
        if (d.distance < contact + tolerance) {
            if (k == 0 && closing <= 1e-5f * delta.Length()) return false;  // touching, not moving in
            out.t = t;
            out.normal = n;
            out.point = d.pointA + obstacle.world.radius * n;
            return true;
        }
        if (closing <= 0) return false;  // convexity: it only gets further from here
        t += (d.distance - contact) / closing;
        if (t > 1) return false;
    }
    return false;
}

Capsule CapsuleOf(const ColliderProxy& self) {
    Capsule cap;
    cap.radius = self.local.radius;
    cap.half = self.local.count == 2 ? self.local.v[1].y : 0;
    return cap;
}

bool BlocksController(const ColliderProxy& p, const ColliderProxy& self) {
    return p.built && !p.isTrigger && p.bodyKey != self.bodyKey;
}

/// The solid colliders a stage of a move may touch, in the tree's own order. A move gathers the
/// candidates of its whole region with one tree query; each stage (push-out rounds, slides, the
/// probe) then looks through them, skipping those whose bounds miss its box (its geometry could
/// not touch them), so it meets the same colliders in the same order as a query for its own box
/// would give. A stage whose box leaves the region queries the tree itself; so does a search
/// with no region (pushing controllers out after a step).
class Candidates {
  public:
    Candidates(WorldImpl& w, const ColliderProxy& self) : w_(w), self_(self) {}
    Candidates(WorldImpl& w, const ColliderProxy& self, const b2AABB& region) : w_(w), self_(self) {
        gathered_ = true;
        region_ = region;
        near_ = &w.nearScratch;
        near_->clear();
        Query(region, [&](ColliderProxy& p) { near_->push_back(&p); });
    }
    template <class F>
    void ForEach(const b2AABB& box, F&& fn) {
        if (gathered_ && region_.lowerBound.x <= box.lowerBound.x &&
            region_.lowerBound.y <= box.lowerBound.y && box.upperBound.x <= region_.upperBound.x &&
            box.upperBound.y <= region_.upperBound.y) {
            for (ColliderProxy* p : *near_) {
                if (b2TestOverlap(p->aabb, box)) fn(*p);
            }
            return;
        }
        Query(box, fn);
    }

  private:
    template <class F>
    void Query(const b2AABB& box, F&& fn) {
        const uint32_t mark = ++w_.stamp;
        w_.Query(box, [&](ColliderProxy& p) {
            if (p.stamp == mark || !BlocksController(p, self_)) return;
            p.stamp = mark;
            fn(p);
        });
    }
    WorldImpl& w_;
    const ColliderProxy& self_;
    bool gathered_ = false;
    b2AABB region_{};
    std::vector<ColliderProxy*>* near_ = nullptr;
};

/// `pos` moved out of every solid collider that reaches inside the skin (a few rounds, for
/// corners and for pushes into a neighbour).
b2Vec2 PushOut(Candidates& candidates, const Capsule& cap, b2Vec2 pos, float skin) {
    for (int round = 0; round < 4; ++round) {
        bool pushed = false;
        candidates.ForEach(cap.Box(pos, skin), [&](ColliderProxy& p) {
            b2SimplexCache cache;
            cache.count = 0;
            const b2DistanceOutput dist = CoreDistance(p.world, cap.At(pos), cache);
            const float contact = cap.radius + p.world.radius + skin;
            if (dist.distance >= contact - 1e-4f) return;
            pos += (contact - dist.distance) * NormalOf(dist, p.world, pos);
            pushed = true;
        });
        if (!pushed) break;
    }
    return pos;
}

/// Puts the controller's object (and what hangs below it) where its capsule now is.
void PlaceController(WorldImpl& w, ColliderProxy& self, b2Vec2 pos) {
    SceneObject& obj = self.collider->Owner();
    const bool wasSynced = SceneObject::TransformEpoch() == w.syncedEpoch;
    const b2Vec2 moved = pos - self.ownBody->GetPosition();
    const Vec3 objPos = obj.Position();
    obj.SetPosition({objPos.x + moved.x, objPos.y + moved.y, objPos.z});
    self.pose.p = pos;
    self.ownBody->SetTransform(pos, 0);
    w.UpdateWorldShape(self);
    w.SyncRiders(self);
    if (wasSynced) w.syncedEpoch = SceneObject::TransformEpoch();
}

}  // namespace

void WorldImpl::PushOutControllers() {
    // Controllers only move by their own moves, which push out first; only other solids come in.
    if (!solidMoved) return;
    solidMoved = false;
    for (size_t i = 0; i < proxies.size(); ++i) {
        ColliderProxy& self = *proxies[i];
        if (!self.built || !self.isController) continue;
        const auto& cc = static_cast<const CharacterController&>(*self.collider);
        const b2Vec2 at = self.ownBody->GetPosition();
        Candidates tree(*this, self);
        const b2Vec2 to = PushOut(tree, CapsuleOf(self), at, std::max(cc.skinWidth, 1e-3f));
        if (!(to == at)) PlaceController(*this, self, to);
    }
}

unsigned WorldImpl::Move(CharacterController& cc, b2Vec2 d) {
    if (d.x == 0 && d.y == 0) return cc.flags_;  // a paused knight: nothing moves, nothing is told
    Sync(false);
    ColliderProxy* self = cc.proxy_;
    if (!self || !self->built) return CollidedNone;
    SceneObject& obj = cc.Owner();
    const float skin = std::max(cc.skinWidth, 1e-3f);
    const Capsule cap = CapsuleOf(*self);
    const b2Vec2 start = self->ownBody->GetPosition();
    const Side selfSide{Ref<Collider>(&cc), self->serial, self->order};

    // One tree query for the move's whole region serves every stage below.
    Candidates candidates(*this, *self,
                          cap.Box(start, d.Length() + std::max(cc.stepOffset, 0.0f) + 4 * skin + 0.25f));

    // Push out of whatever has come inside the skin since the last move (a platform, a gate).
    b2Vec2 pos = PushOut(candidates, cap, start, skin);

    std::vector<Contact> contacts;
    // All contacts at the earliest time of one cast (a corner gives two at once).
    auto cast = [&](b2Vec2 delta, std::vector<Contact>& first) {
        first.clear();
        b2AABB box = cap.Box(pos, skin * 2);
        b2AABB end = cap.Box(pos + delta, skin * 2);
        box.Combine(end);
        float best = 1;
        candidates.ForEach(box, [&](ColliderProxy& p) {
            Contact c;
            if (!Advance(cap, p, pos, delta, skin, c)) return;
            c.proxy = &p;
            if (c.t < best - 1e-6f) {
                best = c.t;
                std::erase_if(first, [&](const Contact& x) { return x.t > best + 1e-6f; });
            }
            if (c.t <= best + 1e-6f) first.push_back(c);
        });
        return first.empty() ? 1.0f : best;
    };
    auto record = [&](const Contact& c) {
        for (const Contact& x : contacts) {
            if (x.proxy == c.proxy && b2DistanceSquared(x.normal, c.normal) < 1e-6f) return;
        }
        contacts.push_back(c);
    };

    const float cosLimit = g::utils::Cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * kDegToRad);
    std::vector<b2Vec2> planes;
    std::vector<Contact> hits;
    b2Vec2 rest = d;
    for (int it = 0; it < kSlideIterations && rest.LengthSquared() > 1e-14f; ++it) {
        const float t = cast(rest, hits);
        pos += t * rest;
        if (hits.empty()) break;
        rest = (1 - t) * rest;
        for (const Contact& c : hits) {
            record(c);
            b2Vec2 n = c.normal;
            // Too steep to climb: while not jumping, it stops the slide like a wall would.
            if (d.y <= 0 && n.y > 0 && n.y < cosLimit && rest.y > 0 && std::abs(n.x) > 1e-6f) {
                n = b2Vec2(n.x > 0 ? 1.0f : -1.0f, 0);
            }
            planes.push_back(n);
            const float into = b2Dot(rest, n);
            if (into < 0) rest -= into * n;
        }
        // In the plane two different contact planes leave no direction to slide along.
        for (const b2Vec2& n : planes) {
            if (b2Dot(rest, n) < -1e-6f) rest.SetZero();
        }
    }
    // Only a walking move (no vertical part of its own) probes down: it reports the floor it
    // runs along and keeps to a slope or a step it can stand on. A fall or a jump is never
    // shortened: it lands when its own sweep reaches the floor.
    if (d.y == 0) {
        const b2Vec2 down(0, -std::max(cc.stepOffset, 0.0f));
        if (down.y < 0) {
            const float t = cast(down, hits);
            bool standable = !hits.empty();
            for (const Contact& c : hits) {
                record(c);
                standable = standable && c.normal.y >= cosLimit;
            }
            // A ledge's corner past the slope limit is reported (gravity takes over) but does
            // not pull the capsule down around it.
            if (standable) pos += t * down;
        }
    }

    // Place the object, the capsule and whatever hangs below the object.
    const b2Vec2 moved = pos - start;
    const Vec3 objPos = obj.Position();
    PlaceController(*this, *self, pos);

    unsigned flags = CollidedNone;
    for (const Contact& c : contacts) {
        flags |= c.normal.y > 0.1f ? CollidedBelow : (c.normal.y < -0.1f ? CollidedAbove : CollidedSides);
    }
    cc.flags_ = flags;
    const double dt = Engine::Get().Time().deltaTime;
    cc.velocity_ = dt > 0 ? Vec3(moved.x, moved.y, 0) / static_cast<float>(dt) : Vec3{};

    // Tell the object's behaviours, contact by contact; the touched collider must still exist.
    const float length = d.Length();
    const Vec3 dir = length > 0 ? Vec3(d.x / length, d.y / length, 0) : Vec3{};
    std::vector<Side> touched;
    for (const Contact& c : contacts)
        touched.push_back(Side{Ref<Collider>(c.proxy->collider), c.proxy->serial, c.proxy->order});
    std::vector<Ref<Behaviour>> receivers;
    for (Behaviour* b : obj.GetComponents<Behaviour>()) receivers.emplace_back(b);
    Engine& engine = Engine::Get();
    for (size_t i = 0; i < contacts.size(); ++i) {
        if (!touched[i].Valid() || !selfSide.Valid()) continue;
        Collider& other = *touched[i].collider.Get();
        ControllerHit hit;
        hit.normal = {contacts[i].normal.x, contacts[i].normal.y, 0};
        hit.point = {contacts[i].point.x, contacts[i].point.y, objPos.z};
        hit.collider = &other;
        hit.object = &other.Owner();
        hit.moveDirection = dir;
        hit.moveLength = length;
        if (Trace::On("physics")) {
            char text[64];
            // A component that rounds to zero prints as 0.000, not -0.000.
            auto shown = [](float v) { return std::fabs(v) < 0.0005f ? 0.0f : v; };
            std::snprintf(text, sizeof text, " normal (%.3f, %.3f)", shown(hit.normal.x),
                          shown(hit.normal.y));
            Trace::Line("physics", "'" + obj.Name() + "' hit '" + other.Owner().Name() + "'" + text);
        }
        for (auto& r : receivers) {
            Behaviour* b = r.Get();
            if (!b || !b->IsActiveAndEnabled() || !touched[i].Valid()) continue;
            engine.EnsureStarted(*b);
            if (!b->IsActiveAndEnabled() || !touched[i].Valid()) continue;
            engine.Guarded(*b, "OnControllerColliderHit", [&] { b->OnControllerColliderHit(hit); });
        }
    }
    return flags;
}

}  // namespace qv::physics_detail
