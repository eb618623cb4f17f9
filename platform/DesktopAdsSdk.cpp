/*
 * Plays the part of an advert SDK on the desktop, with a banner, an interstitial and a rewarded
 * video that load after a set delay and raise the usual advert events. The adverts share one Hub,
 * which holds the options and the list of live adverts and steps them through Tick. LoadAd and
 * Show only change state and open panels; the events are raised from Tick, so a caller gets them
 * on a later step and not inside its own call. An interstitial or video must reach Loaded before
 * Show does anything, while a banner goes up by itself.
 */
#include "platform/DesktopAdsSdk.h"

#include <algorithm>

#include "engine/Engine.h"
#include "platform/AdStandInView.h"

namespace qv {
namespace {
using standin::Hub;
using standin::Panel;

/// Registered with the hub for its whole life, so the hub steps it and skips it once gone.
class Stepped : public standin::Ticking {
  public:
    // The hub holds a plain pointer to this object, while the shared pointer here keeps the hub
    // alive until the destructor has taken that pointer out of the list.
    explicit Stepped(std::shared_ptr<Hub> hub) : hub_(std::move(hub)) { hub_->live.push_back(this); }
    ~Stepped() override { std::erase(hub_->live, static_cast<standin::Ticking*>(this)); }
    // A copy would not be in the hub's list, so it would never be stepped.
    Stepped(const Stepped&) = delete;
    Stepped& operator=(const Stepped&) = delete;

  protected:
    // Real time, not scaled time, so a changed time scale does not stretch the delays.
    double Now() const { return Time().realtimeSinceStartup; }
    std::shared_ptr<Hub> hub_;
    // Expires with the advert: an event handler may destroy the advert that raised the event.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

// The usual path is Idle, Loading, Loaded, Up and back to Idle. The banner skips Loaded, and Gone
// is final: LoadAd, Show and Tick do nothing after it.
enum class State { Idle, Loading, Loaded, Up, Gone };

class StandInBanner final : public BannerView, public Stepped {
  public:
    using Stepped::Stepped;
    ~StandInBanner() override { Destroy(); }
    void LoadAd(const AdRequest&) override {
        if (state_ == State::Gone) return;
        state_ = State::Loading;
        // Asking again while loading restarts the delay: with loadSeconds at 2, requests at 10 and
        // 11 finish on the first tick at or after 13.
        due_ = Now() + hub_->options.loadSeconds;
        hub_->Canvas();  // its behaviour steps the load
    }
    void Destroy() override {
        state_ = State::Gone;
        // The object may already be gone or on its way out, for instance when its scene is torn
        // down, so it is destroyed only if nobody else has begun to.
        if (SceneObject* o = object_.Get(); o && !o->IsDestroyPending() && !o->IsBeingDestroyed()) {
            Engine::Get().Destroy(o);
            // The object can outlive the Destroy call as pending, so switching it off hides it at
            // once.
            o->SetActive(false);
        }
        object_ = nullptr;
    }
    void Tick(double now) override {
        if (state_ == State::Loading && now >= due_) {
            if (hub_->options.bannerFails) {
                // The state changes before the event, so a handler may call LoadAd and its Loading
                // state stays. Nothing touches a member after the event, because the handler may
                // have deleted the banner.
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
            // This local weak pointer stays valid even if the first handler deletes the banner,
            // and so tells whether the second event can still be reached.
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

class StandInInterstitial final : public InterstitialAd, public Stepped {
  public:
    using Stepped::Stepped;
    ~StandInInterstitial() override { Destroy(); }
    void LoadAd(const AdRequest&) override {
        // A request while the panel is up is ignored, so Tick keeps polling that panel. A request
        // while Loaded starts over, and IsLoaded is false until the new delay has passed.
        if (state_ == State::Gone || state_ == State::Up) return;
        state_ = State::Loading;
        due_ = Now() + hub_->options.loadSeconds;
        hub_->Canvas();  // its behaviour steps the load
    }
    bool IsLoaded() const override { return state_ == State::Loaded; }
    void Show() override {
        if (state_ != State::Loaded) return;
        state_ = State::Up;
        panel_.Open(*hub_, "Advert (stand-in)", Now());
        // The panel opens now, but the opening event waits for the next Tick, which raises only
        // that; clicks are polled from the tick after.
        openingDue_ = true;
    }
    void Destroy() override {
        state_ = State::Gone;
        panel_.Close();
    }
    void Tick(double now) override {
        if (state_ == State::Loading && now >= due_) {
            state_ = State::Loaded;
            OnAdLoaded.Emit();
            return;
        }
        if (state_ != State::Up) return;
        if (openingDue_) {
            openingDue_ = false;
            OnAdOpening.Emit();
            return;
        }
        switch (panel_.Poll(now, hub_->options.panelCloseSeconds)) {
            case Panel::Click::Close:
                // Idle is set and the panel closed before the event, so a handler may load the
                // next advert or delete this one.
                state_ = State::Idle;  // used up: the game loads the next one
                panel_.Close();
                OnAdClosed.Emit();
                return;
            case Panel::Click::Body:
                // A click on the body leaves the advert up; only the close click ends it.
                OnAdLeavingApplication.Emit();
                return;
            case Panel::Click::None:
                return;
        }
    }

  private:
    State state_ = State::Idle;
    double due_ = 0;
    bool openingDue_ = false;
    Panel panel_;
};

class StandInRewardedVideo final : public RewardBasedVideoAd, public Stepped {
  public:
    using Stepped::Stepped;
    ~StandInRewardedVideo() override { panel_.Close(); }
    void LoadAd(const AdRequest&, const std::string&) override {
        if (state_ == State::Up) return;
        state_ = State::Loading;
        due_ = Now() + hub_->options.loadSeconds;
        hub_->Canvas();  // its behaviour steps the load
    }
    bool IsLoaded() const override { return state_ == State::Loaded; }
    void Show() override {
        if (state_ != State::Loaded) return;
        state_ = State::Up;
        panel_.Open(*hub_, "Rewarded video (stand-in)", Now());
        openingDue_ = true;
    }
    void Tick(double now) override {
        // The video lives as long as the SDK, so its handlers cannot destroy it mid-event.
        if (state_ == State::Loading && now >= due_) {
            state_ = State::Loaded;
            OnAdLoaded.Emit();
            return;
        }
        if (state_ != State::Up) return;
        if (openingDue_) {
            openingDue_ = false;
            OnAdOpening.Emit();
            OnAdStarted.Emit();
            return;
        }
        switch (panel_.Poll(now, hub_->options.panelCloseSeconds)) {
            case Panel::Click::Close:
                state_ = State::Idle;
                panel_.Close();
                // The reward comes before the closed event, so the game has it by the time it
                // handles the close. The state is already Idle, so either handler may call LoadAd.
                OnAdRewarded.Emit(AdReward{"reward", 1});
                OnAdClosed.Emit();
                return;
            case Panel::Click::Body:
                OnAdLeavingApplication.Emit();
                return;
            case Panel::Click::None:
                return;
        }
    }

  private:
    State state_ = State::Idle;
    double due_ = 0;
    bool openingDue_ = false;
    Panel panel_;
};

}  // namespace

// The one video is made here and reused for every load, because RewardBasedVideo hands out a
// reference to it that must stay valid as long as the SDK.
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

// The unit id, size and position are ignored. The caller owns the banner, whose share of the hub
// lets it outlive the SDK object.
std::unique_ptr<BannerView> DesktopAdsSdk::CreateBanner(const std::string&, AdSize, AdPosition) {
    return std::make_unique<StandInBanner>(hub_);
}

std::unique_ptr<InterstitialAd> DesktopAdsSdk::CreateInterstitial(const std::string&) {
    return std::make_unique<StandInInterstitial>(hub_);
}

}  // namespace qv
