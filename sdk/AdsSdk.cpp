/*
 * Supplies an advertising SDK that does nothing, so callers can use adverts without asking whether
 * an SDK is installed. Every request gets a real object, but its calls are empty.
 */
#include "sdk/AdsSdk.h"

namespace qv {
namespace {

class NoFillBanner final : public BannerView {
  public:
    void LoadAd(const AdRequest&) override {}
    void Destroy() override {}
};

class NoFillInterstitial final : public InterstitialAd {
  public:
    // Raises no failure event either, so code that waits for an answer to its request gets none.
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
    // The same member each time; the reference is valid only as long as this SDK object.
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

}  // namespace

// Each call makes a separate instance, owned by the caller.
std::unique_ptr<AdsSdk> AdsSdk::Fallback() {
    return std::make_unique<NoFillAdsSdk>();
}

}  // namespace qv
