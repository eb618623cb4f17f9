// The engine instance: its making and teardown, subsystems, named messages and the hook error
// line. Objects and lookups are in EngineObjects.cpp, the frame in EngineFrame.cpp, levels in
// EngineLevels.cpp.
#include "engine/Engine.h"

#include "engine/ClassRegistry.h"
#include "engine/DelayedCalls.h"
#include "engine/Log.h"
#include "engine/SequenceRunner.h"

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

void Engine::AddSubsystem(std::type_index type, std::unique_ptr<Subsystem> sub) {
    for (Stage s : sub->Stages()) stages_[static_cast<int>(s)].push_back(sub.get());
    subsystems_.emplace_back(type, std::move(sub));
}

// ---- Calls by name -----------------------------------------------------------------------

Arg Engine::SendMessage(SceneObject& target, const std::string& method, const Arg& arg) {
    bool answered = false;
    Arg answer;
    if (target.ActiveInHierarchy() && !target.IsBeingDestroyed()) {
        std::vector<Ref<Component>> receivers;
        for (auto& c : target.components_) {
            if (c->IsBehaviour() && !c->IsDestroyed()) receivers.emplace_back(c.get());
        }
        for (auto& r : receivers) {
            Component* c = r.Get();
            const MethodDesc* m = c && c->Class() ? c->Class()->FindMethod(method) : nullptr;
            if (!m) continue;
            answered = true;
            Arg a = m->call(*c, arg);
            if (answer.IsNone()) answer = std::move(a);
        }
    }
    if (!answered) Log("SendMessage " + method + " has no receiver on '" + target.Name() + "'");
    return answer;
}

Arg Engine::Broadcast(const std::string& method, const Arg& arg) {
    // Chosen before the first call: a receiver made by a call waits for the next broadcast.
    std::vector<std::pair<Ref<Component>, const MethodDesc*>> receivers;
    for (Behaviour* b : behaviours_) {
        if (!b || b->IsDestroyed() || !b->Class()) continue;
        const SceneObject& o = b->Owner();
        if (!o.ActiveInHierarchy() || o.IsBeingDestroyed()) continue;
        if (const MethodDesc* m = b->Class()->FindMethod(method)) receivers.emplace_back(b, m);
    }
    Arg answer;
    for (auto& [r, m] : receivers) {
        Component* c = r.Get();
        if (!c) continue;
        Arg a = m->call(*c, arg);
        if (answer.IsNone()) answer = std::move(a);
    }
    if (receivers.empty()) Log("Broadcast " + method + " has no receiver");
    return answer;
}

void Engine::LogHookError(const Component& c, std::string_view hook, std::string_view what) {
    Log("Error in " + std::string(c.ClassName()) + "." + std::string(hook) + " on '" +
        (c.owner_ ? c.owner_->Name() : std::string("?")) + "': " + std::string(what));
}

}  // namespace qv
