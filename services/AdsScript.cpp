/*
 * Runs the game's banner, interstitial and rewarded video through the shared advertising service.
 * Start claims the single registration, connects the video's events, starts the configuration
 * request and loads an interstitial; RequireConfig asks for a banner once the thresholds are
 * settled. Those thresholds decide by random draw whether a banner is created and whether a loaded
 * interstitial is shown, while the video has no draw. Update serves two timers, the banner retry
 * and the delayed interstitial. Banner and interstitial are replaced on each request, with their
 * event connections cleared before the old advert is destroyed.
 */
#include "services/AdsScript.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "platform/HttpClient.h"
#include "sdk/Random.h"
#include "services/AdConfigReply.h"
#include "services/PreferenceDefaults.h"
#include "services/VarnokGlobals.h"

namespace {
const char* const kPaidKey = "isPaidVersion";
const char* const kBarKey = "showAdBar";
const char* const kInterstitialKey = "showInterstitial";
const char* const kNoAdKey = "noAdCount";

// Real time, so both timers keep counting while a full-screen advert holds the time scale at 0.
float Now() {
    return static_cast<float>(qv::Time().realtimeSinceStartup);
}
}  // namespace

void AdsScript::Awake() {
    if (isPaidVersion) PreferenceDefaults::InitLine(kPaidKey, "1", 0);
}

void AdsScript::Start() {
    if (Instance && Instance != this) {
        // A duplicate leaves before it registers, connects or requests anything.
        GetEngine().Destroy(&Owner());
        return;
    }
    Instance = this;
    GetEngine().KeepAcrossLoads(&Owner());
    sdk_ = qv::Service<qv::AdsSdk>::Share();
    sdk_->Initialize(appId);
    // The video belongs to the service, so sdk_ has to be held for as long as this pointer is
    // used.
    rewardBasedVideo = &sdk_->RewardBasedVideo();
    qv::RewardBasedVideoAd& v = *rewardBasedVideo;
    // The handlers capture this behaviour, so the connections are kept in a member that OnDestroy
    // clears.
    videoConnections_.push_back(v.OnAdLoaded.Connect([this] { HandleRewardBasedVideoLoaded(); }));
    videoConnections_.push_back(
        v.OnAdFailedToLoad.Connect([this](const std::string& m) { HandleRewardBasedVideoFailedToLoad(m); }));
    videoConnections_.push_back(v.OnAdOpening.Connect([this] { HandleRewardBasedVideoOpened(); }));
    videoConnections_.push_back(v.OnAdStarted.Connect([this] { HandleRewardBasedVideoStarted(); }));
    videoConnections_.push_back(
        v.OnAdRewarded.Connect([this](const qv::AdReward& r) { HandleRewardBasedVideoRewarded(r); }));
    videoConnections_.push_back(v.OnAdClosed.Connect([this] { HandleRewardBasedVideoClosed(); }));
    videoConnections_.push_back(
        v.OnAdLeavingApplication.Connect([this] { HandleRewardBasedVideoLeftApplication(); }));
    // The banner is requested at the end of this sequence, so a Start that finds the flag already
    // set requests none.
    if (!requireConfig) {
        requireConfig = true;
        if (qv::Prefs::Get().GetInt(kPaidKey, 0) != 0) {
            // Starting values only: a reply with thresholds, or values cached in the preferences,
            // replace them.
            s_showAdBar = 5;
            s_showInterstitial = 5;
        }
        StartSequence(RequireConfig());
    }
    // This need not wait for the configuration, because the interstitial's draw is made when it is
    // shown, not when it is loaded.
    RequestInterstitial();
}

void AdsScript::Update() {
    if (isBarLoadError && Now() - lastLoadBarTime >= kBannerRetrySeconds) {
        // The time is reset before the request because the draw may create no banner. The error
        // flag then stays true, and the next try comes a full interval later instead of on the
        // next frame.
        lastLoadBarTime = Now();
        RequestBanner();
    }
    if (bShowInterstitial && Now() >= fShowInterstitial) {
        // Cleared first, so one delayed request leads to one attempt, whether or not an advert is
        // shown.
        bShowInterstitial = false;
        ShowInterstitial();
    }
}

void AdsScript::OnDestroy() {
    // Nothing the SDK raises from now on reaches this behaviour; its adverts go with it.
    videoConnections_.clear();
    DestroyBanner();
    DestoryInterstitial();
    // A duplicate removing itself must not clear the surviving registration.
    if (Instance == this) Instance = nullptr;
}

// ---- Configuration --------------------------------------------------------------------------

std::string AdsScript::ConfigAddress() {
    // Title and version are escaped because a character such as & in either would end its
    // parameter early.
    return VarnokGlobals::AD_SERVER + "/ad/show.php?game=" + qv::EscapeQueryValue(VarnokGlobals::GameTitle) +
           "&ver=" + qv::EscapeQueryValue(VarnokGlobals::version);
}

qv::Sequence AdsScript::RequireConfig() {
    // Destroying the sequence (the behaviour goes, the program ends) cancels the request.
    qv::HttpRequest request = qv::Http().Get(ConfigAddress());
    co_await qv::Await(request.Done());
    const qv::HttpReply& reply = request.Reply();
    // True means that no usable answer came. The banner request follows on both paths, so its draw
    // uses the final threshold.
    if (ApplyReply(reply.error, reply.body)) UseCachedThresholds();
    RequestBanner();
}

// Returns true when the caller should fall back on the cached thresholds, after a network error or
// an invalid reply. A valid code other than 0 returns false and leaves both the stored values and
// those in use as they are.
bool AdsScript::ApplyReply(const std::string& error, const std::string& body) {
    if (!error.empty()) return true;  // the network's failure has no log line of its own
    const AdConfigReply reply = AdConfigReply::Read(body);
    switch (reply.kind) {
        case AdConfigReply::Kind::OtherCode:
            return false;
        case AdConfigReply::Kind::Invalid:
            qv::Log("Advert configuration reply not usable (" + reply.failure + "): \"" +
                    AdConfigReply::Quote(body) + "\"");
            return true;
        case AdConfigReply::Kind::Thresholds:
            break;
    }
    // The three belong together: stored in one transaction, so a kill keeps all or none.
    qv::Prefs::Get().SetAll({qv::Prefs::IntEntry(kBarKey, reply.showAdBar),
                             qv::Prefs::IntEntry(kInterstitialKey, reply.showInterstitial),
                             qv::Prefs::IntEntry(kNoAdKey, reply.noAdCount)});
    s_showAdBar = reply.showAdBar;
    s_showInterstitial = reply.showInterstitial;
    s_noAdCount = reply.noAdCount;
    qv::Log("showAdBar = " + std::to_string(s_showAdBar) + ", showInterstitial = " +
            std::to_string(s_showInterstitial) + ", noAdCount = " + std::to_string(s_noAdCount));
    return false;
}

// Each current value is passed as the default, so a missing key changes nothing: a paid game with
// no cache keeps its 5.
void AdsScript::UseCachedThresholds() {
    const qv::Prefs& prefs = qv::Prefs::Get();
    s_showAdBar = prefs.GetInt(kBarKey, s_showAdBar);
    s_showInterstitial = prefs.GetInt(kInterstitialKey, s_showInterstitial);
    s_noAdCount = prefs.GetInt(kNoAdKey, s_noAdCount);
}

// Both ends of the range can be drawn, so a threshold of 5 passes on 0 to 5, six draws in a
// hundred. Zero still passes on a draw of 0, 99 or more passes every time, and a negative
// threshold never passes.
bool AdsScript::Draw(int threshold) {
    return qv::Random::Range(0, 99) <= threshold;
}

// ---- Banner ---------------------------------------------------------------------------------

void AdsScript::RequestBanner() {
    // The old banner goes before the draw, so a lost draw leaves the screen without one.
    DestroyBanner();
    if (!Draw(s_showAdBar)) return;
    // Covers a request made before Start has fetched the service.
    if (!sdk_) sdk_ = qv::Service<qv::AdsSdk>::Share();
    bannerView = sdk_->CreateBanner(adBarUnitId, qv::AdSize::Banner, qv::AdPosition::BottomLeft);
    qv::BannerView& b = *bannerView;
    bannerConnections_.push_back(b.OnAdLoaded.Connect([this] { HandleOnAdLoaded(); }));
    bannerConnections_.push_back(
        b.OnAdFailedToLoad.Connect([this](const std::string& m) { HandleOnAdFailedToLoad(m); }));
    bannerConnections_.push_back(b.OnAdOpening.Connect([this] { HandleOnAdOpened(); }));
    bannerConnections_.push_back(b.OnAdClosed.Connect([this] { HandleOnAdClosed(); }));
    bannerConnections_.push_back(
        b.OnAdLeavingApplication.Connect([this] { HandleOnAdLeavingApplication(); }));
    // Loading comes last, once the handlers are connected, so that no event of the load is missed.
    b.LoadAd(qv::AdRequest{});
}

void AdsScript::ShowBanner() {
    RequestBanner();
}

void AdsScript::HideBanner() {
    DestroyBanner();
}

void AdsScript::DestroyBanner() {
    // The connections go first, so nothing raised during Destroy comes back into the handlers
    // here.
    bannerConnections_.clear();
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
}

// ---- Interstitial ---------------------------------------------------------------------------

void AdsScript::RequestInterstitial() {
    DestoryInterstitial();
    if (!sdk_) sdk_ = qv::Service<qv::AdsSdk>::Share();
    interstitial = sdk_->CreateInterstitial(adInterstitialUnitId);
    qv::InterstitialAd& a = *interstitial;
    interstitialConnections_.push_back(a.OnAdLoaded.Connect([this] { HandleOnInterstitialAdLoaded(); }));
    interstitialConnections_.push_back(
        a.OnAdFailedToLoad.Connect([this](const std::string& m) { HandleOnInterstitialAdFailedToLoad(m); }));
    interstitialConnections_.push_back(a.OnAdOpening.Connect([this] { HandleOnInterstitialAdOpened(); }));
    interstitialConnections_.push_back(a.OnAdClosed.Connect([this] { HandleOnInterstitialAdClosed(); }));
    interstitialConnections_.push_back(
        a.OnAdLeavingApplication.Connect([this] { HandleOnInterstitialAdLeavingApplication(); }));
    a.LoadAd(qv::AdRequest{});
}

// Shows only an advert that is already loaded. Otherwise it drops the present one, even if still
// loading, and starts a new load; nothing is shown when that load completes, so the caller has to
// ask again.
void AdsScript::ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded()) {
        // A draw above the threshold keeps the loaded advert for the next request.
        if (Draw(s_showInterstitial)) interstitial->Show();
        return;
    }
    RequestInterstitial();
}

// Holds a single pending show, and a second call replaces the time of the first. Called at 20
// seconds with 3, it is served on the first Update at 23 or later.
void AdsScript::ShowInterstitial(float time) {
    bShowInterstitial = true;
    fShowInterstitial = Now() + time;
}

void AdsScript::DestoryInterstitial() {
    interstitialConnections_.clear();
    if (interstitial) interstitial->Destroy();
    interstitial.reset();
}

// ---- Rewarded video -------------------------------------------------------------------------

void AdsScript::RequestRewardedVideo() {
    // Before Start has set the pointer the request is dropped without a message.
    if (rewardBasedVideo) rewardBasedVideo->LoadAd(qv::AdRequest{}, adRewardVideoUnitId);
}

// Start loads no video, so unless RequestRewardedVideo was called earlier, the first call here
// only begins the load.
void AdsScript::ShowRewardVideo() {
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
        rewardBasedVideo->Show();
    } else {
        RequestRewardedVideo();
    }
}

bool AdsScript::IsRewardVideoReady() const {
    return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

// ---- SDK events -----------------------------------------------------------------------------

void AdsScript::HandleOnAdLoaded() {
    isBarLoadError = false;
    lastLoadBarTime = Now();
}

void AdsScript::HandleOnAdFailedToLoad(const std::string&) {
    // Arms the retry in Update, which waits kBannerRetrySeconds from this moment.
    isBarLoadError = true;
    lastLoadBarTime = Now();
}

void AdsScript::HandleOnAdOpened() {
    qv::Log("HandleAdOpened event received");
}

void AdsScript::HandleOnAdClosed() {
    qv::Log("HandleAdClosed event received");
}

void AdsScript::HandleOnAdLeavingApplication() {
    // This destroys the banner inside its own event, so the service must not touch the banner
    // after raising it. The successful load cleared the error flag, so Update does not bring a
    // banner back.
    DestroyBanner();
}

void AdsScript::HandleOnInterstitialAdLoaded() {
    qv::Log("HandleAdLoaded event received");
}

void AdsScript::HandleOnInterstitialAdFailedToLoad(const std::string& message) {
    // There is no timed retry as for the banner: the next ShowInterstitial finds nothing loaded
    // and requests again.
    qv::Log("HandleFailedToReceiveAd event received with message: " + message);
}

void AdsScript::HandleOnInterstitialAdOpened() {
    qv::Log("HandleAdOpened event received");
}

void AdsScript::HandleOnInterstitialAdClosed() {
    // A shown advert is used up, so the next one starts loading at once, replacing the old one
    // during its own closing event.
    RequestInterstitial();
}

void AdsScript::HandleOnInterstitialAdLeavingApplication() {
    // Unlike closing, this loads no successor; the next ShowInterstitial does.
    DestoryInterstitial();
}

void AdsScript::HandleRewardBasedVideoLoaded() {
    qv::Log("HandleRewardBasedVideoLoaded event received");
}

void AdsScript::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    qv::Log("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void AdsScript::HandleRewardBasedVideoOpened() {
    qv::Log("HandleRewardBasedVideoOpened event received");
}

void AdsScript::HandleRewardBasedVideoStarted() {
    qv::Log("HandleRewardBasedVideoStarted event received");
}

void AdsScript::HandleRewardBasedVideoClosed() {
    qv::Log("HandleRewardBasedVideoClosed event received");
}

void AdsScript::HandleRewardBasedVideoRewarded(const qv::AdReward&) {}

void AdsScript::HandleRewardBasedVideoLeftApplication() {}

void AdsScript::Describe(qv::ClassInfo<AdsScript>& c) {
    c.Field("isPaidVersion", &AdsScript::isPaidVersion);
    c.Method("RequestBanner", &AdsScript::RequestBanner);
    c.Method("ShowBanner", &AdsScript::ShowBanner);
    c.Method("HideBanner", &AdsScript::HideBanner);
    c.Method("DestroyBanner", &AdsScript::DestroyBanner);
    c.Method("RequestInterstitial", &AdsScript::RequestInterstitial);
    // The cast picks the overload without arguments; the bare name would be ambiguous.
    c.Method("ShowInterstitial", static_cast<void (AdsScript::*)()>(&AdsScript::ShowInterstitial));
    c.Method("DestoryInterstitial", &AdsScript::DestoryInterstitial);
    c.Method("RequestRewardedVideo", &AdsScript::RequestRewardedVideo);
    c.Method("ShowRewardVideo", &AdsScript::ShowRewardVideo);
    c.Sequence("RequireConfig", &AdsScript::RequireConfig);
}
