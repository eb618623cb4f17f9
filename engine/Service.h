#pragma once
/// Service<T>: the process's one T (its URL opener, advertising SDK, analytics, Android bridge,
/// system language, front end ...), installed by whoever knows which one the run needs (the
/// program, a test) and found by whoever uses it, without either including the other.
///
///   Service<UrlOpener>::Emplace<XdgUrlOpener>();     // the program, at start
///   Service<UrlOpener>::Get().Open(address);         // the game
///   Service<UrlOpener>::Scope fake(std::make_unique<RecordingUrlOpener>());   // a test
///
/// A service is held shared: a user that must keep the one it began with (a session that ends
/// with the service it started on) takes `Share()` and is unaffected by a later `Install`.
/// An interface that has a sensible stand-in declares `static std::unique_ptr<T> Fallback();`:
/// `Get` makes it when nothing is installed, and keeps it until the next `Install` or `Reset`.
/// Without one, `Get` throws qv::Error naming the type. Frame loop (main thread) only.
#include <memory>
#include <typeinfo>
#include <utility>

namespace qv {

namespace detail {
/// Throws qv::Error "no SERVICE is installed" with T's readable name.
[[noreturn]] void ThrowNoService(const std::type_info& type);
}  // namespace detail

template <class T>
class Service {
  public:
    Service() = delete;

    /// The installed service, or the fallback made now; throws qv::Error when T has none.
    static T& Get() {
        if (T* found = Find()) return *found;
        detail::ThrowNoService(typeid(T));
    }
    /// The installed service (the fallback made if T has one); nullptr when there is none.
    static T* Find() {
        std::shared_ptr<T>& slot = Slot();
        if constexpr (requires { T::Fallback(); }) {
            if (!slot) slot = T::Fallback();
        }
        return slot.get();
    }
    /// `Get` as shared ownership, for a user that must outlive a replacement.
    static std::shared_ptr<T> Share() {
        Get();
        return Slot();
    }
    /// Makes `service` the process's T; none is `Reset`.
    static void Install(std::shared_ptr<T> service) { Slot() = std::move(service); }
    /// Installs a new U made from `args`.
    template <class U = T, class... Args>
    static U& Emplace(Args&&... args) {
        auto made = std::make_shared<U>(std::forward<Args>(args)...);
        U& ref = *made;
        Slot() = std::move(made);
        return ref;
    }
    /// Removes the installed service (`Get` is back to the fallback, or to the error).
    static void Reset() { Slot().reset(); }

    /// `service` (not owned) as an installable handle: the caller keeps it alive while installed.
    static std::shared_ptr<T> Borrowed(T& service) {
        return std::shared_ptr<T>(std::shared_ptr<T>(), &service);
    }

    /// Installs a service for the scope's life, then puts back whatever was installed before.
    class Scope {
      public:
        explicit Scope(std::shared_ptr<T> service) : previous_(std::move(Slot())) {
            Slot() = std::move(service);
        }
        ~Scope() { Slot() = std::move(previous_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        std::shared_ptr<T> previous_;
    };

  private:
    static std::shared_ptr<T>& Slot() {
        static std::shared_ptr<T> installed;
        return installed;
    }
};

}  // namespace qv
