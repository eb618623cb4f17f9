#pragma once
/// The analytics service as the game sees it: a session with an application id and a channel,
/// the device id the service assigns, an account by id. This platform has no analytics SDK:
/// `DesktopAnalyticsSdk` stands in for it (JSON lines in the data folder), `FakeAnalyticsSdk`
/// records the calls for tests. Frame loop only.
#include <memory>
#include <string>
#include <vector>

namespace qv {

class AnalyticsSdk {
  public:
    virtual ~AnalyticsSdk() = default;
    virtual void StartSession(const std::string& appId, const std::string& channel) = 0;
    virtual std::string DeviceId() = 0;
    virtual void SetAccount(const std::string& accountId) = 0;
    virtual void EndSession() = 0;
};

/// The process's analytics service; until one is installed, one that records nothing.
std::shared_ptr<AnalyticsSdk> CurrentAnalytics();
void SetAnalytics(std::shared_ptr<AnalyticsSdk> sdk);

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
