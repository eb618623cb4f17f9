/*
 * Hands out fake adverts owned by the caller and keeps, for the test, a shared record of each and
 * a raw pointer to the newest. The pointers are not cleared when an advert dies; the record's
 * destroyed flag tells the Live lookups whether theirs may still be used.
 */
#include "tests/support/FakeAdsSdk.h"

namespace qv {

std::unique_ptr<BannerView> FakeAdsSdk::CreateBanner(const std::string& unitId, AdSize, AdPosition) {
    auto record = std::make_shared<FakeAdRecord>();
    record->unitId = unitId;
    banners.push_back(record);
    auto banner = std::make_unique<FakeBannerView>(record);
    lastBanner_ = banner.get();
    return banner;
}

std::unique_ptr<InterstitialAd> FakeAdsSdk::CreateInterstitial(const std::string& unitId) {
    auto record = std::make_shared<FakeAdRecord>();
    record->unitId = unitId;
    interstitials.push_back(record);
    auto ad = std::make_unique<FakeInterstitialAd>(record);
    lastInterstitial_ = ad.get();
    return ad;
}

FakeBannerView* FakeAdsSdk::LiveBanner() const {
    return !banners.empty() && !banners.back()->destroyed ? lastBanner_ : nullptr;
}

FakeInterstitialAd* FakeAdsSdk::LiveInterstitial() const {
    return !interstitials.empty() && !interstitials.back()->destroyed ? lastInterstitial_ : nullptr;
}

}  // namespace qv
