#pragma once
/// The advertising SDK for tests: records every call and lets the test raise each event (on the
/// frame loop, as the real contract says: the test is the frame loop between steps). Nothing
/// happens by itself: an advert loads only when the test says so.
#include <memory>
#include <string>
#include <vector>

#include "sdk/AdsSdk.h"

namespace qv {

/// What happened to one banner or interstitial; outlives the advert.
struct FakeAdRecord {
    std::string unitId;
    int loads = 0;
    int shows = 0;
    bool loaded = false;  ///< what IsLoaded answers; the test sets it (or FireLoaded does)
    bool destroyed = false;
};

class FakeBannerView final : public BannerView {
  public:
    explicit FakeBannerView(std::shared_ptr<FakeAdRecord> r) : record(std::move(r)) {}
    ~FakeBannerView() override { record->destroyed = true; }
    void LoadAd(const AdRequest&) override { ++record->loads; }
    void Destroy() override { record->destroyed = true; }
    std::shared_ptr<FakeAdRecord> record;
};

class FakeInterstitialAd final : public InterstitialAd {
  public:
    explicit FakeInterstitialAd(std::shared_ptr<FakeAdRecord> r) : record(std::move(r)) {}
    ~FakeInterstitialAd() override { record->destroyed = true; }
    void LoadAd(const AdRequest&) override {
        ++record->loads;
        record->loaded = false;
    }
    bool IsLoaded() const override { return record->loaded && !record->destroyed; }
    void Show() override {
        if (!IsLoaded()) return;
        ++record->shows;
        record->loaded = false;
    }
    void Destroy() override { record->destroyed = true; }
    /// Marks it loaded and raises the loaded event.
    void FireLoaded() {
        record->loaded = true;
        OnAdLoaded.Emit();
    }
    std::shared_ptr<FakeAdRecord> record;
};

class FakeRewardedVideo final : public RewardBasedVideoAd {
  public:
    void LoadAd(const AdRequest&, const std::string& unitId) override { loadedUnits.push_back(unitId); }
    bool IsLoaded() const override { return loaded; }
    void Show() override {
        if (loaded) ++shows;
        loaded = false;
    }
    std::vector<std::string> loadedUnits;
    bool loaded = false;
    int shows = 0;
};

class FakeAdsSdk final : public AdsSdk {
  public:
    void Initialize(const std::string& appId) override { initialized.push_back(appId); }
    RewardBasedVideoAd& RewardBasedVideo() override { return video; }
    std::unique_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize, AdPosition) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;

    /// The newest banner or interstitial while it exists (not destroyed), else nullptr.
    FakeBannerView* LiveBanner() const;
    FakeInterstitialAd* LiveInterstitial() const;

    std::vector<std::string> initialized;
    std::vector<std::shared_ptr<FakeAdRecord>> banners;
    std::vector<std::shared_ptr<FakeAdRecord>> interstitials;
    FakeRewardedVideo video;

  private:
    // Which live object belongs to the newest record (the objects belong to the game).
    FakeBannerView* lastBanner_ = nullptr;
    FakeInterstitialAd* lastInterstitial_ = nullptr;
};

}  // namespace qv
