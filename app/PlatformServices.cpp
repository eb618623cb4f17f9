/*
 * Turns one ServiceOptions into process-wide state: the advert server address, the HTTP client's
 * switches, the random seed and the installed advert and analytics services. An empty adServer
 * leaves the address as it was, and stopping does not put it back. CheckAdServer answers with the
 * complaint as text, empty when the address will do.
 */
#include "app/PlatformServices.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/HttpClient.h"
#include "sdk/AdsSdk.h"
#include "sdk/AnalyticsSdk.h"
#include "sdk/DesktopAdsSdk.h"
#include "sdk/DesktopAnalyticsSdk.h"
#include "sdk/Random.h"
#include "services/VarnokGlobals.h"

namespace qv {
namespace {
// A headless run has nobody to close a full-screen advert; the run would stay paused under it.
constexpr double kHeadlessPanelSeconds = 5;

// Unset, empty or exactly "0" is off; any other text, even "false", is on.
bool EnvironmentFlag(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}
}  // namespace

std::string CheckAdServer(const std::string& url) {
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
        if (url.find_first_of(" \t\r\n?#") == std::string::npos) return "";
    }
    return "must be an http:// or https:// address without a query";
}

void StartPlatformServices(const ServiceOptions& o) {
    if (!o.adServer.empty()) {
        // "http://host:port/" and "http://host:port" give the same request address.
        std::string server = o.adServer;
        while (server.size() > 1 && server.back() == '/') server.pop_back();
        VarnokGlobals::AD_SERVER = server;
    }
    HttpClient& http = Http();
    http.SetNetworkEnabled(!o.headless || !o.adServer.empty());
    http.SetFinishBeforeReturn(o.headless);
    // A given seed wins in either mode, 0 included; without one, only a windowed run mixes a
    // random number with the clock.
    if (o.seed) {
        Random::Seed(*o.seed);
    } else {
        Random::Seed(o.headless ? 0
                                : std::random_device()() ^
                                      static_cast<uint64_t>(
                                          std::chrono::steady_clock::now().time_since_epoch().count()));
    }
    DesktopAdsOptions ads;
    ads.bannerFails = EnvironmentFlag("QUORVEL_ADS_FAIL_BANNERS");
    ads.panelCloseSeconds = o.headless && !o.panelsWaitForPlayer ? kHeadlessPanelSeconds : 0;
    if (o.adStandIns)
        Service<AdsSdk>::Emplace<DesktopAdsSdk>(ads);
    else
        Service<AdsSdk>::Install(AdsSdk::Fallback());
    Service<AnalyticsSdk>::Emplace<DesktopAnalyticsSdk>(o.dataFolder);
}

void StopPlatformServices() {
    // Joined first, so no transfer thread is still running when the two services are taken away.
    Http().CancelAll();
    Service<AdsSdk>::Reset();
    Service<AnalyticsSdk>::Reset();
}

}  // namespace qv
