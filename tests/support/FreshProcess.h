#pragma once
/// Puts the process-wide state the game keeps for its process's life back as a new process has
/// it, for the libraries up to the one named (the order of Classes.h). The test programs run
/// their cases one process each under CTest and all in one process when run whole; a case that
/// needs what a fresh process has starts with this. Header-only, like Classes.h, so a test links
/// only the libraries up to the one it names. The engine itself is reset by Engine::Reset.
#include "engine/AssetFile.h"
#include "platform/QuitRequest.h"
#include "platform/SystemLanguage.h"
#include "tests/support/Classes.h"

#include "localisation/GTXTManager.h"
#include "menu/ProfileDigest.h"
#include "services/AdsScript.h"
#include "services/PluginScript.h"
#include "services/VarnokGlobals.h"

namespace qv::test {

template <Classes Last>
void ResetProcessStateUpTo() {
    ClearAssetFileCache();
    QuitRequest::Clear();
    Service<SystemLanguage>::Reset();
    if constexpr (Classes::Localisation <= Last) GTXTManager::Reset();
    if constexpr (Classes::Services <= Last) {
        PluginScript::Reset();
        // The launch counters are done once per process; the adverts' configuration asked once.
        VarnokGlobals::bRateChecked = false;
        VarnokGlobals::launchCounter = 0;
        VarnokGlobals::rateCounter = 0;
        AdsScript::requireConfig = false;
        AdsScript::s_showAdBar = 101;
        AdsScript::s_showInterstitial = 101;
        AdsScript::s_noAdCount = 3;
    }
    if constexpr (Classes::Menu <= Last) ProfileDigest::Reset();
}

}  // namespace qv::test
