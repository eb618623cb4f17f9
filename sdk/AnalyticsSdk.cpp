/*
 * Supplies an analytics service that discards each event and keeps no state, so callers can use it
 * in any order without checking for null.
 */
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

}  // namespace

std::unique_ptr<AnalyticsSdk> AnalyticsSdk::Fallback() {
    return std::make_unique<SilentAnalytics>();
}

}  // namespace qv
