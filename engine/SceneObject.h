#pragma once
/// Scene objects: name, tag, active flag, transform, ordered children and owned components.
/// Created only through Engine::CreateObject (or a template / the level loader); the engine owns
/// roots, objects own their children and components. Hold a Ref<SceneObject> beyond a frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ClassOf.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace qv {

class Component;
class Engine;
struct ClassDesc;
template <class T>
std::unique_ptr<T> MakeComponent();  // Component.h

enum class Space { Self, World };

class SceneObject final : public EngineObject {
  public:
    ~SceneObject() override;
    // From a pool, like components: a level's objects lie together, and a level change frees
    // and makes thousands without the general allocator sorting its bins for each.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    Engine& GetEngine() const { return engine_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    /// The object's own flag; it counts only when every ancestor is active too.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Applies to the whole subtree: components are enabled/disabled, behaviours of objects that
    /// become inactive lose their sequences, colliders leave the physics world at once.
    void SetActive(bool active);

    // Transform. Local values are relative to the parent; world values derive through it.
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        ++transformEpoch_;
    }
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat r) {
        localRotation_ = r;
        ++transformEpoch_;
    }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        ++transformEpoch_;
    }
    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);
    Vec3 LossyScale() const;
    /// Position(), Rotation() and LossyScale() from one walk up the parents, with the very same
    /// arithmetic (so the same bits), for readers that need all three every move (physics).
    struct WorldPoseValues {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    WorldPoseValues WorldPose() const;
    /// Moves by `delta`; in Space::Self the delta follows the object's rotation.
    void Translate(Vec3 delta, Space space = Space::Self);
    /// Turns by `degrees` about `axis`, in the object's own axes (Self) or the world's.
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    /// Grows with every change of any object's local transform or parent, process-wide. Lets a
    /// cache of world poses (physics) skip re-reading them when nothing has moved.
    static uint64_t TransformEpoch() { return transformEpoch_; }
    /// Grows whenever an object or a component is created, reparented or destroyed,
    /// process-wide. Lets a cache of what lies in a subtree (a controller's colliders) skip the
    /// walk while the tree keeps its shape.
    static uint64_t StructureEpoch() { return structureEpoch_; }

    // Hierarchy.
    SceneObject* Parent() const { return parent_; }
    /// Re-parents (nullptr: becomes a root). With `keepWorld` the world pose is kept.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    SceneObject* Root();
    size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(size_t i) const { return children_.at(i).get(); }
    /// A direct child by name, active or not; "a/b" walks down. nullptr when absent.
    SceneObject* FindChild(std::string_view path) const;
    bool IsChildOf(const SceneObject& ancestor) const;

    // Components.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = ComponentCast<T>(c.get()); t && !IsComponentDestroyed(*c)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = ComponentCast<T>(c.get()); t && !IsComponentDestroyed(*c)) out.push_back(t);
        }
        return out;
    }
    /// The first component T, or else an error "no T on 'NAME'" that ends the current hook (the
    /// engine logs it with class, hook and object): a missing part is a fault of the level data,
    /// and a null used later would hide where it came from.
    template <class T>
    T& Require() const {
        if (T* t = GetComponent<T>()) return *t;
        ThrowMissing(classDescOf<T>);
    }
    /// The parent, or else an error "'NAME' has no parent".
    SceneObject& RequireParent() const;
    /// Searches this object, then its descendants depth-first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& ch : children_) {
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    /// Adds a component of class T (registered or not). Its created hook runs at once when the
    /// object is active, else when it first becomes active.
    template <class T>
    T* AddComponent() {
        std::unique_ptr<T> owned = MakeComponent<T>();
        T* raw = owned.get();
        Attach(std::move(owned), classDescOf<T>);
        return raw;
    }
    /// Adds a component of a registered class by its description (level data path).
    Component* AddComponent(const ClassDesc& desc, bool runCreatedHook = true);
    /// Room for `count` more components, for a loader that knows how many come.
    void ReserveComponents(std::size_t count) { components_.reserve(components_.size() + count); }

    /// Engine use: how many steps PrefetchTeardown takes: three of its own, then its components'.
    static constexpr int kTeardownStages = 10;
    /// Engine use: asks the caches for what destroying this object will read, one level of
    /// pointers a stage (the object, its lists and token, its components, their own records).
    void PrefetchTeardown(int stage) const;

    /// Marked by Engine::Destroy; destroyed at the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }
    bool IsBeingDestroyed() const { return destroying_; }
    /// Engine use: asks the caches for the line IsBeingDestroyed reads, for a sweep of many.
    void PrefetchFlags() const { __builtin_prefetch(&destroying_); }
    /// Set on the root by Engine::KeepAcrossLoads.
    bool SurvivesLoads() const { return survivesLoads_; }

  private:
    friend class Engine;
    friend class Component;
    SceneObject(Engine& engine, std::string name);
    void Attach(std::unique_ptr<Component> c, const ClassDesc* desc, bool runCreatedHook = true);
    static bool IsComponentDestroyed(const Component& c);
    [[noreturn]] void ThrowMissing(const ClassDesc* desc) const;
    void UpdateActiveInHierarchy(bool parentActive, std::vector<Component*>& changed);

    static inline uint64_t transformEpoch_ = 0;
    static inline uint64_t structureEpoch_ = 0;
    Engine& engine_;
    std::string name_;
    std::string tag_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool destroying_ = false;
    bool survivesLoads_ = false;
    bool sweepChildren_ = false;  // a destroy batch sweeps the children list at its end
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace qv
