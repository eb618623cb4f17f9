// The adverts behaviour with the advertising fake: the interstitial after a death, the banner
// and its retry, the rewarded video, every handler's log line, and unsubscribing at the end.
#include <gtest/gtest.h>

#include "tests/services/ServicesFixture.h"

namespace qv::test {
namespace {

class Ads : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Has to follow the base SetUp, which switches the network on and would undo this.
        Http().SetNetworkEnabled(false);  // the failure path: the thresholds stay as they are
    }
    /// A started adverts behaviour whose configuration sequence has ended.
    AdsScript& Started() {
        // The engine owns the object, so the returned reference is good only until the object is
        // destroyed or the engine is reset or shut down.
        AdsScript* a = MakeAds();
        Steps(2);
        return *a;
    }
    // Comes from the simulated clock, so it moves only when a test steps the engine.
    double Now() const { return Time().realtimeSinceStartup; }
};

TEST_F(Ads, StartingInitialisesTheSdkAndLoadsAnInterstitialThenABanner) {
    Started();
    EXPECT_EQ(ads_->initialized, std::vector<std::string>{"quorvel-desktop"});
    ASSERT_EQ(ads_->interstitials.size(), 1u);
    EXPECT_EQ(ads_->interstitials[0]->unitId, "quorvel-interstitial");
    EXPECT_EQ(ads_->interstitials[0]->loads, 1);
    // One banner for certain, because the default threshold of 101 always passes the draw.
    ASSERT_EQ(ads_->banners.size(), 1u);
    EXPECT_EQ(ads_->banners[0]->unitId, "quorvel-banner");
    EXPECT_EQ(ads_->banners[0]->loads, 1);
}

// The second request replaces the first instead of adding to it. With the first at 0 s and the
// second at 0.5 s, the show is due at 1.5 s, and nothing may appear at 1.0 s.
TEST_F(Ads, TwoRequestsUnderASecondApartGiveOneShowOneSecondAfterTheSecond) {
    AdsScript& ads = Started();
    ads_->LiveInterstitial()->FireLoaded();
    ads.ShowInterstitial(1);
    RunFor(0.5);
    ads.ShowInterstitial(1);
    const double due = Now() + 1;
    // The small tolerance absorbs the rounding error of adding up many 0.02 s frames, which could
    // otherwise cost one step too many.
    while (Now() < due - 1e-9) {
        EXPECT_EQ(ads_->interstitials[0]->shows, 0);
        Steps(1);
    }
    EXPECT_EQ(ads_->interstitials[0]->shows, 1);
    EXPECT_FALSE(ads.bShowInterstitial);
    // Runs well past both due times, so a leftover of the first request would show up as a second
    // show.
    RunFor(3);
    EXPECT_EQ(ads_->interstitials[0]->shows, 1);
}

// The load is never reported as complete, so when the delay of 1 s is over there is nothing to
// show. The unfinished advert is then destroyed and a new one starts loading.
TEST_F(Ads, ADeathWhileTheInterstitialLoadsShowsNothingAndRestartsTheLoad) {
    AdsScript& ads = Started();
    ads.ShowInterstitial(1);
    // 1.1 s is 55 frames of 0.02 s, a little past the delay.
    RunFor(1.1);
    ASSERT_EQ(ads_->interstitials.size(), 2u);
    EXPECT_TRUE(ads_->interstitials[0]->destroyed);
    EXPECT_EQ(ads_->interstitials[0]->shows, 0);
    EXPECT_EQ(ads_->interstitials[1]->loads, 1);
}

TEST_F(Ads, APausedRunStillServesADueInterstitial) {
    AdsScript& ads = Started();
    ads_->LiveInterstitial()->FireLoaded();
    // Scaled time stands still from here, so the delay must be counted in real time for the advert
    // to appear.
    E().SetTimeScale(0);
    ads.ShowInterstitial(1);
    RunFor(1.1);
    EXPECT_EQ(ads_->interstitials[0]->shows, 1);
}

TEST_F(Ads, ThresholdsDecideTheDraws) {
    // -1 never shows; 101 always does.
    AdsScript::s_showAdBar = -1;
    // Set before Started, because the first banner is drawn while starting. They survive it, as
    // the request fails and the store holds no thresholds to replace them.
    AdsScript::s_showInterstitial = -1;
    AdsScript& ads = Started();
    EXPECT_TRUE(ads_->banners.empty());
    for (int i = 0; i < 20; ++i) {
        ads_->LiveInterstitial()->FireLoaded();
        // Without an argument there is no delay: the draw is made within the call, which is why no
        // steps are needed.
        ads.ShowInterstitial();
    }
    EXPECT_EQ(ads_->interstitials.back()->shows, 0);
    AdsScript::s_showInterstitial = 101;
    // The advert loaded in the last round of the loop is still waiting, since no show has used it
    // up.
    ads.ShowInterstitial();
    EXPECT_EQ(ads_->interstitials.back()->shows, 1);
}

TEST_F(Ads, TheSameSeedDrawsTheSameBanners) {
    // Returns 40 draws as text. Seed and threshold are set after NewRun, which would put the
    // threshold back to 101, and before Started, which already makes one draw.
    auto banners = [this](uint64_t seed) {
        NewRun();
        Random::Seed(seed);
        AdsScript::s_showAdBar = 50;
        AdsScript& ads = Started();
        std::string drawn;
        for (int i = 0; i < 40; ++i) {
            const size_t before = ads_->banners.size();
            ads.RequestBanner();
            // A request that passes the draw creates a new banner view, so a longer list means
            // '1'.
            drawn += ads_->banners.size() > before ? '1' : '0';
        }
        return drawn;
    };
    const std::string first = banners(42);
    EXPECT_EQ(banners(42), first);
    // Both outcomes must occur; otherwise a constant answer would pass the comparison of equal
    // seeds.
    EXPECT_NE(first.find('1'), std::string::npos);
    EXPECT_NE(first.find('0'), std::string::npos);
}

TEST_F(Ads, AFailedBannerIsAskedForAgainAfter120Seconds) {
    // Longer frames keep the test short: 120 s take 240 steps instead of 6000.
    SetFrame(0.5);
    AdsScript& ads = Started();
    ads_->LiveBanner()->OnAdFailedToLoad.Emit("no fill");
    EXPECT_TRUE(ads.isBarLoadError);
    const double failedAt = Now();
    while (Now() < failedAt + 120 - 1e-9) {
        EXPECT_EQ(ads_->banners.size(), 1u);
        Steps(1);
    }
    ASSERT_EQ(ads_->banners.size(), 2u);
    EXPECT_TRUE(ads_->banners[0]->destroyed);
    ads_->LiveBanner()->OnAdLoaded.Emit();
    EXPECT_FALSE(ads.isBarLoadError);
    // Waits for more than two further retry periods, to show that a loaded banner ends the
    // retries.
    RunFor(300);
    EXPECT_EQ(ads_->banners.size(), 2u);
}

// Twelve events are raised and ten lines expected: the reward and the rewarded video's leaving
// event add none. The comparison also fixes the order and the exact wording.
TEST_F(Ads, EveryHandlerWritesItsLine) {
    AdsScript& ads = Started();
    ads_->video.loaded = true;
    FakeBannerView* banner = ads_->LiveBanner();
    FakeInterstitialAd* interstitial = ads_->LiveInterstitial();
    RewardBasedVideoAd& video = ads_->video;
    // Starts after Started, so lines written while starting are not counted.
    LogCapture log;
    banner->OnAdOpening.Emit();
    banner->OnAdClosed.Emit();
    interstitial->FireLoaded();
    interstitial->OnAdFailedToLoad.Emit("timeout");
    interstitial->OnAdOpening.Emit();
    video.OnAdLoaded.Emit();
    video.OnAdFailedToLoad.Emit("no video");
    video.OnAdOpening.Emit();
    video.OnAdStarted.Emit();
    video.OnAdRewarded.Emit(AdReward{"coins", 1});
    video.OnAdClosed.Emit();
    video.OnAdLeavingApplication.Emit();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "HandleAdOpened event received",
                               "HandleAdClosed event received",
                               "HandleAdLoaded event received",
                               "HandleFailedToReceiveAd event received with message: timeout",
                               "HandleAdOpened event received",
                               "HandleRewardBasedVideoLoaded event received",
                               "HandleRewardBasedVideoFailedToLoad event received with message: no video",
                               "HandleRewardBasedVideoOpened event received",
                               "HandleRewardBasedVideoStarted event received",
                               "HandleRewardBasedVideoClosed event received",
                           }));
    (void)ads;
}

TEST_F(Ads, LeavingTheGameDestroysTheAdvertAndClosingLoadsTheNext) {
    AdsScript& ads = Started();
    ads_->LiveBanner()->OnAdLeavingApplication.Emit();
    // The behaviour must drop its pointer along with the advert, or a later call would use a
    // destroyed view.
    EXPECT_EQ(ads.bannerView, nullptr);
    EXPECT_TRUE(ads_->banners[0]->destroyed);

    // Closing an interstitial loads its successor at once, so the live one below is the second.
    ads_->LiveInterstitial()->OnAdClosed.Emit();
    ASSERT_EQ(ads_->interstitials.size(), 2u);
    EXPECT_EQ(ads_->interstitials[1]->loads, 1);
    ads_->LiveInterstitial()->OnAdLeavingApplication.Emit();
    EXPECT_EQ(ads.interstitial, nullptr);
}

// Starting does not load a video. The first call finds none and only starts the load; it must not
// show one later by itself, so the single show counted at the end belongs to the second call.
TEST_F(Ads, TheRewardedVideoLoadsOnDemandAndShowsWhenLoaded) {
    AdsScript& ads = Started();
    EXPECT_TRUE(ads_->video.loadedUnits.empty());
    ads.ShowRewardVideo();
    EXPECT_EQ(ads_->video.loadedUnits, std::vector<std::string>{"quorvel-rewarded-video"});
    EXPECT_FALSE(ads.IsRewardVideoReady());
    ads_->video.loaded = true;
    EXPECT_TRUE(ads.IsRewardVideoReady());
    ads.ShowRewardVideo();
    EXPECT_EQ(ads_->video.shows, 1);
}

TEST_F(Ads, NoEventReachesADestroyedBehaviour) {
    AdsScript& ads = Started();
    // One subscription while the behaviour lives and none after it. The fixture keeps the SDK
    // alive longer than the behaviour, so a handler left behind would be called on a destroyed
    // object.
    EXPECT_EQ(ads_->video.OnAdLoaded.Count(), 1u);
    E().Destroy(&ads.Owner());
    // The removal is checked after one more frame, not straight after Destroy.
    Steps(1);
    EXPECT_EQ(AdsScript::Instance.Get(), nullptr);
    EXPECT_EQ(ads_->video.OnAdLoaded.Count(), 0u);
    EXPECT_TRUE(ads_->banners[0]->destroyed);
    EXPECT_TRUE(ads_->interstitials[0]->destroyed);
    LogCapture log;
    ads_->video.OnAdLoaded.Emit();
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace qv::test
