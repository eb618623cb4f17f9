#include "engine/Engine.h"

#include <algorithm>

#include "engine/ClassRegistry.h"
#include "engine/DelayedCalls.h"
#include "engine/Log.h"
#include "engine/SequenceRunner.h"
#include "engine/Trace.h"

namespace qv {
namespace {
Engine*& Instance() {
    static Engine* engine = nullptr;  // never destroyed by static teardown: Shutdown is explicit
    return engine;
}
}  // namespace

Engine& Engine::Get() {
    Engine*& e = Instance();
    if (!e) e = new Engine();
    return *e;
}

void Engine::Reset() {
    Engine*& e = Instance();
    std::shared_ptr<LevelLoader> loader;
    if (e) {
        loader = e->levelLoader_;
        e->Shutdown();
        delete e;
    }
    e = new Engine();
    e->levelLoader_ = std::move(loader);
}

Engine::Engine()
    : delayed_(std::make_unique<DelayedCalls>()),
      sequences_(std::make_unique<SequenceRunner>(time_)),
      clock_(std::make_unique<SimulatedClock>(1.0 / 60.0)) {}

Engine::~Engine() {
    Shutdown();
}

void Engine::Shutdown() {
    pendingLoad_.reset();
    // Destroyed hooks run for every object (the analytics session ends there).
    while (!roots_.empty()) {
        std::vector<Ref<SceneObject>> all;
        for (auto& r : roots_) all.emplace_back(r.get());
        DestroyRoots(all);
        FlushDeferredDestroys();
    }
    FlushDeferredDestroys();
    sequences_->Clear();
    for (auto& list : stages_) list.clear();
    while (!subsystems_.empty()) subsystems_.pop_back();
}

// ---- Objects ---------------------------------------------------------------------------

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    std::unique_ptr<SceneObject> owned(new SceneObject(*this, std::move(name)));
    SceneObject* raw = owned.get();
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
    if (!component || component->destroyed_ || component->destroyPending_) return;
    component->destroyPending_ = true;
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

void Engine::DestroyTree(SceneObject& object) {
    std::vector<SceneObject*> objects;
    CollectTree(object, objects);
    for (SceneObject* o : objects) o->destroying_ = true;
    for (SceneObject* o : objects) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.destroyed_) continue;
            if (c.onEnabled_) {
                c.onEnabled_ = false;
                Guarded(c, "OnDisable", [&] { c.OnDisable(); });
            }
            if (c.awoken_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
            c.destroyed_ = true;
            if (c.IsBehaviour()) OnBehaviourGone(static_cast<Behaviour&>(c));
            c.ExpireReferences();
        }
        o->ExpireReferences();
    }
    // Unlink now; free at the end of the frame so a hook that destroyed its own object returns safely.
    if (unlinkBatchDepth_ > 0 && !object.parent_) return;  // UnlinkDestroyedRoots does it in one pass
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &object; });
    if (it != list.end()) {
        graveyard_.push_back(std::move(*it));
        list.erase(it);
    }
}

void Engine::DestroyRoots(const std::vector<Ref<SceneObject>>& doomed) {
    // Destroying a level's roots one by one would search and shift the root list for each.
    ++unlinkBatchDepth_;
    for (auto& r : doomed) {
        if (SceneObject* o = r.Get()) DestroyImmediate(o);
    }
    --unlinkBatchDepth_;
    if (unlinkBatchDepth_ > 0) return;
    auto keep = std::stable_partition(roots_.begin(), roots_.end(), [](auto& p) { return !p->destroying_; });
    for (auto it = keep; it != roots_.end(); ++it) graveyard_.push_back(std::move(*it));
    roots_.erase(keep, roots_.end());
}

void Engine::OnBehaviourGone(Behaviour& b) {
    sequences_->StopAll(b);
    if (b.slot_ < behaviours_.size() && behaviours_[b.slot_] == &b) {
        behaviours_[b.slot_] = nullptr;
        behavioursHaveGaps_ = true;
    }
    // Its entry in the pending starts stays (the memory lives until the end-of-frame purge) and
    // is skipped; searching the list for every destroyed behaviour would cost a level load dearly.
    b.startPending_ = false;
}

void Engine::FlushDeferredDestroys() {
    // Destroyed hooks may ask for more destroys; they are served in the same flush.
    for (int round = 0; round < 64 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& r : objects) {
            if (SceneObject* o = r.Get()) DestroyImmediate(o);
        }
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& r : components) {
            Component* c = r.Get();
            if (!c || c->destroyed_) continue;
            if (c->onEnabled_) {
                c->onEnabled_ = false;
                Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
            }
            if (c->awoken_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
            c->destroyed_ = true;
            if (c->IsBehaviour()) OnBehaviourGone(static_cast<Behaviour&>(*c));
            c->ExpireReferences();
            auto& list = c->owner_->components_;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                componentGraveyard_.push_back(std::move(*it));
                list.erase(it);
            }
        }
    }
    std::erase_if(pendingStarts_, [](Behaviour* b) { return b == nullptr || b->destroyed_; });
    componentGraveyard_.clear();
    graveyard_.clear();
}

void Engine::Compact() {
    if (!behavioursHaveGaps_) return;
    size_t out = 0;
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        if (Behaviour* b = behaviours_[i]) {
            b->slot_ = out;
            behaviours_[out++] = b;
        }
    }
    behaviours_.resize(out);
    behavioursHaveGaps_ = false;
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
        if (c && !c->destroyed_ && c->owner_->ActiveInHierarchy()) engine_.Awaken(*c);
    }
}

void Engine::OnComponentAttached(Component& c, bool runCreatedHook) {
    if (c.IsBehaviour()) {
        auto& b = static_cast<Behaviour&>(c);
        b.slot_ = behaviours_.size();
        behaviours_.push_back(&b);
    }
    if (!runCreatedHook) return;
    if (batchDepth_ > 0) {
        batched_.emplace_back(&c);
    } else if (c.owner_->ActiveInHierarchy()) {
        Awaken(c);
    }
}

void Engine::Awaken(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        Guarded(c, "Awake", [&] { c.Awake(); });
    }
    if (c.destroyed_ || c.onEnabled_ || !c.enabled_ || !c.owner_->ActiveInHierarchy()) return;
    c.onEnabled_ = true;
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    if (c.IsBehaviour()) {
        auto& b = static_cast<Behaviour&>(c);
        if (!b.started_ && !b.startPending_ && !b.destroyed_) {
            b.startPending_ = true;
            pendingStarts_.push_back(&b);
        }
    }
}

void Engine::Activate(const std::vector<Component*>& components) {
    std::vector<Ref<Component>> refs(components.begin(), components.end());
    for (auto& r : refs) {
        Component* c = r.Get();
        if (!c || c->destroyed_ || !c->owner_->ActiveInHierarchy()) continue;
        if (batchDepth_ > 0 && !c->awoken_) {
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
        if (!c || c->destroyed_) continue;
        const bool objectInactive = !c->owner_->ActiveInHierarchy();
        if (c->onEnabled_ && (objectInactive || !c->enabled_)) {
            c->onEnabled_ = false;
            Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
        }
        // Deactivating an object ends the sequences hosted on its behaviours; disabling does not.
        if (objectInactive && c->IsBehaviour()) sequences_->StopAll(static_cast<Behaviour&>(*c));
    }
}

// ---- Calls by name -----------------------------------------------------------------------

void Engine::SendMessage(SceneObject& target, const std::string& method, const Arg& arg) {
    bool answered = false;
    if (target.ActiveInHierarchy() && !target.IsBeingDestroyed()) {
        std::vector<Ref<Component>> receivers;
        for (auto& c : target.components_) {
            if (c->IsBehaviour() && !c->destroyed_) receivers.emplace_back(c.get());
        }
        for (auto& r : receivers) {
            Component* c = r.Get();
            const MethodDesc* m = c && c->Class() ? c->Class()->FindMethod(method) : nullptr;
            if (!m) continue;
            answered = true;
            m->call(*c, arg);
        }
    }
    if (!answered) Log("SendMessage " + method + " has no receiver on '" + target.Name() + "'");
}

void Engine::LogHookError(const Component& c, std::string_view hook, std::string_view what) {
    Log("Error in " + std::string(c.ClassName()) + "." + std::string(hook) + " on '" +
        (c.owner_ ? c.owner_->Name() : std::string("?")) + "': " + std::string(what));
}

// ---- The frame ---------------------------------------------------------------------------

void Engine::RunPendingStarts() {
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Behaviour* b = pendingStarts_[i];
        if (!b) continue;
        if (!b->startPending_) {  // destroyed, or started early by EnsureStarted
            pendingStarts_[i] = nullptr;
            continue;
        }
        if (!b->onEnabled_) continue;
        pendingStarts_[i] = nullptr;
        b->startPending_ = false;
        b->started_ = true;
        Guarded(*b, "Start", [&] { b->Start(); });
    }
    std::erase_if(pendingStarts_, [](Behaviour* b) { return b == nullptr; });
}

void Engine::EnsureStarted(Behaviour& b) {
    if (b.started_ || !b.onEnabled_ || b.destroyed_) return;
    b.startPending_ = false;  // its pending entry is skipped
    b.started_ = true;
    Guarded(b, "Start", [&] { b.Start(); });
}

void Engine::AddSubsystem(std::type_index type, std::unique_ptr<Subsystem> sub) {
    for (Stage s : sub->Stages()) stages_[static_cast<int>(s)].push_back(sub.get());
    subsystems_.emplace_back(type, std::move(sub));
}

void Engine::RunStage(Stage stage) {
    auto& list = stages_[static_cast<int>(stage)];
    for (size_t i = 0; i < list.size(); ++i) list[i]->OnStage(stage);
}

void Engine::Step() {
    const double dt = clock_->NextFrameSeconds();
    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.realtimeSinceStartup += dt;
    input_ = pendingInput_.Latch();

    RunPendingStarts();
    RunStage(Stage::Physics);
    RunPendingStarts();
    RunStage(Stage::UiEvents);
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && b->onEnabled_) Guarded(*b, "Update", [b] { b->Update(); });
    }
    delayed_->RunDue(time_.time);
    sequences_->ResumeWaiting();
    RunStage(Stage::Animation);
    RunStage(Stage::Audio);
    const size_t m = behaviours_.size();
    for (size_t i = 0; i < m; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && b->onEnabled_) Guarded(*b, "LateUpdate", [b] { b->LateUpdate(); });
    }
    if (pendingLoad_) {
        LevelRequest request = std::move(*pendingLoad_);
        pendingLoad_.reset();
        PerformLoad(request);
    }
    RunStage(Stage::Render);
    sequences_->ResumeEndOfFrame();
    FlushDeferredDestroys();
    Compact();
}

// ---- Levels ------------------------------------------------------------------------------

void Engine::RequestLoad(int buildIndex) {
    pendingLoad_ = LevelRequest{buildIndex, ""};
}
void Engine::RequestLoad(const std::string& name) {
    pendingLoad_ = LevelRequest{-1, name};
}

void Engine::LoadNow(const LevelRequest& request) {
    if (!levelLoader_) throw Error("No level loader is installed");
    LevelInfo info = levelLoader_->Resolve(request);
    std::vector<Ref<SceneObject>> doomed, survivors;
    for (auto& r : roots_) (r->survivesLoads_ ? survivors : doomed).emplace_back(r.get());
    DestroyRoots(doomed);
    loadedLevel_ = info;
    {
        CreationBatch batch(*this);
        levelLoader_->Create(info);
    }
    // Only objects that were there before the load hear of it, not the level's own objects.
    std::vector<Ref<Behaviour>> listeners;
    for (auto& r : survivors) {
        SceneObject* root = r.Get();
        if (!root) continue;
        std::vector<SceneObject*> tree;
        CollectTree(*root, tree);
        for (SceneObject* o : tree) {
            if (!o->ActiveInHierarchy()) continue;
            for (auto& c : o->components_) {
                if (c->IsBehaviour() && !c->destroyed_)
                    listeners.emplace_back(static_cast<Behaviour*>(c.get()));
            }
        }
    }
    for (auto& r : listeners) {
        Behaviour* b = r.Get();
        if (b && b->Owner().ActiveInHierarchy()) {
            Guarded(*b, "OnLevelWasLoaded", [&] { b->OnLevelWasLoaded(info.index); });
        }
    }
    Trace::Line("levels", "loaded " + info.name + " (index " + std::to_string(info.index) + ")");
}

void Engine::PerformLoad(const LevelRequest& request) {
    try {
        LoadNow(request);
    } catch (const std::exception& e) {
        Log(std::string("Level load failed: ") + e.what());
    }
}

}  // namespace qv
