/*
 * Answers device and language questions, checking the platform before the plugin class is opened.
 * The cached getters share CachedCall, which opens the class through GetInstance when a plugin
 * answer is first needed. GetLanguage uses neither the plugin nor the caches.
 */
#include "services/PluginScript.h"

#include <string>

#include "localisation/LocaleLanguage.h"
#include "platform/SystemLanguage.h"
#include "sdk/AndroidBridge.h"

using ELanguage = GTXTStorageLoc::ELanguage;

PluginScript::AndroidClass::AndroidClass() {
    qv::Service<qv::AndroidBridge>::Get().OpenClass(kPluginClass);
}

std::unique_ptr<PluginScript::AndroidClass> PluginScript::AndroidClass::instance_;

PluginScript::AndroidClass& PluginScript::AndroidClass::GetInstance() {
    // A failed open throws out of the constructor and leaves no instance: the next call tries again.
    if (!instance_) instance_.reset(new AndroidClass());
    return *instance_;
}

void PluginScript::AndroidClass::Forget() {
    instance_.reset();
}

bool PluginScript::AndroidClass::IsAndroidPlatform() {
    return qv::Service<qv::AndroidBridge>::Get().IsAndroid();
}

std::string PluginScript::AndroidClass::CallStatic(const std::string& method) const {
    return qv::Service<qv::AndroidBridge>::Get().CallStatic(kPluginClass, method);
}

// An empty cache means "not read yet", so an empty plugin answer is asked for again on the next
// call. Off Android, the first _GetLanguage stores "null" and the second returns it from the
// cache.
std::string PluginScript::CachedCall(std::string& cache, const char* method, const char* fallback) {
    if (!cache.empty()) return cache;
    if (AndroidClass::IsAndroidPlatform()) {
        cache = AndroidClass::GetInstance().CallStatic(method);
    } else {
        cache = fallback;
    }
    return cache;
}

std::string PluginScript::GetUUID() {
    if (uuid.empty()) uuid = _GetAndroidId();
    return uuid;
}

std::string PluginScript::_GetAndroidId() {
    return CachedCall(_AndroidId, "GetAndroidId", "android");
}

std::string PluginScript::_GetLanguage() {
    return CachedCall(_Language, "GetLanguage", "null");
}

std::string PluginScript::_GetPackageName() {
    if (!AndroidClass::IsAndroidPlatform()) return "";
    return AndroidClass::GetInstance().CallStatic("GetPackageName");
}

// uuid holds its own copy of the id, so clearing _AndroidId alone would leave GetUUID giving the
// old one. After Forget, the next plugin call opens the class again.
void PluginScript::Reset() {
    uuid.clear();
    _AndroidId.clear();
    _Language.clear();
    AndroidClass::Forget();
}

ELanguage PluginScript::GetLanguage() {
    return LanguageFromLocale(qv::Service<qv::SystemLanguage>::Get().Locale());
}
