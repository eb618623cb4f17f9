#pragma once
/// The adverts behaviour: a banner at the bottom-left, an interstitial shortly after each death,
/// and a rewarded video on demand, through the advertising SDK (sdk/AdsSdk.h). How often
/// banner and interstitial show are thresholds fetched once per process from the advert
/// configuration server, cached in the preferences store and used from there when the server
/// cannot be reached. It registers itself in `Instance` when started, survives level loads, and
/// a later copy (the opening scene loaded again) removes itself.
///
/// A draw shows when an integer drawn from 0 to 99 (qv::Random, seeded by the run) is less
/// than or equal to the threshold: 101 always shows, a negative value never does. Every time
/// here is real time since start, so a paused run still serves a due interstitial.
#include <memory>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"
#include "engine/Signal.h"
#include "sdk/AdsSdk.h"

class AdsScript : public qv::Behaviour {
  public:
    std::unique_ptr<qv::BannerView> bannerView;          ///< the current banner, or none
    std::unique_ptr<qv::InterstitialAd> interstitial;    ///< the current interstitial, or none
    qv::RewardBasedVideoAd* rewardBasedVideo = nullptr;  ///< the SDK's own, taken when started

    inline static bool requireConfig = false;  ///< the configuration request was started this process
    bool isPaidVersion = false;                ///< the paid edition (level data)
    inline static int s_showAdBar = 101;       ///< banner threshold
    inline static int s_showInterstitial = 101;
    inline static int s_noAdCount = 3;  ///< stored and restored; no decision reads it
    inline static int s_PlayCount = 0;  ///< no operation uses it
    inline static qv::Ref<AdsScript> Instance;

    bool isBarLoadError = false;  ///< the last banner load failed
    float lastLoadBarTime = 0;    ///< real time of the last banner load result or retry
    std::string appId = "quorvel-desktop";
    std::string adBarUnitId = "quorvel-banner";
    std::string adInterstitialUnitId = "quorvel-interstitial";
    std::string adRewardVideoUnitId = "quorvel-rewarded-video";
    bool bShowInterstitial = false;  ///< an interstitial is requested
    float fShowInterstitial = 0;     ///< real time at which the requested interstitial is due

    /// The banner retry's wait after a failed load, in seconds of real time.
    static constexpr float kBannerRetrySeconds = 120;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void RequestInterstitial();
    /// Shows the loaded interstitial when the draw allows, else reloads it.
    void ShowInterstitial();
    /// Asks for an interstitial `time` seconds of real time from now.
    void ShowInterstitial(float time);
    void DestoryInterstitial();
    void RequestRewardedVideo();
    void ShowRewardVideo();
    bool IsRewardVideoReady() const;
    /// The configuration request and its reply, once per process; then the first banner.
    qv::Sequence RequireConfig();

    /// The configuration request's address: `AD_SERVER` + "/ad/show.php?game=" + title +
    /// "&ver=" + version, the two values escaped.
    static std::string ConfigAddress();

    // Banner events.
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();
    // Interstitial events.
    void HandleOnInterstitialAdLoaded();
    void HandleOnInterstitialAdFailedToLoad(const std::string& message);
    void HandleOnInterstitialAdOpened();
    void HandleOnInterstitialAdClosed();
    void HandleOnInterstitialAdLeavingApplication();
    // Rewarded-video events.
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded(const qv::AdReward& reward);
    void HandleRewardBasedVideoLeftApplication();

    static void Describe(qv::ClassInfo<AdsScript>& c);

  private:
    /// Applies the server's reply; true when the cached values are to be used instead.
    static bool ApplyReply(const std::string& error, const std::string& body);
    static void UseCachedThresholds();
    static bool Draw(int threshold);

    std::shared_ptr<qv::AdsSdk> sdk_;  ///< the SDK the adverts came from, kept while they live
    std::vector<qv::Connection> videoConnections_;
    std::vector<qv::Connection> bannerConnections_;
    std::vector<qv::Connection> interstitialConnections_;
};
