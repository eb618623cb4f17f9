// The advertising stand-in: drawn with canvas components, timed on real time, its events on the
// frame loop in order, the full-screen panel pausing the run and taking the pointer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"
#include "sdk/DesktopAdsSdk.h"
#include "tests/support/CallLog.h"

namespace qv::test {
namespace {

// Drives the desktop advertising SDK through a fresh engine on a simulated clock of 0.02 s a step,
// so its delays are met by counting steps. Make builds and initialises the SDK, Record turns an
// advert's signals into words in events_, and RunFor and Click step the engine so that those
// signals can arrive. The tests load an advert, step past the load delay and then check events_,
// the scene objects or the engine's time scale.
class DesktopAds : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        Engine::Get().SetClock(std::make_unique<SimulatedClock>(0.02));
    }
    void TearDown() override { Engine::Get().Shutdown(); }
    void Make(const DesktopAdsOptions& o = {}) {
        sdk_ = std::make_unique<DesktopAdsSdk>(o);
        sdk_->Initialize("app");
    }
    Engine& E() { return Engine::Get(); }
    void RunFor(double seconds) {
        // Rounds to the nearest step, because a quotient such as 0.6 / 0.02 may land just under 30
        // and a bare cast would lose a step. So 0.6 s is 30 steps and 0.4 s is 20.
        for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) E().Step();
    }
    // Press and release are fed to separate steps, so the UI sees the button go down in one frame
    // and up in the next. A click therefore costs two steps, 0.04 s.
    void Click(Vec2 at) {
        E().PendingInput().PointerDown(at);
        E().Step();
        E().PendingInput().PointerUp(at);
        E().Step();
    }
    // Serves banners and interstitials alike, since both have these five signals. The rewarded
    // video test connects its own handlers because it also listens for started and rewarded.
    template <class Ad>
    void Record(Ad& ad) {
        keep_.push_back(ad.OnAdLoaded.Connect([this] { events_.Add("loaded"); }));
        keep_.push_back(
            ad.OnAdFailedToLoad.Connect([this](const std::string& m) { events_.Add("failed: " + m); }));
        keep_.push_back(ad.OnAdOpening.Connect([this] { events_.Add("opening"); }));
        keep_.push_back(ad.OnAdClosed.Connect([this] { events_.Add("closed"); }));
        keep_.push_back(ad.OnAdLeavingApplication.Connect([this] { events_.Add("leaving"); }));
    }
    std::unique_ptr<DesktopAdsSdk> sdk_;
    test::CallLog events_;
    // Declared last and so destroyed first, ahead of events_, which the handlers write to, and of
    // sdk_.
    std::vector<Connection> keep_;
    // A point that hits the panel's close button on a 1280 x 720 screen: (1220, 660). The y axis
    // runs upwards, so this is near the top right corner.
    static constexpr Vec2 kClose{1280 - 24 - 36, 720 - 24 - 36};
};

TEST_F(DesktopAds, ABannerLoadsHalfASecondLaterAtTheBottomLeft) {
    Make();
    auto banner = sdk_->CreateBanner("unit", AdSize::Banner, AdPosition::BottomLeft);
    Record(*banner);
    banner->LoadAd({});
    // The half second is bracketed: after 20 steps (0.4 s) nothing may have come, after 30 (0.6 s)
    // it must have.
    RunFor(0.4);
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(E().Find("AdvertStandIn/Banner"), nullptr);
    RunFor(0.2);
    EXPECT_EQ(events_, std::vector<std::string>{"loaded"});
    SceneObject* shown = E().Find("AdvertStandIn/Banner");
    ASSERT_NE(shown, nullptr);
    const auto rect = UiLayout({1280, 720}).RectOf(*shown);
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->min.x, 0);
    EXPECT_EQ(rect->min.y, 0);
    EXPECT_GT(rect->Size().x, rect->Size().y);
    EXPECT_NE(shown->GetComponentInChildren<Text>(), nullptr);
    banner->Destroy();
    EXPECT_EQ(E().Find("AdvertStandIn/Banner"), nullptr);  // at once, not at the frame's end
}

TEST_F(DesktopAds, TheFailSettingMakesEveryBannerFailWithAMessage) {
    DesktopAdsOptions o;
    o.bannerFails = true;
    Make(o);
    auto banner = sdk_->CreateBanner("unit", AdSize::Banner, AdPosition::BottomLeft);
    Record(*banner);
    banner->LoadAd({});
    RunFor(1);
    // The second of running is twice the load delay, so a repeated failure or a late "loaded"
    // would show up in the count.
    ASSERT_EQ(events_.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The next check asks for some text after the prefix.
    EXPECT_EQ(events_[0].rfind("failed: ", 0), 0u);
    EXPECT_GT(events_[0].size(), std::string("failed: ").size());
}

TEST_F(DesktopAds, AnInterstitialPausesTheRunAndTakesThePointerUntilClosed) {
    // A game button covering the screen, below the advert.
    SceneObject* game = E().CreateObject("GameCanvas");
    game->AddComponent<Canvas>();
    SceneObject* under = E().CreateObject("Under", game);
    auto* r = under->AddComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the button over its whole parent.
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    under->AddComponent<Image>();
    under->AddComponent<Button>();

    Make();
    auto ad = sdk_->CreateInterstitial("unit");
    Record(*ad);
    ad->LoadAd({});
    RunFor(0.6);
    ASSERT_TRUE(ad->IsLoaded());
    // A scale other than the usual 1 shows that closing brings back the scale from before Show and
    // does not simply set 1.
    E().SetTimeScale(0.5);
    ad->Show();
    EXPECT_EQ(events_, std::vector<std::string>{"loaded"});  // never inside the call
    // The pause takes effect inside Show, one step before the opening event is raised.
    EXPECT_EQ(E().Time().timeScale, 0);
    E().Step();
    EXPECT_EQ(events_, (std::vector<std::string>{"loaded", "opening"}));
    const double scaledBefore = E().Time().time;
    // The pointer stays down for the two seconds, so the check on Pressed sees who took the press
    // while it is still held.
    E().PendingInput().PointerDown({640, 100});
    RunFor(2);
    EXPECT_EQ(E().Time().time, scaledBefore);  // nothing of the run moves under it
    auto* ui = E().FindSubsystem<UiEventSystem>();
    ASSERT_NE(ui, nullptr);
    EXPECT_NE(ui->Pressed(), under);
    // Released where it was pressed, away from the close button, so it counts as a click on the
    // advert and leaves the panel open.
    E().PendingInput().PointerUp({640, 100});
    E().Step();
    EXPECT_EQ(events_.back(), "leaving");  // a click on the advert itself

    Click(kClose);
    EXPECT_EQ(events_.back(), "closed");
    EXPECT_EQ(E().Time().timeScale, 0.5);
    EXPECT_EQ(E().Find("AdvertStandIn/Interstitial"), nullptr);
    // Showing uses up the load; another LoadAd is needed before the next Show.
    EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(DesktopAds, AHandlerMayDestroyTheAdvertThatRaisedTheEvent) {
    Make();
    std::unique_ptr<InterstitialAd> ad = sdk_->CreateInterstitial("unit");
    // Captures the local pointer by reference, so the advert is deleted while its own OnAdClosed
    // is still being raised.
    keep_.push_back(ad->OnAdClosed.Connect([&ad] { ad.reset(); }));
    ad->LoadAd({});
    RunFor(0.6);
    ad->Show();
    E().Step();
    Click(kClose);
    EXPECT_EQ(ad, nullptr);
    // Further steps after the deletion would bring out anything in the frame loop that still used
    // the advert. The time scale must be back at 1 even though its owner is gone.
    RunFor(0.2);
    EXPECT_EQ(E().Time().timeScale, 1);
}

TEST_F(DesktopAds, APanelClosesByItselfWhenToldTo) {
    DesktopAdsOptions o;
    o.panelCloseSeconds = 5;
    Make(o);
    auto ad = sdk_->CreateInterstitial("unit");
    Record(*ad);
    ad->LoadAd({});
    RunFor(0.6);
    ad->Show();
    // 4.9 s and then 0.2 s bracket the five seconds. The countdown runs on while the panel holds
    // the time scale at 0.
    RunFor(4.9);
    EXPECT_NE(events_.back(), "closed");
    RunFor(0.2);
    EXPECT_EQ(events_.back(), "closed");
}

TEST_F(DesktopAds, TheRewardedVideoRaisesItsEventsInOrder) {
    Make();
    RewardBasedVideoAd& v = sdk_->RewardBasedVideo();
    keep_.push_back(v.OnAdLoaded.Connect([this] { events_.Add("loaded"); }));
    keep_.push_back(v.OnAdOpening.Connect([this] { events_.Add("opening"); }));
    keep_.push_back(v.OnAdStarted.Connect([this] { events_.Add("started"); }));
    keep_.push_back(v.OnAdRewarded.Connect([this](const AdReward&) { events_.Add("rewarded"); }));
    keep_.push_back(v.OnAdClosed.Connect([this] { events_.Add("closed"); }));
    v.LoadAd({}, "unit");
    RunFor(0.6);
    ASSERT_TRUE(v.IsLoaded());
    v.Show();
    E().Step();
    // The close click comes one step after Show, yet the reward is still raised, and before
    // closed.
    Click(kClose);
    EXPECT_EQ(events_, (std::vector<std::string>{"loaded", "opening", "started", "rewarded", "closed"}));
    EXPECT_FALSE(v.IsLoaded());
}

}  // namespace
}  // namespace qv::test
