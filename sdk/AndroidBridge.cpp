/*
 * Makes the desktop bridge the default and has both plugin calls throw qv::Error naming what was
 * asked for, so a caller checks IsAndroid first or catches the error.
 */
#include "sdk/AndroidBridge.h"

#include "engine/Error.h"

namespace qv {

std::unique_ptr<AndroidBridge> AndroidBridge::Fallback() {
    return std::make_unique<DesktopAndroidBridge>();
}

void DesktopAndroidBridge::OpenClass(const std::string& className) {
    throw Error("Android plugin class " + className + " cannot be opened: this is not Android");
}

std::string DesktopAndroidBridge::CallStatic(const std::string& className, const std::string& method) {
    throw Error("Android plugin method " + className + "." + method +
                " cannot be called: this is not Android");
}

}  // namespace qv
