#pragma once
/// The analytics stand-in of the desktop: appends one JSON line per event to a file in the data
/// folder ("analytics.jsonl"), opened, written and closed per line so a killed run keeps every
/// line written before it. Lines:
///   {"event":"session_start","productId":...,"channel":...,"time":...}
///   {"event":"account","accountId":...,"time":...}
///   {"event":"session_end","time":...}
/// Texts with invalid UTF-8 are written with U+FFFD in place of the bad bytes, so no id can make
/// a write throw (the session ends at shutdown). The device id is made once per data folder and
/// kept beside the log ("analytics-device-id").
#include <filesystem>
#include <string>
#include <vector>

#include "sdk/AnalyticsSdk.h"

namespace qv {

class DesktopAnalyticsSdk final : public AnalyticsSdk {
  public:
    /// `folder` empty: nothing is written (no data folder in this run).
    explicit DesktopAnalyticsSdk(std::filesystem::path folder);

    void StartSession(const std::string& appId, const std::string& channel) override;
    std::string DeviceId() override;
    void SetAccount(const std::string& accountId) override;
    void EndSession() override;

    std::filesystem::path LogFile() const;

  private:
    void Append(const std::string& line);
    std::filesystem::path folder_;
    std::string deviceId_;
};

/// One session as read back from the log.
struct AnalyticsSession {
    std::string productId;
    std::string channel;
    std::string accountId;
    bool ended = false;  ///< false when the run was killed (a start without an end)
};

/// Reads the sessions of a log. Tolerates what a killed run leaves: a start without an end, a
/// cut last line; a line that is not an event is skipped.
std::vector<AnalyticsSession> ReadAnalyticsLog(const std::filesystem::path& file);

}  // namespace qv
