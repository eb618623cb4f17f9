#pragma once
/// PluginScript: the bridge to the game's own Android plugin class "com.varnok.common.Tool" and
/// the game's language choice. The device id and the plugin's language text are read once per
/// process and kept; off Android the bridge gives fixed answers and never calls the plugin.
#include <memory>
#include <string>

#include "localisation/GTXTStorageLoc.h"

class PluginScript {
  public:
    /// The plugin class of the Android side of the game.
    static constexpr const char* kPluginClass = "com.varnok.common.Tool";

    inline static std::string uuid;        ///< the game's device id, cached by GetUUID
    inline static std::string _AndroidId;  ///< cached by _GetAndroidId
    inline static std::string _Language;   ///< cached by _GetLanguage

    /// The game's device id: the first call's `_GetAndroidId()`, kept for later calls. Off
    /// Android it is "android" on every device, so it must never be used as a unique id.
    static std::string GetUUID();
    /// On Android the plugin's "GetAndroidId", else "android"; read once and kept. A failed
    /// plugin call throws and leaves the cache empty, so the next call asks again.
    static std::string _GetAndroidId();
    /// On Android the plugin's "GetLanguage", else the text "null"; read once and kept.
    static std::string _GetLanguage();
    /// On Android the plugin's "GetPackageName" (asked on every call), else the empty text.
    static std::string _GetPackageName();

    /// The game's language from the system language (see LanguageFromLocale).
    static GTXTStorageLoc::ELanguage GetLanguage();

    /// Forgets the cached answers and the open plugin class, as a new process starts: for code
    /// that runs several games in one process, such as a test program's cases.
    static void Reset();

  private:
    /// The open plugin class, one per process: opened by the constructor on first request and
    /// kept for the life of the process. Main thread only.
    class AndroidClass {
      public:
        static AndroidClass& GetInstance();
        static void Forget();
        /// True when the game runs on Android.
        static bool IsAndroidPlatform();
        /// The plugin's static method `method`, without arguments.
        std::string CallStatic(const std::string& method) const;

      private:
        AndroidClass();
        static std::unique_ptr<AndroidClass> instance_;
    };

    /// The cached plugin call: `cache` when it holds a text, else the plugin's `method` on
    /// Android or `fallback` elsewhere, stored in `cache`.
    static std::string CachedCall(std::string& cache, const char* method, const char* fallback);
};
