/*
 * Keeps a tree of objects that own their children and components, with parentless ones held in the
 * engine's root list. Only local position, rotation and scale are stored, so world values are
 * worked out by walking up the parents on each request, and setters convert world values back to
 * local. The active state works the other way: it is cached per object and pushed down the tree
 * when a flag or a parent changes. The components collected on that walk then go to the engine in
 * one batch.
 */
#include "engine/SceneObject.h"

#include <algorithm>
#include <array>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Pool.h"
#include "engine/Prefetch.h"

namespace qv {

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

void* SceneObject::operator new(std::size_t size) {
    return BlockPool::Objects().Take(size);
}

void SceneObject::operator delete(void* p, std::size_t size) noexcept {
    BlockPool::Objects().Give(p, size);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active || destroying_) return;
    activeSelf_ = active;
    std::vector<Component*> changed;
    // A flag set under an inactive parent is only remembered: the effective state stays false, the
    // list stays empty and the engine hears nothing. When the list has entries, they all changed
    // in the same direction as this object, so one call covers them.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true, changed);
    if (changed.empty()) return;
    if (activeInHierarchy_)
        engine_.Activate(changed);
    else
        engine_.Deactivate(changed);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive, std::vector<Component*>& changed) {
    const bool now = parentActive && activeSelf_;
    // A child's state depends on its parent's effective state and its own flag, so an unchanged
    // object means an unchanged subtree and the walk can stop here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (auto& c : components_) changed.push_back(c.get());
    for (auto& ch : children_) ch->UpdateActiveInHierarchy(now, changed);
}

Vec3 SceneObject::Position() const {
    // The local position is already in the parent's space, so this object's own rotation and scale
    // play no part.
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void SceneObject::SetPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    ++transformEpoch_;
}

Quat SceneObject::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void SceneObject::SetRotation(Quat world) {
    // Removes the parent's turn from the left, undoing the product in Rotation(). With a parent at
    // 90 degrees and a wanted 120 about the same axis, 30 is stored.
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * world).Normalized() : world;
    ++transformEpoch_;
}

Vec3 SceneObject::LossyScale() const {
    return parent_ ? Scale(parent_->LossyScale(), localScale_) : localScale_;
}

SceneObject::WorldPoseValues SceneObject::WorldPose() const {
    constexpr size_t kDepth = 32;
    std::array<const SceneObject*, kDepth> chain;  // this object first, its root last
    size_t n = 0;
    for (const SceneObject* o = this; o; o = o->parent_) {
        // Deeper chains than the fixed array holds use the recursive getters, which walk the
        // parents once per value.
        if (n == kDepth) return {Position(), Rotation(), LossyScale()};
        chain[n++] = o;
    }
    // Position is folded from this object upward, rotation and scale from the root downward, so
    // they start at opposite ends of the chain.
    WorldPoseValues out{localPosition_, chain[n - 1]->localRotation_, chain[n - 1]->localScale_};
    // As TransformPoint nests: each ancestor, nearest first, places the point in its parent.
    for (size_t i = 1; i < n; ++i) {
        const SceneObject& a = *chain[i];
        out.position = a.localPosition_ + a.localRotation_ * Scale(a.localScale_, out.position);
    }
    // As Rotation() and LossyScale() nest: from the root down.
    for (size_t i = n - 1; i-- > 0;) {
        // With three objects, i takes 1 and then 0, as the root's values are already in. A lone
        // root skips the loop.
        out.rotation = out.rotation * chain[i]->localRotation_;
        out.scale = Scale(out.scale, chain[i]->localScale_);
    }
    return out;
}

void SceneObject::Translate(Vec3 delta, Space space) {
    SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void SceneObject::Rotate(Vec3 axis, float degrees, Space space) {
    const Quat turn = Quat::AngleAxis(degrees, axis);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the world case multiplies on
        // the left.
        localRotation_ = (localRotation_ * turn).Normalized();
        ++transformEpoch_;
    } else
        SetRotation((turn * Rotation()).Normalized());
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    const Vec3 p = localPosition_ + localRotation_ * Scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    // Ancestors are undone first, root downward, then this object's offset, rotation and scale,
    // the reverse of TransformPoint. For an unrotated root at x 10 with scale 2, world x 16 gives
    // 3.
    const Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    const Vec3 r = localRotation_.Inverse() * (inParent - localPosition_);
    // An axis scaled to zero has no inverse, so it yields 0 instead of dividing by zero.
    auto safe = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
    return {safe(r.x, localScale_.x), safe(r.y, localScale_.y), safe(r.z, localScale_.z)};
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    // Refuses a parent from this object's own subtree, which would close a loop and make every
    // upward walk endless. IsChildOf does not count the object itself, hence the separate test.
    if (parent && (parent == this || parent->IsChildOf(*this))) return;
    // Must be read before parent_ changes, since both are derived through the old parent.
    const Vec3 worldPos = Position();
    const Quat worldRot = Rotation();
    std::unique_ptr<SceneObject> self;
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
        if (it != list.end()) {
            // Ownership moves out before the erase, which would otherwise destroy this object.
            self = std::move(*it);
            list.erase(it);
        }
    };
    take(parent_ ? parent_->children_ : engine_.roots_);
    if (!self) return;
    parent_ = parent;
    ++transformEpoch_;
    ++structureEpoch_;
    if (parent)
        parent->children_.push_back(std::move(self));
    else
        engine_.roots_.push_back(std::move(self));
    // World scale is not preserved: the local scale stays and now multiplies with the new
    // parent's.
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    std::vector<Component*> changed;
    // Runs last, so the engine is told of the change with the new parent and pose in place.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true, changed);
    if (!changed.empty()) {
        if (activeInHierarchy_)
            engine_.Activate(changed);
        else
            engine_.Deactivate(changed);
    }
}

SceneObject& SceneObject::RequireParent() const {
    if (parent_) return *parent_;
    throw Error("'" + name_ + "' has no parent");
}

void SceneObject::ThrowMissing(const ClassDesc* desc) const {
    throw Error("no " + (desc ? desc->name : std::string("such component")) + " on '" + name_ + "'");
}

SceneObject* SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& ch : children_) {
        // Siblings may share a name: for "a/b", when the first "a" has no "b", the search goes on
        // to the next "a".
        if (ch->destroying_ || ch->name_ != head) continue;
        if (slash == std::string_view::npos) return ch.get();
        if (SceneObject* found = ch->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_) {
        if (o == &ancestor) return true;
    }
    return false;
}

Component* SceneObject::AddComponent(const ClassDesc& desc, bool runCreatedHook) {
    if (!desc.create) throw Error("Class " + desc.name + " cannot be created from level data");
    std::unique_ptr<Component> c = desc.create();
    Component* raw = c.get();
    Attach(std::move(c), &desc, runCreatedHook);
    return raw;
}

void SceneObject::Attach(std::unique_ptr<Component> c, const ClassDesc* desc, bool runCreatedHook) {
    Component& ref = *c;
    // The owner and class are filled in before the engine is told of the component. The descriptor
    // is kept by pointer, so it must outlive the component.
    ref.owner_ = this;
    ref.class_ = desc;
    ref.typeTests_ = desc ? &desc->typeTests : nullptr;
    components_.push_back(std::move(c));
    ++structureEpoch_;
    engine_.OnComponentAttached(ref, runCreatedHook);
}

void SceneObject::PrefetchTeardown(int stage) const {
    // Stages 0 to 2 belong to the object and the rest are passed to its components, renumbered
    // from 0. Each stage reads memory an earlier one requested, so they are meant to run in
    // ascending order.
    static_assert(kTeardownStages == 3 + Component::kTeardownStages);
    switch (stage) {
        case 0:
            PrefetchBytes(this, sizeof(SceneObject));
            return;
        case 1:
            __builtin_prefetch(Token().get());
            if (!components_.empty())
                PrefetchBytes(components_.data(), components_.size() * sizeof(components_[0]));
            return;
        case 2:
            for (const auto& c : components_) PrefetchBytes(c.get(), 128);
            return;
        case 3:
            for (const auto& c : components_) {
                __builtin_prefetch(c->Token().get());  // expired as it goes
                c->PrefetchTeardown(0);
            }
            return;
        default:
            for (const auto& c : components_) c->PrefetchTeardown(stage - 3);
    }
}

bool SceneObject::IsComponentDestroyed(const Component& c) {
    return c.IsDestroyed();
}

}  // namespace qv
