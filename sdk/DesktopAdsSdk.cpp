#include "sdk/DesktopAdsSdk.h"

#include <algorithm>

#include "engine/Engine.h"
#include "sdk/AdStandInView.h"

namespace qv {
namespace {
using standin::Hub;
using standin::Panel;

/// Registered with the hub for its whole life, so the hub steps it and skips it once gone.
class Stepped : public standin::Ticking {
  public:
    explicit Stepped(std::shared_ptr<Hub> hub) : hub_(std::move(hub)) { hub_->live.push_back(this); }
    ~Stepped() override { std::erase(hub_->live, static_cast<standin::Ticking*>(this)); }
    Stepped(const Stepped&) = delete;
    Stepped& operator=(const Stepped&) = delete;

  protected:
    double Now() const { return Time().realtimeSinceStartup; }
    std::shared_ptr<Hub> hub_;
    // Expires with the advert: an event handler may destroy the advert that raised the event.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

enum class State { Idle, Loading, Loaded, Up, Gone };

class StandInBanner final : public BannerView, public Stepped {
  public:
    using Stepped::Stepped;
    ~StandInBanner() override { Destroy(); }
    void LoadAd(const AdRequest&) override {
        if (state_ == State::Gone) return;
        state_ = State::Loading;
        due_ = Now() + hub_->options.loadSeconds;
        hub_->Canvas();  // its behaviour steps the load
    }
    void Destroy() override {
        state_ = State::Gone;
        if (SceneObject* o = object_.Get(); o && !o->IsDestroyPending() && !o->IsBeingDestroyed()) {
            Engine::Get().Destroy(o);
            o->SetActive(false);
        }
        object_ = nullptr;
    }
    void Tick(double now) override {
        if (state_ == State::Loading && now >= due_) {
            if (hub_->options.bannerFails) {
                state_ = State::Idle;
                OnAdFailedToLoad.Emit("No fill (the advert stand-in is set to fail banners)");
                return;
            }
            state_ = State::Up;
            object_ = standin::MakeBanner(*hub_);
            OnAdLoaded.Emit();
            return;
        }
        if (state_ == State::Up && click_.Clicked(object_.Get())) {
            const std::weak_ptr<char> alive = alive_;
            OnAdOpening.Emit();
            if (!alive.expired()) OnAdLeavingApplication.Emit();
        }
    }

  private:
    State state_ = State::Idle;
    double due_ = 0;
    Ref<SceneObject> object_;
    standin::ClickWatch click_;
};

/// The life both full-screen stand-ins share: a load that completes after the stand-in's delay, a
/// panel shown on request and polled for its buttons. Each advert kind turns the steps into its
/// own events (a video also says it started, and rewards on close).
class FullScreen {
  public:
    enum class Step { None, Loaded, Opened, Closed, LeftApplication };

    void Load(Hub& hub, double now) {
        if (state_ == State::Gone || state_ == State::Up) return;
        state_ = State::Loading;
        due_ = now + hub.options.loadSeconds;
        hub.Canvas();  // its behaviour steps the load
    }
    bool IsLoaded() const { return state_ == State::Loaded; }
    void Show(Hub& hub, const char* title, double now) {
        if (state_ != State::Loaded) return;
        state_ = State::Up;
        panel_.Open(hub, title, now);
        openingDue_ = true;
    }
    void Destroy() {
        state_ = State::Gone;
        panel_.Close();
    }
    /// At most one step per frame, so a handler always sees the advert as the step left it.
    Step Tick(const Hub& hub, double now) {
        if (state_ == State::Loading && now >= due_) {
            state_ = State::Loaded;
            return Step::Loaded;
        }
        if (state_ != State::Up) return Step::None;
        if (openingDue_) {
            openingDue_ = false;
            return Step::Opened;
        }
        switch (panel_.Poll(now, hub.options.panelCloseSeconds)) {
            case Panel::Click::Close:
                state_ = State::Idle;  // used up: the game loads the next one
                panel_.Close();
                return Step::Closed;
            case Panel::Click::Body:
                return Step::LeftApplication;
            case Panel::Click::None:
                break;
        }
        return Step::None;
    }
    void CloseView() { panel_.Close(); }

  private:
    State state_ = State::Idle;
    double due_ = 0;
    bool openingDue_ = false;
    Panel panel_;
};

class StandInInterstitial final : public InterstitialAd, public Stepped {
  public:
    using Stepped::Stepped;
    ~StandInInterstitial() override { Destroy(); }
    void LoadAd(const AdRequest&) override { ad_.Load(*hub_, Now()); }
    bool IsLoaded() const override { return ad_.IsLoaded(); }
    void Show() override { ad_.Show(*hub_, "Advert (stand-in)", Now()); }
    void Destroy() override { ad_.Destroy(); }
    void Tick(double now) override {
        switch (ad_.Tick(*hub_, now)) {
            case FullScreen::Step::Loaded:
                OnAdLoaded.Emit();
                break;
            case FullScreen::Step::Opened:
                OnAdOpening.Emit();
                break;
            case FullScreen::Step::Closed:
                OnAdClosed.Emit();
                break;
            case FullScreen::Step::LeftApplication:
                OnAdLeavingApplication.Emit();
                break;
            case FullScreen::Step::None:
                break;
        }
    }

  private:
    FullScreen ad_;
};

class StandInRewardedVideo final : public RewardBasedVideoAd, public Stepped {
  public:
    using Stepped::Stepped;
    ~StandInRewardedVideo() override { ad_.CloseView(); }
    void LoadAd(const AdRequest&, const std::string&) override { ad_.Load(*hub_, Now()); }
    bool IsLoaded() const override { return ad_.IsLoaded(); }
    void Show() override { ad_.Show(*hub_, "Rewarded video (stand-in)", Now()); }
    void Tick(double now) override {
        // The video lives as long as the SDK, so its handlers cannot destroy it mid-event.
        switch (ad_.Tick(*hub_, now)) {
            case FullScreen::Step::Loaded:
                OnAdLoaded.Emit();
                break;
            case FullScreen::Step::Opened:
                OnAdOpening.Emit();
                OnAdStarted.Emit();
                break;
            case FullScreen::Step::Closed:
                OnAdRewarded.Emit(AdReward{"reward", 1});
                OnAdClosed.Emit();
                break;
            case FullScreen::Step::LeftApplication:
                OnAdLeavingApplication.Emit();
                break;
            case FullScreen::Step::None:
                break;
        }
    }

  private:
    FullScreen ad_;
};

}  // namespace

DesktopAdsSdk::DesktopAdsSdk(const DesktopAdsOptions& options) : hub_(std::make_shared<Hub>(options)) {
    video_ = std::make_unique<StandInRewardedVideo>(hub_);
}

DesktopAdsSdk::~DesktopAdsSdk() = default;

void DesktopAdsSdk::Initialize(const std::string&) {
    hub_->Canvas();
}

RewardBasedVideoAd& DesktopAdsSdk::RewardBasedVideo() {
    return *video_;
}

std::unique_ptr<BannerView> DesktopAdsSdk::CreateBanner(const std::string&, AdSize, AdPosition) {
    return std::make_unique<StandInBanner>(hub_);
}

std::unique_ptr<InterstitialAd> DesktopAdsSdk::CreateInterstitial(const std::string&) {
    return std::make_unique<StandInInterstitial>(hub_);
}

}  // namespace qv
