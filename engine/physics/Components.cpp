// The physics components' own code: shapes, entering and leaving the world, body velocities.
#include <algorithm>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefetch.h"
#include "engine/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WorldImpl.h"

namespace qv {

namespace {
// Null when the engine holds no PhysicsWorld. The OnDisable methods and Move test for that, while
// the OnEnable methods use GetSubsystem's result directly.
PhysicsWorld* WorldIfAny(const Component& c) {
    return c.GetEngine().FindSubsystem<PhysicsWorld>();
}
b2Vec2 B2(Vec3 v) {
    return {v.x, v.y};
}
Vec3 V3(b2Vec2 v) {
    return {v.x, v.y, 0};
}
}  // namespace

// ---- Colliders ---------------------------------------------------------------------------

Collider::~Collider() = default;

// A proxy alone is not enough: AddCollider makes one without building its shape, so `built` is
// tested as well.
bool Collider::InWorld() const {
    return proxy_ && proxy_->built;
}

void Collider::OnEnable() {
    GetEngine().GetSubsystem<PhysicsWorld>().Impl().AddCollider(*this);
}

// With no world there is nothing to undo, since WorldImpl's destructor has already nulled `proxy_`
// in its colliders.
void Collider::OnDisable() {
    if (PhysicsWorld* w = WorldIfAny(*this)) w->Impl().RemoveCollider(*this);
}

void Collider::PrefetchTeardown(int stage) const {
    // What leaving the world reads lies in its first three lines.
    if (stage == 0 && proxy_) PrefetchBytes(proxy_, 192);
}

Collider::LocalShape BoxCollider::Shape() const {
    LocalShape s;
    s.kind = LocalShape::Kind::Box;
    s.center = {center.x, center.y};
    // A negative size counts by its magnitude: -3 gives a half extent of 1.5.
    s.halfExtents = {std::abs(size.x) * 0.5f, std::abs(size.y) * 0.5f};
    s.depthCenter = center.z;
    s.depthHalf = std::abs(size.z) * 0.5f;
    return s;
}

Collider::LocalShape SphereCollider::Shape() const {
    LocalShape s;
    s.kind = LocalShape::Kind::Circle;
    s.center = {center.x, center.y};
    s.radius = std::abs(radius);
    return s;
}

Collider::LocalShape CapsuleCollider::Shape() const {
    LocalShape s;
    s.kind = LocalShape::Kind::Capsule;
    s.center = {center.x, center.y};
    s.radius = std::abs(radius);
    // `height` includes both round ends, so the core segment is what they leave: height 2 and
    // radius 0.5 give half 0.5. Height 0.8 with that radius would give -0.1, which is held at 0
    // and leaves a circle.
    const float half = std::max(0.0f, std::abs(height) * 0.5f - s.radius);
    // 0 lies along x and 1 along y. Any other value sets `alongZ` and leaves `segment` as it was,
    // so `half` goes unused.
    if (direction == 0)
        s.segment = {half, 0};
    else if (direction == 1)
        s.segment = {0, half};
    else
        s.alongZ = true;
    return s;
}

Collider::LocalShape CharacterController::Shape() const {
    LocalShape s;
    s.kind = LocalShape::Kind::Capsule;
    s.center = {center.x, center.y};
    s.radius = std::abs(radius);
    // The segment must stay vertical: the mover's CapsuleOf reads only its y as the half length.
    s.segment = {0, std::max(0.0f, std::abs(height) * 0.5f - s.radius)};
    return s;
}

// The z of `displacement` is dropped. An inactive controller logs and returns CollidedNone without
// touching its stored flags, whereas a zero move of an active one returns the flags of the last
// move.
unsigned CharacterController::Move(Vec3 displacement) {
    PhysicsWorld* w = WorldIfAny(*this);
    if (!w || !IsActiveAndEnabled()) {
        Log("CharacterController.Move called on inactive controller '" + Owner().Name() + "'");
        return CollidedNone;
    }
    return w->Impl().Move(*this, B2(displacement));
}

// ---- Rigid bodies ------------------------------------------------------------------------

Rigidbody::~Rigidbody() = default;

// AddBody starts the Box2D body with the stored velocities, and throws if the object is tilted out
// of the x-y plane.
void Rigidbody::OnEnable() {
    GetEngine().GetSubsystem<PhysicsWorld>().Impl().AddBody(*this);
}

// RemoveBody copies the body's velocities back into the fields before destroying it, so they
// survive a disable and enable.
void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = WorldIfAny(*this)) w->Impl().RemoveBody(*this);
}

void Rigidbody::PrefetchTeardown(int stage) const {
    if (!record_) return;
    if (stage == 0) return __builtin_prefetch(record_);
    // Stage 0 fetched the record this line reads, so the world's stages run one behind: stage 3
    // here is its stage 2.
    record_->world->PrefetchLeaving(*record_, stage - 1);
}

// While a record exists the Box2D body holds the true value, because stepping changes the body and
// not `velocity_`.
Vec3 Rigidbody::Velocity() const {
    return record_ ? V3(record_->body->GetLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
    // Stored even without a record, so a velocity set while disabled is the one AddBody starts
    // with.
    velocity_ = {v.x, v.y, 0};
    if (record_) record_->body->SetLinearVelocity(B2(v));
}

// Radians per second about z, as Box2D has it; HingeJoint::Velocity answers in degrees.
Vec3 Rigidbody::AngularVelocity() const {
    return {0, 0, record_ ? record_->body->GetAngularVelocity() : angularVelocity_};
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    angularVelocity_ = w.z;
    if (record_) record_->body->SetAngularVelocity(w.z);
}

// Without a record the force is lost, not saved for later. `true` wakes a sleeping body, and Box2D
// ignores forces on a kinematic one.
void Rigidbody::AddForce(Vec3 force) {
    if (record_) record_->body->ApplyForceToCenter(B2(force), true);
}

// ---- Hinges ------------------------------------------------------------------------------

HingeJoint::~HingeJoint() = default;

void HingeJoint::OnEnable() {
    GetEngine().GetSubsystem<PhysicsWorld>().Impl().AddJoint(*this);
}

void HingeJoint::OnDisable() {
    if (PhysicsWorld* w = WorldIfAny(*this)) w->Impl().RemoveJoint(*this);
}

float HingeJoint::Angle() const {
    // A record can be without a joint: AddJoint makes only the record, and RemoveBody destroys the
    // joints on its body but keeps their records.
    if (!record_ || !record_->joint) return 0;
    // With sign -1, a joint angle of 0.5 radians reads as about -28.6 degrees.
    return record_->sign * record_->joint->GetJointAngle() * kRadToDeg;
}

float HingeJoint::Velocity() const {
    if (!record_ || !record_->joint) return 0;
    return record_->sign * record_->joint->GetJointSpeed() * kRadToDeg;
}

// ---- Level data: fields and `quorvel check` rules

namespace {

// The three plain shapes can be triggers; a character controller is always solid.
template <class T>
void TriggerField(ClassInfo<T>& c) {
    // `template` is needed because the type of `c` depends on T; without it `<` would parse as
    // less-than.
    c.template Field<bool>("isTrigger", &T::isTrigger);
}

/// `quorvel check` refuses the tilts the world would refuse when the collider or body enters it.
void CheckPlanePose(const SceneObject& o, bool box, std::vector<FieldFault>& out) {
    // AddBody calls the same function, so the check and the running world share one tolerance. Its
    // exception becomes an entry in `out`, which lets the check go on to other faults.
    try {
        physics_detail::PlanePoseOf(o, box);
    } catch (const Error& e) {
        out.push_back({"", e.what()});
    }
}

}  // namespace

void Collider::Describe(ClassInfo<Collider>& c) {
    c.Field("center", &Collider::center);
    c.Check([](const Collider& self, std::vector<FieldFault>& out) {
        if (ComponentCast<const CharacterController>(&self)) return;  // always upright
        // Only a box may also lie a quarter turn about x; a sphere or capsule in that pose is
        // reported.
        CheckPlanePose(self.Owner(), ComponentCast<const BoxCollider>(&self) != nullptr, out);
    });
}

void BoxCollider::Describe(ClassInfo<BoxCollider>& c) {
    c.Field("size", &BoxCollider::size);
    TriggerField(c);
}

void SphereCollider::Describe(ClassInfo<SphereCollider>& c) {
    c.Field("radius", &SphereCollider::radius);
    TriggerField(c);
}

void CapsuleCollider::Describe(ClassInfo<CapsuleCollider>& c) {
    c.Field("radius", &CapsuleCollider::radius);
    c.Field("height", &CapsuleCollider::height);
    c.Field("direction", &CapsuleCollider::direction);
    TriggerField(c);
}

void CharacterController::Describe(ClassInfo<CharacterController>& c) {
    c.Field("radius", &CharacterController::radius);
    c.Field("height", &CharacterController::height);
    c.Field("skinWidth", &CharacterController::skinWidth);
    c.Field("slopeLimit", &CharacterController::slopeLimit);
    c.Field("stepOffset", &CharacterController::stepOffset);
}

void Rigidbody::Describe(ClassInfo<Rigidbody>& c) {
    c.Field("isKinematic", &Rigidbody::isKinematic);
    c.Field("mass", &Rigidbody::mass);
    c.Field("useGravity", &Rigidbody::useGravity);
    c.Check([](const Rigidbody& self, std::vector<FieldFault>& out) {
        // `false` denies a body the quarter turn even if its collider is a box, so a floor plate
        // with a Rigidbody is reported.
        CheckPlanePose(self.Owner(), false, out);
    });
}

void HingeJoint::Describe(ClassInfo<HingeJoint>& c) {
    c.Field("anchor", &HingeJoint::anchor);
    c.Field("axis", &HingeJoint::axis);
    c.Field("connectedBody", &HingeJoint::connectedBody);
    c.Field("useSpring", &HingeJoint::useSpring);
    // A nested struct, whose own three fields are described by StructFields<JointSpring>.
    c.Field("spring", &HingeJoint::spring);
}

}  // namespace qv
