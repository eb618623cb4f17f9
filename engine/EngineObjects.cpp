// Objects and their components: creation, the lifecycle transitions (created, enabled,
// disabled, destroyed), deferred and immediate destroys, and the lookups by name and tag.
#include <algorithm>

#include "engine/DelayedCalls.h"
#include "engine/Engine.h"
#include "engine/SequenceRunner.h"

namespace qv {

// ---- Objects ---------------------------------------------------------------------------

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    std::unique_ptr<SceneObject> owned(new SceneObject(*this, std::move(name)));
    SceneObject* raw = owned.get();
    ++SceneObject::structureEpoch_;
    if (parent) {
        raw->parent_ = parent;
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(owned));
    } else {
        roots_.push_back(std::move(owned));
    }
    return raw;
}

void Engine::Destroy(SceneObject* object) {
    if (!object || object->destroying_ || object->destroyPending_) return;
    object->destroyPending_ = true;
    destroyObjects_.emplace_back(object);
}

void Engine::Destroy(Component* component) {
    // Asked twice in a frame, it is queued twice; the flush skips what is destroyed already.
    if (!component || component->IsDestroyed()) return;
    destroyComponents_.emplace_back(component);
}

void Engine::KeepAcrossLoads(SceneObject* object) {
    if (object) object->Root()->survivesLoads_ = true;
}

void Engine::DestroyImmediate(SceneObject* object) {
    if (!object || object->destroying_) return;
    DestroyTree(*object);
}

namespace {
void CollectTree(SceneObject& o, std::vector<SceneObject*>& objects) {
    objects.push_back(&o);
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectTree(*o.Child(i), objects);
}
}  // namespace

void Engine::SetLife(Component& c, Life life) {
    c.life_ = life;
    if (!c.IsBehaviour()) return;
    auto& b = static_cast<Behaviour&>(c);
    if (b.slot_ < steps_.size() && behaviours_[b.slot_] == &b)
        SetSteps(b.slot_, life == Life::Running ? b.stepHooks_ : 0);
}

void Engine::SetSteps(size_t slot, uint8_t steps) {
    const uint8_t was = steps_[slot];
    steps_[slot] = steps;
    stepping_[0] += static_cast<int>((steps & kStepUpdate) != 0) - static_cast<int>((was & kStepUpdate) != 0);
    stepping_[1] +=
        static_cast<int>((steps & kStepLateUpdate) != 0) - static_cast<int>((was & kStepLateUpdate) != 0);
}

void Engine::DestroyComponent(Component& c) {
    if (c.IsDestroyed()) return;
    ++SceneObject::structureEpoch_;
    if (c.IsActiveAndEnabled()) {
        SetLife(c, c.life_ == Life::StartDue ? Life::StartDueIdle : Life::Idle);
        Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
    const bool awoken = IsAwoken(c.life_);
    if (awoken) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    SetLife(c, Life::Destroyed);
    if (c.IsBehaviour()) OnBehaviourGone(static_cast<Behaviour&>(c));
    c.ExpireReferences();
}

void Engine::DestroyTree(SceneObject& object) {
    std::vector<SceneObject*> objects;
    CollectTree(object, objects);
    ++SceneObject::structureEpoch_;
    for (SceneObject* o : objects) o->destroying_ = true;
    for (SceneObject* o : objects) {
        for (size_t i = 0; i < o->components_.size(); ++i) DestroyComponent(*o->components_[i]);
        o->ExpireReferences();
    }
    // Unlink now; free at the end of the frame so a hook that destroyed its own object returns safely.
    // Inside a batch the lists are swept once at its end: searching and shifting a list for
    // each of many destroyed objects would grow with the square of their number.
    if (unlinkBatchDepth_ > 0) {
        if (object.parent_ && !object.parent_->sweepChildren_) {
            object.parent_->sweepChildren_ = true;
            sweepParents_.emplace_back(object.parent_);
        }
        return;
    }
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &object; });
    if (it != list.end()) {
        graveyard_.push_back(std::move(*it));
        list.erase(it);
    }
}

namespace {
void SweepDestroyed(std::vector<std::unique_ptr<SceneObject>>& list,
                    std::vector<std::unique_ptr<SceneObject>>& graveyard) {
    // Both keep their order. A level's roots are more objects than the caches hold: each is
    // asked for a few places ahead.
    constexpr size_t kAhead = 8;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i + kAhead < list.size()) list[i + kAhead]->PrefetchFlags();
        if (list[i]->IsBeingDestroyed())
            graveyard.push_back(std::move(list[i]));
        else
            list[kept++] = std::move(list[i]);
    }
    list.resize(kept);
}
}  // namespace

void Engine::BeginUnlinkBatch() {
    ++unlinkBatchDepth_;
}

void Engine::EndUnlinkBatch() {
    if (--unlinkBatchDepth_ > 0) return;
    // A parent destroyed in the same batch is swept too; it lives in the graveyard until the
    // end of the frame, so its pointer here is still good.
    for (SceneObject* parent : sweepParents_) {
        parent->sweepChildren_ = false;
        SweepDestroyed(parent->children_, graveyard_);
    }
    sweepParents_.clear();
    SweepDestroyed(roots_, graveyard_);
}

void Engine::DestroyRoots(const std::vector<Ref<SceneObject>>& doomed) {
    BeginUnlinkBatch();
    for (auto& r : doomed) {
        if (SceneObject* o = r.Get()) DestroyImmediate(o);
    }
    EndUnlinkBatch();
}

void Engine::OnBehaviourGone(Behaviour& b) {
    sequences_->StopAll(b);
    delayed_->Cancel(b);
    if (b.slot_ < behaviours_.size() && behaviours_[b.slot_] == &b) {
        behaviours_[b.slot_] = nullptr;
        SetSteps(b.slot_, 0);
        behavioursHaveGaps_ = true;
    }
    // Its entry in the pending starts stays (the memory lives until the end-of-frame purge) and
    // is skipped, as its state is Destroyed; searching the list for every destroyed behaviour
    // would cost a level load dearly.
}

namespace {
// A frame that destroys a level's worth of objects (or a swarm) finds most of their memory
// gone from the caches; each object's next objects are fetched while it is taken apart, one
// level of pointers a stage, kPrefetchStride objects between stages. The memory of every object
// queued lives until the end of the flush (nothing is freed before it, and what a last round
// leaves queued is dropped there once destroyed), so a stage reads it without asking its token.
constexpr size_t kPrefetchStride = 2;
// Fewer than this are mostly still in the caches, where the stages cost more than they save.
constexpr size_t kPrefetchFrom = 1024;
void PrefetchAhead(const std::vector<Ref<SceneObject>>& objects, size_t i) {
    constexpr int kStages = SceneObject::kTeardownStages;
    for (int s = 0; s < kStages; ++s) {
        const size_t j = i + static_cast<size_t>(kStages - s) * kPrefetchStride;
        if (j >= objects.size()) continue;
        if (const SceneObject* o = objects[j].Unchecked()) o->PrefetchTeardown(s);
    }
}
}  // namespace

void Engine::FlushDeferredDestroys() {
    // Destroyed hooks may ask for more destroys; they are served in the same flush.
    for (int round = 0; round < 64 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        BeginUnlinkBatch();
        const bool ahead = objects.size() >= kPrefetchFrom;
        for (size_t i = 0; i < objects.size(); ++i) {
            if (ahead) PrefetchAhead(objects, i);
            if (SceneObject* o = objects[i].Get()) DestroyImmediate(o);
        }
        EndUnlinkBatch();
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& r : components) {
            Component* c = r.Get();
            if (!c || c->IsDestroyed()) continue;
            DestroyComponent(*c);
            auto& list = c->owner_->components_;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                componentGraveyard_.push_back(std::move(*it));
                list.erase(it);
            }
        }
    }
    std::erase_if(pendingStarts_, [](Behaviour* b) { return b == nullptr || b->IsDestroyed(); });
    // Past the last round, what is still queued waits for the next frame; none of it may be an
    // object freed here.
    std::erase_if(destroyObjects_, [](const Ref<SceneObject>& r) { return !r; });
    componentGraveyard_.clear();
    // Freed in the order they were swept (the order they were made, mostly), the next ones
    // fetched while one is freed: the objects, their lists, their components.
    const bool ahead = graveyard_.size() >= kPrefetchFrom;
    for (size_t i = 0; ahead && i < graveyard_.size(); ++i) {
        for (int s = 0; s < 3; ++s) {
            const size_t j = i + static_cast<size_t>(3 - s) * kPrefetchStride;
            if (j < graveyard_.size()) graveyard_[j]->PrefetchTeardown(s);
        }
        graveyard_[i].reset();
    }
    graveyard_.clear();
}

// ---- Lookups ---------------------------------------------------------------------------

namespace {
template <class F>
bool WalkActive(SceneObject& o, F& fn) {
    if (!o.ActiveInHierarchy() || o.IsBeingDestroyed()) return false;
    if (fn(o)) return true;
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        if (WalkActive(*o.Child(i), fn)) return true;
    }
    return false;
}
}  // namespace

void Engine::ForEachActive(const std::function<void(SceneObject&)>& fn) const {
    auto visit = [&](SceneObject& o) {
        fn(o);
        return false;
    };
    for (size_t i = 0; i < roots_.size(); ++i) WalkActive(*roots_[i], visit);
}

SceneObject* Engine::Find(std::string_view name) const {
    SceneObject* found = nullptr;
    const auto slash = name.find('/');
    if (slash != std::string_view::npos) {
        for (auto& r : roots_) {
            if (!r->ActiveInHierarchy() || r->IsBeingDestroyed() || r->Name() != name.substr(0, slash))
                continue;
            SceneObject* o = r->FindChild(name.substr(slash + 1));
            if (o && o->ActiveInHierarchy()) return o;
        }
        return nullptr;
    }
    auto visit = [&](SceneObject& o) {
        if (o.Name() == name) found = &o;
        return found != nullptr;
    };
    for (auto& r : roots_) {
        if (WalkActive(*r, visit)) break;
    }
    return found;
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    auto visit = [&](SceneObject& o) {
        if (o.Tag() == tag) found = &o;
        return found != nullptr;
    };
    for (auto& r : roots_) {
        if (WalkActive(*r, visit)) break;
    }
    return found;
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    ForEachActive([&](SceneObject& o) {
        if (o.Tag() == tag) out.push_back(&o);
    });
    return out;
}

// ---- Creation and activation -------------------------------------------------------------

Engine::CreationBatch::CreationBatch(Engine& e) : engine_(e) {
    ++engine_.batchDepth_;
}

Engine::CreationBatch::~CreationBatch() noexcept(false) {
    if (--engine_.batchDepth_ > 0) return;
    auto batch = std::move(engine_.batched_);
    engine_.batched_.clear();
    for (auto& r : batch) {
        Component* c = r.Get();
        if (c && !c->IsDestroyed() && c->owner_->ActiveInHierarchy()) engine_.Awaken(*c);
    }
}

void Engine::OnComponentAttached(Component& c, bool runCreatedHook) {
    if (c.IsBehaviour()) {
        auto& b = static_cast<Behaviour&>(c);
        b.slot_ = behaviours_.size();
        behaviours_.push_back(&b);
        steps_.push_back(0);
    }
    if (!runCreatedHook) return;
    if (batchDepth_ > 0) {
        batched_.emplace_back(&c);
    } else if (c.owner_->ActiveInHierarchy()) {
        Awaken(c);
    }
}

void Engine::Awaken(Component& c) {
    if (c.life_ == Life::Created) {
        SetLife(c, Life::Awake);
        Guarded(c, "Awake", [&] { c.Awake(); });
    }
    const Life before = c.life_;
    if (!IsAwoken(before) || before == Life::Destroyed || IsActiveAndEnabled(before) || !c.enabled_ ||
        !c.owner_->ActiveInHierarchy())
        return;
    // A component that is not a behaviour has no Start to wait for.
    Life enabled = Life::Running;
    if (c.IsBehaviour() && (before == Life::Awake || before == Life::StartDueIdle)) enabled = Life::StartDue;
    SetLife(c, enabled);
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    // Queued once, the first time it is enabled; the hook may have disabled it again (the entry
    // then waits) or started it early (the entry is then skipped).
    if (before == Life::Awake && IsStartQueued(c.life_))
        pendingStarts_.push_back(static_cast<Behaviour*>(&c));
}

void Engine::Activate(const std::vector<Component*>& components) {
    std::vector<Ref<Component>> refs(components.begin(), components.end());
    for (auto& r : refs) {
        Component* c = r.Get();
        if (!c || c->IsDestroyed() || !c->owner_->ActiveInHierarchy()) continue;
        if (batchDepth_ > 0 && !IsAwoken(c->life_)) {
            batched_.push_back(r);
            continue;
        }
        Awaken(*c);
    }
}

void Engine::Deactivate(const std::vector<Component*>& components) {
    std::vector<Ref<Component>> refs(components.begin(), components.end());
    for (auto& r : refs) {
        Component* c = r.Get();
        if (!c || c->IsDestroyed()) continue;
        const bool objectInactive = !c->owner_->ActiveInHierarchy();
        if (c->IsActiveAndEnabled() && (objectInactive || !c->enabled_)) {
            SetLife(*c, c->life_ == Life::StartDue ? Life::StartDueIdle : Life::Idle);
            Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
        }
        // Deactivating an object ends the sequences hosted on its behaviours; disabling does not.
        if (objectInactive && c->IsBehaviour()) sequences_->StopAll(static_cast<Behaviour&>(*c));
    }
}

}  // namespace qv
