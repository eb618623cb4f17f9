#pragma once
/// Components and behaviours. A Component is anything attached to a scene object (colliders,
/// players, canvas parts); a Behaviour is a component the engine steps every frame and that
/// gets the game's hooks. Hooks have empty defaults; an exception thrown from one is caught by
/// the engine, logged with class, hook and object, and the frame goes on.
#include <string>
#include <string_view>

#include "engine/Arg.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"

namespace qv {

class SceneObject;
class Engine;
class Collider;
struct ClassDesc;

/// One contact of a character controller's move.
struct ControllerHit {
    Vec3 normal;                    ///< unit, z = 0, pointing from the touched surface to the capsule
    Vec3 point;                     ///< world point of contact
    Collider* collider = nullptr;   ///< the touched collider (valid during the hook only)
    SceneObject* object = nullptr;  ///< the touched collider's scene object
    Vec3 moveDirection;             ///< direction of the move that made the contact
    float moveLength = 0;
};

class Component : public EngineObject {
  public:
    Component() = default;
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    Engine& GetEngine() const;
    /// The registered class description, or nullptr for unregistered engine-internal types.
    const ClassDesc* Class() const { return class_; }
    /// Registered class name, or "Component" when not registered.
    std::string_view ClassName() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return onEnabled_; }
    bool IsDestroyed() const { return destroyed_; }

    // Lifecycle hooks shared by every component.
    virtual void Awake() {}      ///< created: once, when the object is first active
    virtual void OnEnable() {}   ///< becomes active and enabled
    virtual void OnDisable() {}  ///< stops being active and enabled
    virtual void OnDestroy() {}  ///< destroyed (only if Awake ran)

  private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_ = nullptr;
    const ClassDesc* class_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool onEnabled_ = false;
    bool destroyed_ = false;
    bool destroyPending_ = false;

  protected:
    virtual bool IsBehaviour() const { return false; }
};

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

    bool Started() const { return started_; }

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
    friend class Engine;
    bool started_ = false;
    bool startPending_ = false;
    size_t slot_ = SIZE_MAX;  // index in the engine's stepping list
};

}  // namespace qv
