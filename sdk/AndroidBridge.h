#pragma once
/// The bridge to the game's own Android plugin class: whether the game runs on Android, and the
/// call of one of the plugin's static methods (no arguments, a text back) by name. This platform
/// is never Android: its bridge says so and refuses every call. The process's bridge is
/// `Service<AndroidBridge>`, the desktop one until another is installed; tests install a fake.
#include <memory>
#include <string>

#include "engine/Service.h"

namespace qv {

class AndroidBridge {
  public:
    virtual ~AndroidBridge() = default;

    /// True when the game runs on Android.
    virtual bool IsAndroid() const = 0;
    /// Opens the plugin class `className` for later calls. Throws qv::Error when it is missing.
    virtual void OpenClass(const std::string& className) = 0;
    /// Calls the static method `method` of the open class `className`. Throws qv::Error when the
    /// class or the method is missing or the call fails.
    virtual std::string CallStatic(const std::string& className, const std::string& method) = 0;

    /// What `Service<AndroidBridge>` gives while none is installed: the desktop bridge.
    static std::unique_ptr<AndroidBridge> Fallback();
};

/// The desktop bridge: not Android, and every call is an error (nothing may ask it).
class DesktopAndroidBridge : public AndroidBridge {
  public:
    bool IsAndroid() const override { return false; }
    void OpenClass(const std::string& className) override;
    std::string CallStatic(const std::string& className, const std::string& method) override;
};

}  // namespace qv
