// Level loads: a request waits for the end of the frame; a load destroys every object that
// does not survive loads, creates the level in one creation batch and tells the survivors.
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Trace.h"

namespace qv {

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
    std::vector<SceneObject*> stack;
    for (auto& r : survivors) {
        SceneObject* root = r.Get();
        if (!root) continue;
        stack.assign(1, root);
        while (!stack.empty()) {  // depth-first in scene order
            SceneObject* o = stack.back();
            stack.pop_back();
            for (size_t i = o->children_.size(); i-- > 0;) stack.push_back(o->children_[i].get());
            if (!o->ActiveInHierarchy()) continue;
            for (auto& c : o->components_) {
                if (c->IsBehaviour() && !c->IsDestroyed())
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
