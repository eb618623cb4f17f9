#pragma once
/// The advertising stand-in of the desktop (and of headless runs): adverts drawn with the
/// engine's canvas components on a canvas of their own ("AdvertStandIn", above every game
/// canvas, surviving level loads), so whichever renderer draws the canvas draws them too.
///
/// - A banner loads `loadSeconds` of real time after its request (or fails to, when
///   `bannerFails` is set) and shows a labelled strip at the bottom-left; clicking it raises
///   opening, then leaving the application.
/// - An interstitial loads the same way; shown, it is a full-screen panel with a close button.
///   While it is up the run is paused (time scale 0, the previous scale restored at close), as a
///   phone pauses the game under the advert's own screen, and the panel is the topmost target,
///   so neither the knight nor the HUD gets the pointer. A click beside the close button leaves
///   the application. With `panelCloseSeconds` above 0 the panel also closes by itself then.
/// - The rewarded video loads the same way; shown, it is the same panel, and raises opening,
///   started, and at close rewarded, then closed.
/// Events are raised from the stand-in's own behaviour, on the frame loop, never inside a call.
#include <memory>

#include "sdk/AdsSdk.h"

namespace qv {

struct DesktopAdsOptions {
    double loadSeconds = 0.5;      ///< real time from a load to its loaded (or failed) event
    bool bannerFails = false;      ///< every banner load fails ("no fill"), to see the retry
    double panelCloseSeconds = 0;  ///< 0: a full-screen advert stays until its close button is clicked
};

namespace standin {
struct Hub;
}

class DesktopAdsSdk final : public AdsSdk {
  public:
    explicit DesktopAdsSdk(const DesktopAdsOptions& options = {});
    ~DesktopAdsSdk() override;

    void Initialize(const std::string& appId) override;
    RewardBasedVideoAd& RewardBasedVideo() override;
    std::unique_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size,
                                             AdPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;

  private:
    std::shared_ptr<standin::Hub> hub_;
    std::unique_ptr<RewardBasedVideoAd> video_;
};

}  // namespace qv
