// Keeping the Box2D world in step with the objects: building fixtures from colliders, following
// moved transforms, writing dynamic bodies back.
#include <algorithm>
#include <cmath>

#include "engine/Error.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WorldImpl.h"
#include "utils/FloatMath.h"

namespace qv::physics_detail {
namespace {

// Decides whether fixtures can stay: any difference makes SyncProxy build the collider again. A
// field added to LocalShape has to be compared here too, or a change to it goes unnoticed.
bool SameLocalShape(const Collider::LocalShape& a, const Collider::LocalShape& b) {
    return a.kind == b.kind && a.center == b.center && a.halfExtents == b.halfExtents &&
           a.depthCenter == b.depthCenter && a.depthHalf == b.depthHalf && a.radius == b.radius &&
           a.segment == b.segment && a.alongZ == b.alongZ;
}

/// The shape in the object's plane frame: scaled and mirrored, not yet turned or placed.
Shape2D ShapeInPose(const Collider::LocalShape& s, const PlanePose& pose) {
    const float sx = pose.scale.x, sy = pose.scale.y;
    auto place = [&](Vec2 v) {
        return b2Vec2((pose.mirrored ? -v.x : v.x) * sx, (pose.flipped ? -v.y : v.y) * sy);
    };
    Shape2D out;
    using Kind = Collider::LocalShape::Kind;
    if (s.kind == Kind::Box) {
        // Lying a quarter turn about x, the box shows its x-z face to the plane.
        const Vec2 c = pose.depthUp ? Vec2{s.center.x, s.depthCenter} : s.center;
        const Vec2 half = pose.depthUp ? Vec2{s.halfExtents.x, s.depthHalf} : s.halfExtents;
        // Box2D refuses slivers thinner than its slop; a flat box stays a thin plate.
        const Vec2 h{std::max(half.x, 0.005f / std::max(sx, 1e-3f)),
                     std::max(half.y, 0.005f / std::max(sy, 1e-3f))};
        // The floor on h is divided by the scale that place() multiplies back in: a half height of
        // 0 at sy = 2 becomes 0.0025 here and 0.005 in the plane.
        out.count = 4;
        out.v[0] = place({c.x - h.x, c.y - h.y});
        out.v[1] = place({c.x + h.x, c.y - h.y});
        out.v[2] = place({c.x + h.x, c.y + h.y});
        out.v[3] = place({c.x - h.x, c.y + h.y});
    } else if (s.kind == Kind::Circle || s.alongZ || (s.segment.x == 0 && s.segment.y == 0)) {
        // A sphere, a capsule seen end-on and a capsule with no straight part all show a disc. The
        // larger scale counts, so a radius of 0.5 at scale (1, 3) gives a circle of 1.5, not an
        // ellipse.
        out.count = 1;
        out.v[0] = place(s.center);
        out.radius = s.radius * std::max(sx, sy);
    } else {
        out.count = 2;
        out.v[0] = place(s.center - s.segment);
        out.v[1] = place(s.center + s.segment);
        // The radius takes the scale across the segment: an upright capsule widens with x, a lying
        // one with y.
        out.radius = s.radius * (s.segment.y != 0 ? sx : sy);
    }
    return out;
}

b2Vec2 ControllerCenter(const SceneObject& o, const Collider& c) {
    const Vec3 w = o.Position() + o.Rotation() * c.center;
    return {w.x, w.y};
}

// Climbs from the object itself to the nearest active controller or rigid body. With neither, the
// object is its own key, so two colliders on it still count as one body; DetectOverlaps skips
// pairs with equal keys.
const SceneObject* BodyKeyOf(const SceneObject& o) {
    for (const SceneObject* x = &o; x; x = x->Parent()) {
        if (auto* cc = x->GetComponent<CharacterController>(); cc && cc->IsActiveAndEnabled()) return x;
        if (auto* rb = x->GetComponent<Rigidbody>(); rb && rb->IsActiveAndEnabled()) return x;
    }
    return &o;
}

void AddFixtures(ColliderProxy& p, b2Body* body) {
    b2FixtureDef fd;
    fd.isSensor = p.isTrigger;
    fd.density = p.isTrigger ? 0.0f : 1.0f;
    fd.friction = 0.4f;
    // WorldImpl::Query turns this pointer back into the proxy, so the proxy must stay at its
    // address while the fixture lives.
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&p);
    const Shape2D& s = p.local;
    auto circle = [&](b2Vec2 at) {
        b2CircleShape c;
        c.m_p = at;
        c.m_radius = std::max(s.radius, b2_linearSlop);
        fd.shape = &c;
        p.fixture = body->CreateFixture(&fd);
    };
    if (s.count == 1) {
        circle(s.v[0]);
    } else if (s.count == 2) {
        // One rounded sliver is a capsule to Box2D's collision routines, and one broad-phase
        // entry instead of three keeps moving controllers cheap.
        b2Vec2 axis = s.v[1] - s.v[0];
        const float length = axis.Normalize();
        b2PolygonShape poly;
        // For ends at (0, -0.5) and (0, 0.5) the length is 1 and the axis (0, 1): a sliver of half
        // length 0.5, turned upright. The radius set next rounds it into the capsule.
        poly.SetAsBox(std::max(0.5f * length, b2_linearSlop), b2_linearSlop, 0.5f * (s.v[0] + s.v[1]),
                      g::utils::Atan2(axis.y, axis.x));
        poly.m_radius = std::max(s.radius, b2_linearSlop);
        fd.shape = &poly;
        p.fixture = body->CreateFixture(&fd);
    } else {
        b2PolygonShape poly;
        poly.Set(s.v, s.count);
        fd.shape = &poly;
        p.fixture = body->CreateFixture(&fd);
    }
}

// Looks for a body that has a record, not for an enabled one as BodyKeyOf does. A Rigidbody
// without a record is passed over, so its colliders can ride on a body further up.
BodyRecord* RigidbodyOf(const SceneObject& o) {
    for (const SceneObject* x = &o; x; x = x->Parent()) {
        if (auto* rb = x->GetComponent<Rigidbody>(); rb && WorldImpl::RecordOf(*rb))
            return WorldImpl::RecordOf(*rb);
    }
    return nullptr;
}

void ApplyMass(BodyRecord& b) {
    b.body->ResetMassData();
    const float mass = b.rb->mass;
    // Noted before the early return, so a kinematic body or a mass of 0 does not look changed on
    // the next pass.
    b.appliedMass = mass;
    if (b.body->GetType() != b2_dynamicBody || !(mass > 0)) return;
    b2MassData md;
    b.body->GetMassData(&md);
    // Inertia grows with mass: fixtures worth mass 2 and inertia 3 on a body of mass 10 give 3 *
    // 10 / 2 = 15. A body without solid fixtures has nothing to scale and takes 0.1 times its
    // mass.
    md.I = md.mass > 0 && md.I > 0 ? md.I * mass / md.mass : 0.1f * mass;
    md.mass = mass;
    b.body->SetMassData(&md);
}

}  // namespace

// Expects an unbuilt proxy. PlanePoseOf throws before a body or fixture has been made and before
// built is set, so a refused collider leaves nothing behind in Box2D.
void WorldImpl::Build(ColliderProxy& p) {
    Collider& c = *p.collider;
    const SceneObject& o = c.Owner();
    auto* controller = ComponentCast<CharacterController>(&c);
    p.isController = controller != nullptr;
    p.isTrigger = !p.isController && c.isTrigger;
    p.shape = c.Shape();
    p.rb = nullptr;
    if (controller) {
        PlanePose upright;
        upright.p = ControllerCenter(o, c);
        p.local = ShapeInPose(
            Collider::LocalShape{p.shape.kind, {}, {}, p.shape.radius, p.shape.segment, false}, upright);
        b2BodyDef def;
        def.type = b2_kinematicBody;
        def.position = upright.p;
        p.ownBody = world.CreateBody(&def);
        p.pose = upright;
        p.bodyKey = &o;
        AddFixtures(p, p.ownBody);
    } else {
        const PlanePose pose =
            PlanePoseOf(o, p.shape.kind == Collider::LocalShape::Kind::Box);  // throws when tilted
        const Shape2D inPose = ShapeInPose(p.shape, pose);
        p.pose = pose;
        p.rb = RigidbodyOf(o);
        p.bodyKey = BodyKeyOf(o);
        if (p.rb) {
            const b2Transform objXf(pose.p, b2Rot(pose.Angle()));
            const b2Transform& bodyXf = p.rb->body->GetTransform();
            p.local = inPose;
            // From the object's frame to the world, then into the body's frame. With no turns, a
            // body at (2, 0) and an object at (5, 1) take the point (0.5, 0) to (5.5, 1) and then
            // to (3.5, 1).
            for (int i = 0; i < inPose.count; ++i) p.local.v[i] = b2MulT(bodyXf, b2Mul(objXf, inPose.v[i]));
            AddFixtures(p, p.rb->body);
            ApplyMass(*p.rb);
        } else {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = pose.p;
            def.angle = pose.Angle();
            p.ownBody = world.CreateBody(&def);
            p.local = inPose;
            AddFixtures(p, p.ownBody);
        }
    }
    p.built = true;
    if (!p.isTrigger && !p.isController) solidMoved = true;
    UpdateWorldShape(p);
}

// Does nothing to an unbuilt proxy. Destroying an own body takes its fixture along; on a shared
// body just this fixture goes. The trigger tree entry is removed in either case, since it points
// at the proxy.
void WorldImpl::Unbuild(ColliderProxy& p, bool bodyLeaving) {
    if (!p.built) return;
    if (p.ownBody) {
        world.DestroyBody(p.ownBody);
    } else if (p.rb && !bodyLeaving) {
        p.rb->body->DestroyFixture(p.fixture);
        ApplyMass(*p.rb);
    }
    if (p.triggerProxy != b2_nullNode) {
        triggerTree.DestroyProxy(p.triggerProxy);
        p.triggerProxy = b2_nullNode;
    }
    p.ownBody = nullptr;
    p.rb = nullptr;
    p.fixture = nullptr;
    p.built = false;
    dirty = true;
}

void WorldImpl::UpdateWorldShape(ColliderProxy& p) {
    b2Body* body = p.ownBody ? p.ownBody : p.rb->body;
    const b2Transform& xf = body->GetTransform();
    p.world = p.local;
    for (int i = 0; i < p.local.count; ++i) p.world.v[i] = b2Mul(xf, p.local.v[i]);
    p.aabb = BoundsOf(p.world);
    if (p.isTrigger) {
        if (p.triggerProxy == b2_nullNode)
            p.triggerProxy = triggerTree.CreateProxy(p.aabb, &p);
        else
            triggerTree.MoveProxy(p.triggerProxy, p.aabb, b2Vec2(0, 0));
    }
}

void WorldImpl::SyncProxy(ColliderProxy& p) {
    Collider& c = *p.collider;
    const bool trigger = !p.isController && c.isTrigger;
    if (trigger != p.isTrigger || !SameLocalShape(c.Shape(), p.shape)) {
        Unbuild(p);
        Build(p);
        return;
    }
    // Comes after the field check, so a new size or trigger flag on a riding collider is still
    // picked up.
    if (p.rb) return;  // it rides on its body
    if (p.isController) {
        const b2Vec2 at = ControllerCenter(c.Owner(), c);
        if (at == p.pose.p) return;
        p.pose.p = at;
        p.ownBody->SetTransform(at, 0);
    } else {
        const PlanePose pose = PlanePoseOf(c.Owner(), p.shape.kind == Collider::LocalShape::Kind::Box);
        if (!pose.SameShape(p.pose)) {
            Unbuild(p);
            Build(p);
            return;
        }
        if (pose.SamePlace(p.pose)) return;
        p.pose = pose;
        p.ownBody->SetTransform(pose.p, pose.Angle());
        if (!p.isTrigger) solidMoved = true;
    }
    UpdateWorldShape(p);
}

void WorldImpl::SyncRiders(ColliderProxy& self) {
    // What hangs below a knight (its sight, its blade) moves with every move; the list of it
    // changes only with the tree's shape.
    if (self.ridersEpoch != SceneObject::StructureEpoch()) {
        const SceneObject& obj = self.collider->Owner();
        self.riders.clear();
        // Starts at the children, so colliders on the controller's own object are not in the list.
        for (size_t i = 0; i < obj.ChildCount(); ++i) CollectColliders(*obj.Child(i), self.riders);
        self.ridersEpoch = SceneObject::StructureEpoch();
    }
    for (Collider* c : self.riders) {
        if (c->proxy_ && c->proxy_->built) SyncProxy(*c->proxy_);
    }
}

void CollectColliders(const SceneObject& o, std::vector<Collider*>& out) {
    for (const auto& comp : o.Components()) {
        if (auto* c = ComponentCast<Collider>(comp.get()); c && !c->IsDestroyed()) out.push_back(c);
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectColliders(*o.Child(i), out);
}

void WorldImpl::SyncBody(BodyRecord& b) {
    Rigidbody& rb = *b.rb;
    const b2BodyType type = rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
    if (b.body->GetType() != type) {
        b.body->SetType(type);
        // SetType resets the mass to what the densities give.
        ApplyMass(b);
    }
    b.body->SetGravityScale(rb.useGravity ? 1.0f : 0.0f);
    if (rb.mass != b.appliedMass) ApplyMass(b);
    const PlanePose pose = PlanePoseOf(rb.Owner());
    // A kinematic body follows its object; a dynamic one only when something else moved it.
    if (!pose.SamePlace(b.written)) {
        b.body->SetTransform(pose.p, pose.Angle());
        // SetTransform does not wake a sleeping body, which would then hang where it was put.
        b.body->SetAwake(true);
        solidMoved = true;
    }
    b.written = pose;
}

void WorldImpl::BuildJoint(JointRecord& j) {
    HingeJoint& h = *j.hinge;
    const SceneObject& o = h.Owner();
    auto complain = [&](const std::string& why) {
        if (!j.complained) Log("HingeJoint on '" + o.Name() + "': " + why);
        j.complained = true;
    };
    auto* own = o.GetComponent<Rigidbody>();
    if (!own || !own->record_) return complain("needs an active Rigidbody on its object");
    b2Body* other = ground;
    // A reference that was never set pins the body to the ground; one that was set but has no body
    // in the world makes no joint yet.
    if (h.connectedBody.WasSet()) {
        Rigidbody* cb = h.connectedBody.Get();
        if (!cb || !cb->record_) return;  // waits for (or has lost) its partner
        other = cb->record_->body;
    }
    const float len = h.axis.Length();
    // The zero length is tested apart because 0 < 0 would let it pass. The rest allows about 2.5
    // degrees of lean: (0.04, 0, 1) passes, (0.1, 0, 1) is refused.
    if (len <= 0 || std::abs(h.axis.z) < 0.999f * len) return complain("the hinge axis must be along z");
    j.sign = h.axis.z < 0 ? -1.0f : 1.0f;
    const Vec3 a = o.TransformPoint(h.anchor);
    b2RevoluteJointDef def;
    // Initialize takes the present angle between the bodies as 0, so the spring's target counts
    // from the pose at this moment. The bodies must already be synced.
    def.Initialize(other, own->record_->body, b2Vec2(a.x, a.y));
    def.collideConnected = false;
    // Found again from either body's joint list when a body leaves.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&j);
    j.joint = static_cast<b2RevoluteJoint*>(world.CreateJoint(&def));
}

void WorldImpl::Sync(bool force) {
    const bool moved = dirty || SceneObject::TransformEpoch() != syncedEpoch;
    if (!force && !moved) return;
    if (!moved) {
        // Nothing moved: only fields set without a move (a size, a trigger flag) need a look.
        for (size_t i = 0; i < proxies.size(); ++i) {
            ColliderProxy& p = *proxies[i];
            if (p.built && (p.isTrigger != (!p.isController && p.collider->isTrigger) ||
                            !SameLocalShape(p.collider->Shape(), p.shape))) {
                dirty = true;
                break;
            }
        }
        for (auto& b : bodies) {
            if (b->body->GetType() != (b->rb->isKinematic ? b2_kinematicBody : b2_dynamicBody) ||
                b->rb->mass != b->appliedMass ||
                b->body->GetGravityScale() != (b->rb->useGravity ? 1.0f : 0.0f))
                dirty = true;
        }
        if (!dirty) return;
    }
    dirty = false;
    if (reattach) {
        reattach = false;
        for (auto& p : proxies) {
            if (p->built && !p->isController && RigidbodyOf(p->collider->Owner()) != p->rb) Unbuild(*p);
        }
        // The Unbuild calls above set dirty again, but the loop below rebuilds those colliders in
        // this same pass.
        dirty = false;
    }
    // Bodies first, then colliders, then joints: Build reads the body's transform and BuildJoint
    // the placed bodies. A refused body keeps its last Box2D pose and the others carry on.
    for (auto& b : bodies) {
        try {
            SyncBody(*b);
        } catch (const Error& e) {
            Log(std::string("Rigidbody refused: ") + e.what());
        }
    }
    for (size_t i = 0; i < proxies.size(); ++i) {
        ColliderProxy& p = *proxies[i];
        try {
            if (!p.built)
                Build(p);
            else
                SyncProxy(p);
            // SyncProxy returns early for riding colliders, so their world shape is refreshed
            // here.
            if (p.rb) UpdateWorldShape(p);
        } catch (const Error& e) {
            Unbuild(p);
            // Undoes the mark Unbuild may have set; otherwise a collider that stays tilted would
            // force a full pass on each Sync.
            dirty = false;
            // Said once per stay in the world; it is tried again whenever something moves.
            if (!p.refusalLogged) Log(std::string(p.collider->ClassName()) + " refused: " + e.what());
            p.refusalLogged = true;
        }
    }
    for (auto& j : joints) {
        if (!j->joint) BuildJoint(*j);
    }
    syncedEpoch = SceneObject::TransformEpoch();
}

void WorldImpl::WriteBack() {
    // Read before the writes below, which change the epoch. If something else had moved since the
    // last Sync, the old epoch stays and the next pass picks that move up.
    const bool wasSynced = SceneObject::TransformEpoch() == syncedEpoch;
    for (auto& b : bodies) {
        if (b->body->GetType() != b2_dynamicBody || !b->body->IsAwake()) continue;
        solidMoved = true;
        SceneObject& o = b->rb->Owner();
        const b2Vec2 p = b->body->GetPosition();
        Quat q = Quat::AngleAxis(b->body->GetAngle() * kRadToDeg, Vec3::Forward());
        // The right-hand factor acts first: the half turn about y is put back, then the turn in
        // the plane.
        if (b->written.mirrored) q = q * Quat::AngleAxis(180, Vec3::Up());
        o.SetPosition({p.x, p.y, o.Position().z});
        o.SetRotation(q);
        // Read back rather than copied from the body: the next SyncBody compares poses that went
        // through the same rounding, and so does not take this write for an outside move and wake
        // the body.
        b->written = PlanePoseOf(o);
    }
    // DetectOverlaps runs next in Step and reads these shapes and bounds.
    for (auto& p : proxies) {
        if (p->built && p->rb) UpdateWorldShape(*p);
    }
    // Our own writes are already known to the world.
    if (wasSynced) syncedEpoch = SceneObject::TransformEpoch();
}

}  // namespace qv::physics_detail
