#include "services/VarnokGlobals.h"

#include <filesystem>

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/Prefs.h"
#include "platform/DataFolder.h"
#include "services/PreferenceDefaults.h"

std::string VarnokGlobals::GetLocalDataPath() {
    // Android and iOS keep the game's files in the persistent data folder; the desktop does the
    // same, since a path above the application's folder would leave what the game owns.
    const std::filesystem::path persistent = qv::PersistentDataFolder();
    if (persistent.empty()) throw qv::Error("No persistent data folder (HOME is not set)");
    const std::string path = persistent.string() + "/quorvel.data/";
    if (!std::filesystem::is_directory(path)) std::filesystem::create_directories(path);
    return path;
}

void VarnokGlobals::Awake() {
    menu = nullptr;
    GetEngine().SendMessage(Owner(), "LinkSettingsRecord");
    // The opening scene, and this behaviour with it, is made again on every return to the menu.
    if (bRateChecked) return;
    bRateChecked = true;
    PreferenceDefaults::InitLine("SystemCounter", "1", 0);
    PreferenceDefaults::InitLine("RateCounter", "2", 0);
    qv::Prefs& prefs = qv::Prefs::Get();
    launchCounter = prefs.GetInt("SystemCounter");
    rateCounter = prefs.GetInt("RateCounter");
    launchCounter = launchCounter + 1;
    prefs.SetInt("SystemCounter", launchCounter);
    // After the counters, so a profile edited outside the game is reset at the next launch.
    GetEngine().SendMessage(Owner(), "LoadProfile");
}

void VarnokGlobals::Describe(qv::ClassInfo<VarnokGlobals>&) {}
