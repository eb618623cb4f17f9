#pragma once
/// The engine instance: owns every scene object, steps the frame in a fixed order, serves
/// named messages, delayed calls and sequences, and loads levels.
///
/// One frame: 1 clocks advance; 2 input is latched; 3 pending Starts; 4 physics fixed steps
/// with their trigger hooks; 5 pending Starts; 6 interface events, then Update; 7 due delayed
/// and repeating calls; 8 sequences waiting for a frame, a time or a completion; 9 animation;
/// 10 audio; 11 LateUpdate; 12 a requested level load; 13 render; 14 end-of-frame sequences;
/// 15 deferred destroys.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/Arg.h"
#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"

namespace qv {

class DelayedCalls;
class SequenceRunner;
struct SequenceRecord;

/// Frame stages that engine subsystems (physics, animation, canvas, front ends) plug into.
enum class Stage { Physics, UiEvents, Animation, Audio, Render, Count };

/// An engine service made on first use by Engine::GetSubsystem<S>() and destroyed with the
/// engine's state. Override OnStage for the stages it asks for in Stages().
class Subsystem {
  public:
    virtual ~Subsystem() = default;
    virtual std::vector<Stage> Stages() const { return {}; }
    virtual void OnStage(Stage) {}
};

struct LevelRequest {
    int index = -1;  ///< build index, or -1 when `name` is given
    std::string name;
};
struct LevelInfo {
    int index = -1;
    std::string name;
};

/// Implemented by the level module: turns a request into a level and makes its objects, and
/// loads the template resources that qv::LoadTemplate asks for.
class LevelLoader {
  public:
    virtual ~LevelLoader() = default;
    /// Checks the request (known level, readable data); throws qv::Error otherwise.
    virtual LevelInfo Resolve(const LevelRequest& request) = 0;
    /// Creates every object of the level. Runs inside a creation batch, so created hooks run
    /// only once all objects exist.
    virtual void Create(const LevelInfo& level) = 0;
    /// The template resource at `path`; throws qv::Error when there is none. A loader without
    /// template resources keeps this default, which always throws.
    virtual TemplateRef LoadTemplate(const std::string& path);
};

class Engine {
  public:
    /// The process's engine, made on first use.
    static Engine& Get();
    /// Destroys every object (running destroyed hooks) and every subsystem, and starts afresh
    /// with frame 0 and a simulated 60 fps clock. The level loader is kept.
    static void Reset();
    /// Destroys every object with its destroyed hooks (end of the program).
    void Shutdown();

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- Objects
    /// A new active root object (or child of `parent`) with no components.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    /// Destroyed at the end of this frame (step 15), with its subtree.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    /// Destroyed now: destroyed hooks run, references resolve to none on return.
    void DestroyImmediate(SceneObject* object);
    /// DestroyImmediate for many objects (a level's roots, a failed load's objects), roots or
    /// not, in one batch: each list they leave is swept once at the end instead of searched per
    /// object, so the cost grows with their number and no faster.
    void DestroyRoots(const std::vector<Ref<SceneObject>>& doomed);
    /// Marks the object's root to survive level loads.
    void KeepAcrossLoads(SceneObject* object);
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }

    /// First active object of that name ("a/b" is a path from a root), depth-first in scene order.
    SceneObject* Find(std::string_view name) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    /// Every live component of type T on active objects, in scene order.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        ForEachActive([&](SceneObject& o) {
            for (T* t : o.GetComponents<T>()) out.push_back(t);
        });
        return out;
    }
    void ForEachActive(const std::function<void(SceneObject&)>& fn) const;

    /// While a batch is open, new components wait for their created hooks until the outermost
    /// batch closes; then they run in creation order (so every object of a level or a
    /// template exists before the first created hook).
    class CreationBatch {
      public:
        explicit CreationBatch(Engine& e);
        ~CreationBatch() noexcept(false);
        CreationBatch(const CreationBatch&) = delete;
        CreationBatch& operator=(const CreationBatch&) = delete;

      private:
        Engine& engine_;
    };

    // ---- Calls by name
    /// Calls `method` on every behaviour of `target` that has it, in component order, and
    /// returns the first answer that is not none. Not delivered to an inactive object; nobody
    /// answering is one log line and a none answer.
    Arg SendMessage(SceneObject& target, const std::string& method, const Arg& arg = {});
    /// The one way a lower library reaches a higher one: SendMessage to every live behaviour
    /// (on an active object, neither destroyed) whose class has `method`, in creation order.
    /// Every receiver is called; the answer is the first that is not none. Nobody answering is
    /// one log line and a none answer, so a program without the answering library says so.
    Arg Broadcast(const std::string& method, const Arg& arg = {});
    DelayedCalls& Delayed() { return *delayed_; }
    SequenceRunner& Sequences() { return *sequences_; }

    // ---- Time and input
    const TimeState& Time() const { return time_; }
    /// The fastest scaled time may run: beyond it a frame's step outruns what physics and the
    /// delayed calls can serve in one frame.
    static constexpr double kMaxTimeScale = 100;
    void SetTimeScale(double scale) {
        time_.timeScale = !(scale > 0) ? 0 : scale > kMaxTimeScale ? kMaxTimeScale : scale;
    }
    void SetClock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }
    const InputState& Input() const { return input_; }
    InputQueue& PendingInput() { return pendingInput_; }

    // ---- The frame
    void Step();
    /// Starts every behaviour whose Start is due (active and enabled, not started yet).
    void RunPendingStarts();
    /// Runs `b`'s Start now if it is due, so no hook ever reaches it before its Start.
    void EnsureStarted(Behaviour& b);
    /// Runs `fn`; an exception is logged with class, hook and object, and swallowed.
    template <class F>
    void Guarded(const Component& c, const char* hook, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            LogHookError(c, hook, e.what());
        }
    }
    void LogHookError(const Component& c, std::string_view hook, std::string_view what);
    /// Behaviours in creation order (nullptr where one was destroyed this frame).
    const std::vector<Behaviour*>& Behaviours() const { return behaviours_; }

    // ---- Levels
    void SetLevelLoader(std::shared_ptr<LevelLoader> loader) { levelLoader_ = std::move(loader); }
    LevelLoader* GetLevelLoader() const { return levelLoader_.get(); }
    /// Asks for a load at the end of this frame; the last request of a frame wins.
    void RequestLoad(int buildIndex);
    void RequestLoad(const std::string& name);
    /// Loads at once (start-up, tools): destroys non-survivors, creates the level, runs the
    /// survivors' after-load hooks. Throws qv::Error when the level cannot be resolved.
    void LoadNow(const LevelRequest& request);
    const LevelInfo& LoadedLevel() const { return loadedLevel_; }

    // ---- Subsystems
    template <class S>
    S& GetSubsystem() {
        for (auto& [type, sub] : subsystems_) {
            if (type == std::type_index(typeid(S))) return static_cast<S&>(*sub);
        }
        auto owned = std::make_unique<S>();
        S& ref = *owned;
        AddSubsystem(std::type_index(typeid(S)), std::move(owned));
        return ref;
    }
    template <class S>
    S* FindSubsystem() const {
        for (auto& [type, sub] : subsystems_) {
            if (type == std::type_index(typeid(S))) return static_cast<S*>(sub.get());
        }
        return nullptr;
    }

  private:
    friend class SceneObject;
    friend class Component;
    friend class Behaviour;

    void AddSubsystem(std::type_index type, std::unique_ptr<Subsystem> sub);
    void RunStage(Stage stage);
    void OnComponentAttached(Component& c, bool runCreatedHook);
    void OnBehaviourGone(Behaviour& b);
    /// Created hooks / enable hooks for components of objects whose activity changed.
    void Activate(const std::vector<Component*>& components);
    void Deactivate(const std::vector<Component*>& components);
    void Awaken(Component& c);
    /// Every lifecycle change goes through here.
    void SetLife(Component& c, Life life);
    /// The one destroy sequence of a component: disable, destroyed hook, mark, expire.
    void DestroyComponent(Component& c);
    void DestroyTree(SceneObject& object);
    void BeginUnlinkBatch();
    void EndUnlinkBatch();
    void PerformLoad(const LevelRequest& request);
    void FlushDeferredDestroys();
    void Compact();

    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Behaviour*> behaviours_;
    // Beside each behaviour, the frame steps it takes now: the ones its class overrides while it
    // is Running, else none. The step reads this list and visits only the behaviours it names.
    std::vector<uint8_t> steps_;
    int stepping_[2] = {0, 0};  // how many behaviours take the Update / LateUpdate step now
    void SetSteps(size_t slot, uint8_t steps);
    std::vector<Behaviour*> pendingStarts_;
    bool behavioursHaveGaps_ = false;
    int batchDepth_ = 0;
    int unlinkBatchDepth_ = 0;
    std::vector<SceneObject*> sweepParents_;  // parents whose children lists the batch sweeps
    std::vector<Ref<Component>> batched_;
    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Ref<Component>> destroyComponents_;
    std::unique_ptr<DelayedCalls> delayed_;
    std::unique_ptr<SequenceRunner> sequences_;
    std::vector<std::pair<std::type_index, std::unique_ptr<Subsystem>>> subsystems_;
    std::vector<Subsystem*> stages_[static_cast<int>(Stage::Count)];
    std::unique_ptr<Clock> clock_;
    TimeState time_;
    InputState input_;
    InputQueue pendingInput_;
    std::shared_ptr<LevelLoader> levelLoader_;
    std::optional<LevelRequest> pendingLoad_;
    LevelInfo loadedLevel_;
};

/// Shorthands for game code.
inline Engine& Eng() {
    return Engine::Get();
}
inline const TimeState& Time() {
    return Engine::Get().Time();
}
inline const InputState& Input() {
    return Engine::Get().Input();
}

}  // namespace qv
