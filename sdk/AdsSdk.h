#pragma once
/// The advertising SDK as the game sees it: a banner, an interstitial and the single rewarded
/// video, each with its events. This platform has no advertising SDK: `DesktopAdsSdk` stands in
/// for it (it draws labelled adverts on the canvas), `FakeAdsSdk` lets tests fire the events.
///
/// Contract for every implementation:
/// - events are raised on the frame loop only (an SDK that calls back on its own threads queues
///   them for the frame loop), never from inside a call the game makes into the SDK;
/// - a failure event carries a message text; `IsLoaded` is accurate; destroying an advert
///   (`Destroy` or deleting the object) releases it at once and it raises no event afterwards;
/// - a handler may destroy the advert that raised the event.
#include <memory>
#include <string>

#include "engine/Service.h"
#include "engine/Signal.h"

namespace qv {

/// An advert request: empty on purpose (no targeting, keywords or test devices).
struct AdRequest {};

/// The SDK's standard banner size (320 x 50 units).
enum class AdSize { Banner };
enum class AdPosition { BottomLeft };

struct AdReward {
    std::string type;
    double amount = 0;
};

/// The five events banners and interstitials share.
struct AdEvents {
    Signal<> OnAdLoaded;
    Signal<const std::string&> OnAdFailedToLoad;  ///< the SDK's message
    Signal<> OnAdOpening;
    Signal<> OnAdClosed;
    Signal<> OnAdLeavingApplication;
};

/// A banner: shown by the SDK as soon as it has loaded.
class BannerView : public AdEvents {
  public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    /// Removes the banner from the screen and releases it; it raises no event afterwards.
    virtual void Destroy() = 0;
};

class InterstitialAd : public AdEvents {
  public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    /// Shows it full-screen when loaded (nothing otherwise); it is used up by the show.
    virtual void Show() = 0;
    virtual void Destroy() = 0;
};

/// The SDK's single rewarded-video object; it lives as long as the SDK.
class RewardBasedVideoAd {
  public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void LoadAd(const AdRequest& request, const std::string& unitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    Signal<> OnAdLoaded;
    Signal<const std::string&> OnAdFailedToLoad;
    Signal<> OnAdOpening;
    Signal<> OnAdStarted;
    Signal<const AdReward&> OnAdRewarded;
    Signal<> OnAdClosed;
    Signal<> OnAdLeavingApplication;
};

/// The process's SDK is `Service<AdsSdk>`; adverts are made from the one installed when they are
/// asked for.
class AdsSdk {
  public:
    virtual ~AdsSdk() = default;
    virtual void Initialize(const std::string& appId) = 0;
    virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
    virtual std::unique_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;

    /// What `Service<AdsSdk>` gives while none is installed: an SDK that never fills an advert
    /// (nothing loads, no event is raised).
    static std::unique_ptr<AdsSdk> Fallback();
};

}  // namespace qv
