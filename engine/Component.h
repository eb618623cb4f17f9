#pragma once
/// Components and behaviours. A Component is anything attached to a scene object (colliders,
/// players, canvas parts); a Behaviour is a component the engine steps every frame and that
/// gets the game's hooks. Hooks have empty defaults; an exception thrown from one is caught by
/// the engine, logged with class, hook and object, and the frame goes on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Arg.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"

namespace qv {

class SceneObject;
class Engine;
class Collider;
struct ClassDesc;
struct SequenceRecord;

/// What one registered class answers to "is it a T?", learnt from one dynamic_cast per T and
/// kept with the class's description: a type test on a hot path (a physics sync walking a
/// character's subtree, a pointer walk over a canvas) is then one indexed load, where
/// dynamic_cast walks the class hierarchy comparing type names.
struct TypeTests {
    static constexpr int32_t kUnknown = INT32_MIN;
    static constexpr int32_t kNot = INT32_MIN + 1;
    std::vector<int32_t> offsets;  ///< by type-test id: kUnknown, kNot, or the pointer adjustment
};

namespace detail {
uint32_t NextTypeTestId();
template <class T>
uint32_t TypeTestId() {
    static const uint32_t id = NextTypeTestId();
    return id;
}
}  // namespace detail

/// One contact of a character controller's move.
struct ControllerHit {
    Vec3 normal;                    ///< unit, z = 0, pointing from the touched surface to the capsule
    Vec3 point;                     ///< world point of contact
    Collider* collider = nullptr;   ///< the touched collider (valid during the hook only)
    SceneObject* object = nullptr;  ///< the touched collider's scene object
    Vec3 moveDirection;             ///< direction of the move that made the contact
    float moveLength = 0;
};

/// Where a component is in its life. The engine moves it from one to the next in one place
/// (Engine::SetLife) and every hook checks it first, so no hook runs twice or out of order.
/// Components that are not behaviours never wait for a Start: they go from Awake to Running.
enum class Life : uint8_t {
    Created,       ///< attached; its object has not been active yet, so no hook has run
    Awake,         ///< Awake ran; it has not been active and enabled since
    StartDue,      ///< active and enabled (OnEnable ran), Start queued
    StartDueIdle,  ///< Start still queued, but disabled or made inactive before it ran
    Running,       ///< active and enabled and started: it gets the frame steps
    Idle,          ///< started, then disabled or made inactive
    Destroyed,     ///< destroyed hooks ran; references to it resolve to none
};
constexpr bool IsAwoken(Life l) {
    return l != Life::Created;
}
constexpr bool IsActiveAndEnabled(Life l) {
    return l == Life::StartDue || l == Life::Running;
}
constexpr bool IsStartQueued(Life l) {
    return l == Life::StartDue || l == Life::StartDueIdle;
}
constexpr bool IsStarted(Life l) {
    return l == Life::Running || l == Life::Idle;
}

class Component : public EngineObject {
  public:
    Component() = default;
    ~Component() override;
    // Components come from pools by size, so the behaviours the frame steps lie close together
    // in creation order instead of scattered among their objects' other allocations.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    SceneObject& Owner() const { return *owner_; }
    Engine& GetEngine() const;
    /// The registered class description, or nullptr for unregistered engine-internal types.
    const ClassDesc* Class() const { return class_; }
    /// Registered class name, or "Component" when not registered.
    std::string_view ClassName() const;
    /// The type tests of its registered class (nullptr when unregistered); see ComponentCast.
    TypeTests* ClassTypeTests() const { return typeTests_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return qv::IsActiveAndEnabled(life_); }
    bool IsDestroyed() const { return life_ == Life::Destroyed; }
    Life GetLife() const { return life_; }

    // Lifecycle hooks shared by every component.
    virtual void Awake() {}      ///< created: once, when the object is first active
    virtual void OnEnable() {}   ///< becomes active and enabled
    virtual void OnDisable() {}  ///< stops being active and enabled
    virtual void OnDestroy() {}  ///< destroyed (only if Awake ran)

    /// Engine use: how many steps of PrefetchTeardown a component class takes at most.
    static constexpr int kTeardownStages = 7;
    /// Engine use, while many objects are destroyed in one pass: asks the caches for what this
    /// component's destruction will read (its records in a subsystem), one level of pointers a
    /// stage. Stage s runs a few objects before stage s + 1 for the same component, so a stage may
    /// read what the one before fetched. Must not change anything.
    virtual void PrefetchTeardown(int /*stage*/) const {}

  private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_ = nullptr;
    const ClassDesc* class_ = nullptr;
    TypeTests* typeTests_ = nullptr;
    bool enabled_ = true;  // the component's own switch; it counts once its object is active
    Life life_ = Life::Created;

  protected:
    virtual bool IsBehaviour() const { return false; }
};

/// The frame steps a behaviour class overrides. The engine's stepping list keeps them beside
/// each behaviour, so a step the class leaves empty costs no visit of the object.
enum StepHook : uint8_t { kStepUpdate = 1, kStepLateUpdate = 2 };

/// `dynamic_cast<T*>(c)` for components, answered from the registry's type tests once a class
/// has been asked about T; unregistered classes take dynamic_cast itself.
template <class T, class C>
auto* ComponentCast(C* c) {
    using Bare = std::remove_const_t<T>;
    using Out = std::conditional_t<std::is_const_v<C> || std::is_const_v<T>, const Bare, Bare>;
    using Byte = std::conditional_t<std::is_const_v<Out>, const char, char>;
    static_assert(std::is_base_of_v<Component, Bare>, "ComponentCast is for component types");
    if (!c) return static_cast<Out*>(nullptr);
    if constexpr (std::is_same_v<Bare, Component>) {
        return static_cast<Out*>(c);
    } else {
        TypeTests* tests = c->ClassTypeTests();
        if (!tests) return dynamic_cast<Out*>(c);
        const uint32_t id = detail::TypeTestId<Bare>();
        if (id >= tests->offsets.size()) tests->offsets.resize(id + 1, TypeTests::kUnknown);
        int32_t& slot = tests->offsets[id];
        if (slot == TypeTests::kUnknown) {
            Out* t = dynamic_cast<Out*>(c);
            slot = t ? static_cast<int32_t>(reinterpret_cast<Byte*>(t) - reinterpret_cast<Byte*>(c))
                     : TypeTests::kNot;
            return t;
        }
        if (slot == TypeTests::kNot) return static_cast<Out*>(nullptr);
        return reinterpret_cast<Out*>(reinterpret_cast<Byte*>(c) + slot);
    }
}

class Behaviour : public Component {
  public:
    ~Behaviour() override;

    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnControllerColliderHit(const ControllerHit& /*hit*/) {}
    /// After a level load, on objects that survived it only.
    virtual void OnLevelWasLoaded(int /*buildIndex*/) {}

    bool Started() const { return IsStarted(GetLife()); }

    // Timed sequences hosted on this behaviour.
    /// Runs `seq` at once up to its first wait. On an inactive object: one log line, nothing runs.
    SequenceHandle StartSequence(Sequence seq);
    /// Starts the registered sequence `name` (with an optional argument); an unknown name does nothing.
    SequenceHandle StartSequence(const std::string& name, const Arg& arg = {});
    void StopSequence(const SequenceHandle& handle);
    /// Stops the sequences that were started by this name.
    void StopSequence(const std::string& name);
    void StopAllSequences();

    // Delayed and repeating calls by name, on scaled time. They run while the object is inactive
    // or this behaviour disabled, and die with the behaviour.
    void Invoke(const std::string& method, float delay);
    void InvokeRepeating(const std::string& method, float delay, float period);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;

  protected:
    bool IsBehaviour() const final { return true; }

  private:
    template <class T>
    friend std::unique_ptr<T> MakeComponent();
    friend class Engine;
    friend class SequenceRunner;
    friend class DelayedCalls;
    SequenceRecord* sequences_ = nullptr;                // the first running sequence hosted here
    uint32_t invokes_ = UINT32_MAX;                      // the slot of its first delayed call
    uint8_t stepHooks_ = kStepUpdate | kStepLateUpdate;  // the frame steps its class overrides
    size_t slot_ = SIZE_MAX;                             // index in the engine's stepping list
};

namespace detail {
// `&T::Update` names Behaviour's own member unless some class from T up to Behaviour declares
// one. Anything unusual (an overload, a private override) counts as overriding: it is called.
template <class T>
constexpr bool InheritsUpdate = requires {
    requires std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
};
template <class T>
constexpr bool InheritsLateUpdate = requires {
    requires std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>;
};
}  // namespace detail

/// Makes a component of class T, noting which frame steps a behaviour class overrides.
template <class T>
std::unique_ptr<T> MakeComponent() {
    auto c = std::make_unique<T>();
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        c->stepHooks_ = static_cast<uint8_t>((detail::InheritsUpdate<T> ? 0 : kStepUpdate) |
                                             (detail::InheritsLateUpdate<T> ? 0 : kStepLateUpdate));
    }
    return c;
}

}  // namespace qv
