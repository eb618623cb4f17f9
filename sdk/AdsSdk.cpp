#include "sdk/AdsSdk.h"

#include <mutex>

namespace qv {
namespace {

class NoFillBanner final : public BannerView {
  public:
    void LoadAd(const AdRequest&) override {}
    void Destroy() override {}
};

class NoFillInterstitial final : public InterstitialAd {
  public:
    void LoadAd(const AdRequest&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override {}
};

class NoFillRewardedVideo final : public RewardBasedVideoAd {
  public:
    void LoadAd(const AdRequest&, const std::string&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
};

class NoFillAdsSdk final : public AdsSdk {
  public:
    void Initialize(const std::string&) override {}
    RewardBasedVideoAd& RewardBasedVideo() override { return video_; }
    std::unique_ptr<BannerView> CreateBanner(const std::string&, AdSize, AdPosition) override {
        return std::make_unique<NoFillBanner>();
    }
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string&) override {
        return std::make_unique<NoFillInterstitial>();
    }

  private:
    NoFillRewardedVideo video_;
};

std::shared_ptr<AdsSdk>& Installed() {
    static std::shared_ptr<AdsSdk> sdk;
    return sdk;
}

}  // namespace

std::shared_ptr<AdsSdk> CurrentAds() {
    std::shared_ptr<AdsSdk>& sdk = Installed();
    if (!sdk) sdk = std::make_shared<NoFillAdsSdk>();
    return sdk;
}

void SetAds(std::shared_ptr<AdsSdk> sdk) {
    Installed() = std::move(sdk);
}

}  // namespace qv
