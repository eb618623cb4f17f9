#pragma once
/// Weak references to engine objects. An object owns a lifetime token; a Ref keeps only a weak
/// view of it, so it resolves to none once its target is destroyed (never dangles).
#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/Error.h"

namespace qv {

/// Base of everything a Ref can point at (scene objects and components). Not copyable.
class EngineObject {
  public:
    EngineObject();
    virtual ~EngineObject();
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    /// Process-unique, increasing with creation order.
    uint64_t InstanceId() const { return id_; }
    const std::shared_ptr<const char>& Token() const { return token_; }
    /// Engine use only: every Ref to this object resolves to none from now on, although the
    /// memory lives on until the end of the frame (so a hook may destroy its own object).
    void ExpireReferences() { token_.reset(); }
    bool ReferencesExpired() const { return token_ == nullptr; }

  private:
    std::shared_ptr<const char> token_;
    uint64_t id_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) token_ = static_cast<const EngineObject*>(p)->Token();
        if (token_.expired()) ptr_ = nullptr;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.Get()) {
        if (ptr_) token_ = static_cast<const EngineObject*>(ptr_)->Token();
    }

    /// The target, or nullptr once it has been destroyed (or when never set).
    T* Get() const { return token_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return Get() != nullptr; }
    /// Using a reference to a destroyed object is an error that ends the current call.
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    /// True when the reference was set to something, whether or not it still exists.
    bool WasSet() const { return ptr_ != nullptr; }
    /// The pointer it was set to, without asking whether the target still exists: for engine
    /// code that knows the memory still lives (a destroyed object's lives to the end of its frame).
    T* Unchecked() const { return ptr_; }

  private:
    T& Deref() const {
        T* p = Get();
        if (!p) throw Error(ptr_ ? "Reference to a destroyed object" : "Reference not set to an object");
        return *p;
    }
    T* ptr_ = nullptr;
    std::weak_ptr<const char> token_;
};

}  // namespace qv
