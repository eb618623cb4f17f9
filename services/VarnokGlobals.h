#pragma once
/// VarnokGlobals: the global settings record. A behaviour on the main menu's object whose static
/// fields hold the game's identity (title, version, store ids, advert server), the player's
/// profile values and the launch counters for the whole process, across level loads. When
/// created it links the record to the menu on its object and, once per process, counts the
/// launch and has the menu load the player profile.
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"

class Menu2D;

class VarnokGlobals : public qv::Behaviour {
  public:
    inline static bool isTestAd = false;  ///< test-advert switch
    inline static std::string GameTitle = "Quorvel";
    inline static std::string version = "1.0";
    inline static std::string fbID;  ///< application id of the Facebook share link
    inline static std::string APPLE_ID = "6443905172";
    /// The game's page in Apple's app store (the link that sharing posts).
    inline static std::string APPLE_URL = "https://apps.apple.com/us/app/id6443905172";
    inline static std::string BundleId = "com.varnok.quorvel";
    inline static std::string taptapId = "238541";  ///< the game's id in the TapTap store
    /// Scheme, host and port of the advert configuration server.
    inline static std::string AD_SERVER = "http://127.0.0.1:8765";
    /// The main menu of the opening scene while it exists (a weak reference: the scene goes away
    /// on a level load, and the reference then reads none).
    inline static qv::Ref<Menu2D> menu;
    inline static std::string playerName = "Player";
    inline static int ch = 0;  ///< read by the upload confirmation; nothing assigns it
    inline static int bestScore = 0;
    inline static int lastSendedScore = 0;
    inline static int nameChanged = 0;  ///< 1 once the player's name has been set
    inline static int rateCounter = 0;
    inline static int launchCounter = 0;
    inline static bool bRateChecked = false;  ///< the launch counters have been done this process

    /// The TapTap store's address prefix of app pages; the game's page is this + `taptapId`.
    inline static std::string TAPTAP_APP_PREFIX = "https://www.taptap.cn/app/";
    /// The maker's developer page in the TapTap store.
    inline static std::string TAPTAP_DEVELOPER_URL = "https://www.taptap.cn/developer/172846";

    /// The game's local data folder, created with its parents when missing; ends with "/". On
    /// every platform this game runs on it is the persistent data folder + "/quorvel.data/".
    /// Throws qv::Error when there is no persistent data folder, and the folder's creation
    /// error when it cannot be made.
    static std::string GetLocalDataPath();

    /// Links `menu`: clears it and sends its object "LinkSettingsRecord", which the main menu
    /// there answers. The first time in the process it also creates "SystemCounter" (1) and
    /// "RateCounter" (2) when absent, reads them into `launchCounter` and `rateCounter`, stores
    /// `launchCounter` + 1 and sends its object "LoadProfile". The menu's library, above this
    /// one, answers both; without a menu on the object each is one log line.
    void Awake() override;

    static void Describe(qv::ClassInfo<VarnokGlobals>& c);
};
