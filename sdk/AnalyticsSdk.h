#pragma once
/// The analytics service as the game sees it: a session with an application id and a channel,
/// the device id the service assigns, an account by id. This platform has no analytics SDK:
/// `DesktopAnalyticsSdk` stands in for it (JSON lines in the data folder), `FakeAnalyticsSdk`
/// records the calls for tests. The process's service is `Service<AnalyticsSdk>`. Frame loop only.
#include <memory>
#include <string>
#include <vector>

#include "engine/Service.h"

namespace qv {

class AnalyticsSdk {
  public:
    virtual ~AnalyticsSdk() = default;
    virtual void StartSession(const std::string& appId, const std::string& channel) = 0;
    virtual std::string DeviceId() = 0;
    virtual void SetAccount(const std::string& accountId) = 0;
    virtual void EndSession() = 0;

    /// What `Service<AnalyticsSdk>` gives while none is installed: one that records nothing.
    static std::unique_ptr<AnalyticsSdk> Fallback();
};

/// For tests: every call in order ("start APP CHANNEL", "deviceId", "account ID", "end").
class FakeAnalyticsSdk final : public AnalyticsSdk {
  public:
    void StartSession(const std::string& appId, const std::string& channel) override {
        calls.push_back("start " + appId + " " + channel);
    }
    std::string DeviceId() override {
        calls.push_back("deviceId");
        return deviceId;
    }
    void SetAccount(const std::string& accountId) override { calls.push_back("account " + accountId); }
    void EndSession() override { calls.push_back("end"); }

    std::string deviceId = "fake-device";
    std::vector<std::string> calls;
};

}  // namespace qv
