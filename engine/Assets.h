#pragma once
/// Asset kinds for level data. Each kind ("AnimationClip", "AudioClip", "Picture", ...) has one
/// loader that turns a field value (a resource path, or an inline description) into a shared,
/// immutable asset. Loaders cache by path themselves when they want to.
#include <functional>
#include <memory>
#include <string>

namespace qv {

class LoadContext;
class JsonValue;

class Assets {
  public:
    using Loader = std::function<std::shared_ptr<const void>(const JsonValue& value, LoadContext& ctx)>;
    /// Registers (or replaces) the loader of `kind`.
    static void RegisterKind(const std::string& kind, Loader loader);
    /// nullptr when no loader is registered for `kind`.
    static const Loader* FindKind(const std::string& kind);
};

}  // namespace qv
