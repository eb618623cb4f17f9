#include "sdk/AnalyticsSdk.h"

namespace qv {
namespace {

class SilentAnalytics final : public AnalyticsSdk {
  public:
    void StartSession(const std::string&, const std::string&) override {}
    std::string DeviceId() override { return ""; }
    void SetAccount(const std::string&) override {}
    void EndSession() override {}
};

std::shared_ptr<AnalyticsSdk>& Installed() {
    static std::shared_ptr<AnalyticsSdk> sdk;
    return sdk;
}

}  // namespace

std::shared_ptr<AnalyticsSdk> CurrentAnalytics() {
    std::shared_ptr<AnalyticsSdk>& sdk = Installed();
    if (!sdk) sdk = std::make_shared<SilentAnalytics>();
    return sdk;
}

void SetAnalytics(std::shared_ptr<AnalyticsSdk> sdk) {
    Installed() = std::move(sdk);
}

}  // namespace qv
