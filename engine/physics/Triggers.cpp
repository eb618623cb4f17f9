// One fixed step, and the trigger overlaps found after it.
#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Trace.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WorldImpl.h"

namespace qv::physics_detail {
namespace {

// Copies serial and order out of the proxy, so pairs kept from one step to the next can be
// compared without reading the proxy again.
Side SideOf(const ColliderProxy& p) {
    return Side{Ref<Collider>(p.collider), p.serial, p.order};
}

const char* HookName(TriggerKind k) {
    switch (k) {
        case TriggerKind::Enter:
            return "OnTriggerEnter";
        case TriggerKind::Stay:
            return "OnTriggerStay";
        case TriggerKind::Exit:
            return "OnTriggerExit";
    }
    return "";
}

/// Tells every behaviour of `self`'s object; stops as soon as either side stops being valid.
void Tell(const Side& self, const Side& other, TriggerKind kind) {
    Engine& engine = Engine::Get();
    std::vector<Ref<Behaviour>> receivers;
    // The receivers are collected before the first hook runs, because a hook may add or destroy
    // components. A behaviour added meanwhile is not told of this event, and a destroyed one comes
    // back null from Get() and is skipped.
    for (Behaviour* b : self.collider->Owner().GetComponents<Behaviour>()) receivers.emplace_back(b);
    for (auto& r : receivers) {
        Behaviour* b = r.Get();
        if (!self.Valid() || !other.Valid()) return;
        if (!b || !b->IsActiveAndEnabled()) continue;
        engine.EnsureStarted(*b);
        // Checked a second time because starting the behaviour may itself have disabled it or
        // ended one side's stay.
        if (!b->IsActiveAndEnabled() || !self.Valid() || !other.Valid()) continue;
        Collider& o = *other.collider.Get();
        engine.Guarded(*b, HookName(kind), [&] {
            switch (kind) {
                case TriggerKind::Enter:
                    b->OnTriggerEnter(o);
                    break;
                case TriggerKind::Stay:
                    b->OnTriggerStay(o);
                    break;
                case TriggerKind::Exit:
                    b->OnTriggerExit(o);
                    break;
            }
        });
    }
}

}  // namespace

// The order matters. Sync places moved objects before controllers are pushed out of them, and
// spring torques must be set before the solver runs, since they act in that step. WriteBack
// refreshes the world shapes that DetectOverlaps then tests, and hooks run last, when the step's
// results are complete.
void WorldImpl::Step(float dt) {
    Sync(false);
    PushOutControllers();
    ApplySprings();
    world.Step(dt, 8, 3);
    WriteBack();
    DetectOverlaps();
    DeliverEvents();
}

void WorldImpl::ApplySprings() {
    for (auto& j : joints) {
        const HingeJoint& h = *j->hinge;
        if (!j->joint || !h.useSpring) continue;
        const float angle = j->sign * j->joint->GetJointAngle();
        const float speed = j->sign * j->joint->GetJointSpeed();
        // Angle and speed are measured about the hinge's own axis, hence the sign. With spring 10,
        // damper 1, target 90 degrees, angle 0 and speed 2 the torque is 10 * 1.571 - 2 = 13.7.
        // For an axis along -z, body B gets -13.7 and body A +13.7.
        const float torque =
            h.spring.spring * (h.spring.targetPosition * kDegToRad - angle) - h.spring.damper * speed;
        j->joint->GetBodyB()->ApplyTorque(j->sign * torque, true);
        j->joint->GetBodyA()->ApplyTorque(-j->sign * torque, true);
    }
}

void WorldImpl::DetectOverlaps() {
    std::vector<Pair> now;
    for (auto& owned : proxies) {
        ColliderProxy& a = *owned;
        // Every reported pair has a controller or a rigid body on one side: start from those.
        if (!a.built || !a.Reports()) continue;
        // A fresh mark for each searching collider: a candidate reported again carries it already
        // and is dropped without a lookup set.
        const uint32_t mark = ++stamp;
        auto consider = [&](ColliderProxy& b) {
            if (b.stamp == mark || &b == &a) return;
            b.stamp = mark;
            if (!a.isTrigger && !b.isTrigger) return;
            if (a.bodyKey == b.bodyKey) return;
            // When both sides report, each finds the other. With orders 3 and 7, the pass of 7
            // drops the pair and the pass of 3 keeps it, so it is listed once.
            if (b.Reports() && b.order < a.order) return;  // found from b's side
            if (!Overlaps(a.world, b.world)) return;
            const bool aFirst = a.isTrigger && (!b.isTrigger || a.order < b.order);
            now.push_back(aFirst ? Pair{SideOf(a), SideOf(b)} : Pair{SideOf(b), SideOf(a)});
        };
        // A solid one pairs only with triggers. The order found does not matter: sorted below.
        if (a.isTrigger)
            Query(a.aabb, consider);
        else
            QueryTriggers(a.aabb, consider);
    }
    // The merge below needs both lists in the same order; `pairs` has it because it is the sorted
    // list of the step before.
    std::sort(now.begin(), now.end());
    // Merge with the pairs of the previous step: the merged order is the delivery order.
    size_t i = 0, k = 0;
    // If the last step had pairs A and B and this one has B and C, the events are Exit A, Stay B,
    // Enter C.
    while (i < now.size() || k < pairs.size()) {
        if (k == pairs.size() || (i < now.size() && now[i] < pairs[k])) {
            events.push_back({TriggerKind::Enter, now[i++]});
        } else if (i == now.size() || pairs[k] < now[i]) {
            events.push_back({TriggerKind::Exit, pairs[k++]});
        } else {
            events.push_back({TriggerKind::Stay, now[i++]});
            ++k;
        }
    }
    pairs = std::move(now);
}

void WorldImpl::DeliverEvents() {
    // Taken out of the member first, so a hook that causes new events cannot disturb the list
    // being walked.
    const auto batch = std::move(events);
    events.clear();
    for (const TriggerEvent& e : batch) {
        if (!e.pair.first.Valid() || !e.pair.second.Valid()) continue;
        if (e.kind != TriggerKind::Stay && Trace::On("physics")) {
            Trace::Line("physics",
                        std::string(e.kind == TriggerKind::Enter ? "trigger enter '" : "trigger leave '") +
                            e.pair.first.collider->Owner().Name() + "' <- '" +
                            e.pair.second.collider->Owner().Name() + "'");
        }
        Tell(e.pair.first, e.pair.second, e.kind);
        Tell(e.pair.second, e.pair.first, e.kind);
    }
}

}  // namespace qv::physics_detail

// Box2D times every step for its profile (b2World::GetProfile) with two clock reads and more;
// nothing here reads the profile, so its timer is defined as a no-op. These definitions live in
// the file that steps the world, so they are always linked in, and they take the place of
// Box2D's own: the library calls its timer through the symbol table.
b2Timer::b2Timer() = default;
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
    return 0;
}
