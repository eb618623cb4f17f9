// The world subsystem and who is in it.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/Error.h"
#include "engine/Pool.h"
#include "engine/Prefetch.h"
#include "engine/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WorldImpl.h"
#include "utils/FloatMath.h"

namespace qv {

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<physics_detail::WorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnStage(Stage stage) {
    if (stage != Stage::Physics) return;
    accumulator_ += Engine::Get().Time().deltaTime;
    // Field changes made without moving anything are picked up once per frame.
    if (accumulator_ + 1e-9 >= kFixedStep) impl_->Sync(true);
    int steps = 0;
    // Whole steps are taken and the remainder waits for the next frame: 2.5 steps' worth of time
    // runs two and keeps half a step. The 1e-9 lets a sum that rounding left just short of a step
    // still count as one.
    while (accumulator_ + 1e-9 >= kFixedStep) {
        accumulator_ -= kFixedStep;
        // At most kMaxStepsPerFrame steps run in a frame. Time beyond that is thrown away, so
        // after a long frame the simulation falls behind the clock instead of piling up steps.
        if (++steps > kMaxStepsPerFrame) {
            accumulator_ = 0;
            break;
        }
        impl_->Step(static_cast<float>(kFixedStep));
    }
}

// Leaves accumulator_ alone, so the steps due from frame time are not affected.
void PhysicsWorld::StepOnce() {
    impl_->Sync(true);
    impl_->Step(static_cast<float>(kFixedStep));
}

Vec3 PhysicsWorld::Gravity() const {
    const b2Vec2 g = impl_->world.GetGravity();
    return {g.x, g.y, 0};
}

void PhysicsWorld::SetGravity(Vec3 g) {
    impl_->world.SetGravity({g.x, g.y});
}

// Counts registered proxies, triggers and those not yet built included, so it can exceed the
// number of colliders whose InWorld is true.
size_t PhysicsWorld::ColliderCount() const {
    return impl_->proxies.size();
}

namespace physics_detail {

// ---- Helpers -----------------------------------------------------------------------------

float PlanePose::Angle() const {
    if (depthUp) return 0;  // the signs are in the shape
    return mirrored ? g::utils::Atan2(-ex.y, -ex.x) : g::utils::Atan2(ex.y, ex.x);
}

bool PlanePose::SamePlace(const PlanePose& o) const {
    return p == o.p && ex == o.ex && mirrored == o.mirrored && depthUp == o.depthUp && flipped == o.flipped;
}

bool PlanePose::SameShape(const PlanePose& o) const {
    return mirrored == o.mirrored && scale == o.scale && depthUp == o.depthUp && flipped == o.flipped;
}

PlanePose PlanePoseOf(const SceneObject& o, bool box) {
    const SceneObject::WorldPoseValues world = o.WorldPose();
    const Quat q = world.rotation;
    const Vec3 ez = q * Vec3::Forward();
    const Vec3 ex = q * Vec3::Right();
    const Vec3 pos = world.position;
    const Vec3 s = world.scale;
    PlanePose pose;
    pose.p = {pos.x, pos.y};
    if (std::abs(ez.z) >= 0.999f) {
        pose.ex = {ex.x, ex.y};
        pose.mirrored = ez.z < 0;
        pose.scale = {std::abs(s.x), std::abs(s.y)};
        return pose;
    }
    // A box lying a quarter turn about x (a floor plate): axis-aligned, its z along world y.
    if (box && std::abs(ex.x) >= 0.999f && std::abs(ez.y) >= 0.999f) {
        pose.ex = {ex.x > 0 ? 1.0f : -1.0f, 0};
        pose.mirrored = ex.x < 0;
        pose.depthUp = true;
        pose.flipped = ez.y < 0;
        pose.scale = {std::abs(s.x), std::abs(s.z)};
        return pose;
    }
    throw Error("'" + o.Name() +
                "' is tilted out of the x-y plane: physics takes only turns about z, a half turn about y "
                "and, for a box, a quarter turn about x");
}

b2AABB BoundsOf(const Shape2D& s) {
    b2AABB box;
    // Starts from the first point, so the shape must have at least one. A capsule with points (0,
    // -0.5) and (0, 0.5) and radius 0.5 ends up with bounds from (-0.5, -1) to (0.5, 1).
    box.lowerBound = box.upperBound = s.v[0];
    for (int i = 1; i < s.count; ++i) {
        box.lowerBound = b2Min(box.lowerBound, s.v[i]);
        box.upperBound = b2Max(box.upperBound, s.v[i]);
    }
    const b2Vec2 r(s.radius, s.radius);
    box.lowerBound -= r;
    box.upperBound += r;
    return box;
}

b2DistanceOutput CoreDistance(const Shape2D& a, const Shape2D& b, b2SimplexCache& cache) {
    b2DistanceInput in;
    in.proxyA.Set(a.v, a.count, a.radius);
    in.proxyB.Set(b.v, b.count, b.radius);
    in.transformA.SetIdentity();
    in.transformB.SetIdentity();
    // The result is the distance between the cores, so callers must account for both radii
    // themselves. The points are already in world space, hence the identity transforms. The cache
    // needs count 0 before its first use.
    in.useRadii = false;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    return out;
}

bool Overlaps(const Shape2D& a, const Shape2D& b) {
    b2SimplexCache cache;
    cache.count = 0;
    const b2DistanceOutput out = CoreDistance(a, b, cache);
    // Cores that meet are at distance 0, so solid polygons overlap at 0 as Box2D's own test has it.
    return out.distance < a.radius + b.radius + 10.0f * b2_epsilon;
}

bool Side::Valid() const {
    const Collider* c = collider.Get();
    // The serial tells a collider that stayed from one that left and came back: re-entering gives
    // it a new proxy with a new serial, so an old Side no longer matches.
    return c && c->proxy_ && c->proxy_->serial == serial && c->IsActiveAndEnabled();
}

// ---- Membership --------------------------------------------------------------------------

WorldImpl::WorldImpl() {
    b2BodyDef def;
    ground = world.CreateBody(&def);
}

WorldImpl::~WorldImpl() {
    // The components may outlive the world, so their pointers to its records are cleared before
    // the records go.
    for (auto& p : proxies) p->collider->proxy_ = nullptr;
    for (auto& b : bodies) b->rb->record_ = nullptr;
    for (auto& j : joints) j->hinge->record_ = nullptr;
}

void WorldImpl::AddCollider(Collider& c) {
    if (c.proxy_) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = &c;
    p->order = c.InstanceId();
    // Never reused for a later entry, unlike `index`, which changes when another proxy is removed.
    p->serial = nextSerial++;
    p->index = proxies.size();
    c.proxy_ = p.get();
    proxies.push_back(std::move(p));
    dirty = true;
}

void* BodyRecord::operator new(std::size_t size) {
    return BlockPool::PhysicsRecords().Take(size);
}

void BodyRecord::operator delete(void* p, std::size_t size) noexcept {
    BlockPool::PhysicsRecords().Give(p, size);
}

void* ColliderProxy::operator new(std::size_t size) {
    return BlockPool::PhysicsRecords().Take(size);
}

void ColliderProxy::operator delete(void* p, std::size_t size) noexcept {
    BlockPool::PhysicsRecords().Give(p, size);
}

void WorldImpl::RemoveCollider(Collider& c) {
    ColliderProxy* p = c.proxy_;
    if (!p) return;
    Unbuild(*p);
    // It leaves without leave hooks: its pairs simply stop existing.
    const uint64_t serial = p->serial;
    std::erase_if(pairs,
                  [&](const Pair& x) { return x.first.serial == serial || x.second.serial == serial; });
    c.proxy_ = nullptr;
    const size_t i = p->index;
    // The last proxy fills the gap: removing index 1 of 4 moves the one at 3 to 1 and updates its
    // index. This assignment or the pop below frees the removed proxy, so `p` must not be used
    // from here on.
    if (i + 1 != proxies.size()) {
        proxies[i] = std::move(proxies.back());
        proxies[i]->index = i;
    }
    proxies.pop_back();
}

void WorldImpl::AddBody(Rigidbody& rb) {
    if (rb.record_) return;
    const PlanePose pose = PlanePoseOf(rb.Owner());
    auto rec = std::make_unique<BodyRecord>();
    rec->rb = &rb;
    rec->world = this;
    b2BodyDef def;
    def.type = rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
    def.position = pose.p;
    def.angle = pose.Angle();
    def.linearVelocity = {rb.velocity_.x, rb.velocity_.y};
    def.angularVelocity = rb.angularVelocity_;
    def.gravityScale = rb.useGravity ? 1.0f : 0.0f;
    rec->body = world.CreateBody(&def);
    rec->written = pose;
    rec->index = bodies.size();
    rb.record_ = rec.get();
    bodies.push_back(std::move(rec));
    dirty = reattach = true;
}

void WorldImpl::RemoveBody(Rigidbody& rb) {
    BodyRecord* rec = rb.record_;
    if (!rec) return;
    rb.velocity_ = {rec->body->GetLinearVelocity().x, rec->body->GetLinearVelocity().y, 0};
    rb.angularVelocity_ = rec->body->GetAngularVelocity();
    // The body's own fixtures and joint edges name what rides on it, so a removal costs what the
    // body carries, not what the world holds (a level's worth of bodies can go in one frame).
    std::vector<ColliderProxy*> riders;
    for (b2Fixture* f = rec->body->GetFixtureList(); f; f = f->GetNext()) {
        auto* p = reinterpret_cast<ColliderProxy*>(f->GetUserData().pointer);
        if (std::find(riders.begin(), riders.end(), p) == riders.end()) riders.push_back(p);
    }
    // Box2D destroys the fixtures with the body, in the body's fixture order: the order they are
    // found in here, one fixture a collider, so the broad phase loses them as before.
    for (ColliderProxy* p : riders) Unbuild(*p, true);
    std::vector<JointRecord*> hinges;
    for (b2JointEdge* e = rec->body->GetJointList(); e; e = e->next)
        hinges.push_back(reinterpret_cast<JointRecord*>(e->joint->GetUserData().pointer));
    for (JointRecord* j : hinges) {
        world.DestroyJoint(j->joint);
        j->joint = nullptr;
    }
    world.DestroyBody(rec->body);
    rb.record_ = nullptr;
    const size_t i = rec->index;
    if (i + 1 != bodies.size()) {
        bodies[i] = std::move(bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();
    dirty = reattach = true;
}

void WorldImpl::PrefetchLeaving(const BodyRecord& rec, int stage) const {
    // Box2D takes the body's contacts with it, unlinking each from the other body's list, and
    // then its fixtures' leaves out of the broad phase's tree, rebalancing their ancestors. The
    // contacts are a list through themselves and the leaf's ancestors a chain: one more link
    // is known each stage.
    const b2Body* body = rec.body;
    if (stage == 0) return PrefetchBytes(body, sizeof(b2Body));
    const b2BroadPhase& broad = world.GetContactManager().m_broadPhase;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (stage == 1) {
            PrefetchBytes(f, sizeof(b2Fixture));
            continue;
        }
        // The fixture's first proxy begins with its bounds.
        const auto* proxy = reinterpret_cast<const b2FixtureProxy*>(&f->GetAABB(0));
        if (stage == 2) {
            __builtin_prefetch(f->GetShape());
            __builtin_prefetch(proxy);
            continue;
        }
        auto node = [&](int32 id) { return reinterpret_cast<const b2TreeNode*>(&broad.GetFatAABB(id)); };
        const b2TreeNode* leaf = node(proxy->proxyId);
        if (stage == 3) {
            __builtin_prefetch(leaf);
            continue;
        }
        if (leaf->parent == b2_nullNode) continue;
        const b2TreeNode* parent = node(leaf->parent);
        if (stage == 4) {
            __builtin_prefetch(parent);
            continue;
        }
        // The leaf's sibling takes the parent's place under the grandparent.
        __builtin_prefetch(node(parent->child1 == proxy->proxyId ? parent->child2 : parent->child1));
        if (parent->parent != b2_nullNode) __builtin_prefetch(node(parent->parent));
    }
    const b2ContactEdge* e = body->GetContactList();
    for (int i = 1; e && i < stage; ++i) {
        if (i + 1 == stage) {
            PrefetchBytes(e->contact, sizeof(b2Contact));
            __builtin_prefetch(e->other);
        }
        if (i + 2 == stage) {
            const b2Fixture* a = e->contact->GetFixtureA();
            __builtin_prefetch(a->GetBody() == body ? e->contact->GetFixtureB() : a);
        }
        e = e->next;
    }
    if (e) __builtin_prefetch(e);
}

void WorldImpl::AddJoint(HingeJoint& h) {
    if (h.record_) return;
    auto rec = std::make_unique<JointRecord>();
    rec->hinge = &h;
    h.record_ = rec.get();
    joints.push_back(std::move(rec));
    dirty = true;
}

void WorldImpl::RemoveJoint(HingeJoint& h) {
    JointRecord* rec = h.record_;
    if (!rec) return;
    // The joint may already be gone if RemoveBody took one of its bodies out first.
    if (rec->joint) world.DestroyJoint(rec->joint);
    h.record_ = nullptr;
    std::erase_if(joints, [&](const auto& j) { return j.get() == rec; });
}

}  // namespace physics_detail
}  // namespace qv
