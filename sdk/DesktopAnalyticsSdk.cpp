#include "sdk/DesktopAnalyticsSdk.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>

#include "engine/Log.h"

namespace qv {
namespace fs = std::filesystem;
namespace {

const char* const kLogName = "analytics.jsonl";
const char* const kDeviceIdName = "analytics-device-id";

std::string UtcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::string NewDeviceId() {
    std::random_device device;
    static const char* const hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id += hex[device() & 15];
    return id;
}

}  // namespace

DesktopAnalyticsSdk::DesktopAnalyticsSdk(fs::path folder) : folder_(std::move(folder)) {}

fs::path DesktopAnalyticsSdk::LogFile() const {
    return folder_.empty() ? fs::path() : folder_ / kLogName;
}

void DesktopAnalyticsSdk::Append(const std::string& line) {
    if (folder_.empty()) return;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // A run killed in the middle of a line left it without its end: start on a fresh line, so
    // only the cut line is lost and not the next one as well.
    bool freshLine = true;
    if (std::ifstream in(LogFile(), std::ios::binary | std::ios::ate); in && in.tellg() > 0) {
        in.seekg(-1, std::ios::end);
        freshLine = in.get() == '\n';
    }
    std::ofstream out(LogFile(), std::ios::app | std::ios::binary);
    if (!freshLine) out << '\n';
    out << line << '\n';
    out.close();
    if (!out) Log("Analytics log could not be written: " + LogFile().string());
}

static std::string Line(nlohmann::json event) {
    event["time"] = UtcNow();
    // Replace, never throw: a bad byte in an id must not stop the shutdown that ends the session.
    return event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void DesktopAnalyticsSdk::StartSession(const std::string& appId, const std::string& channel) {
    Append(Line({{"event", "session_start"}, {"productId", appId}, {"channel", channel}}));
}

std::string DesktopAnalyticsSdk::DeviceId() {
    if (!deviceId_.empty()) return deviceId_;
    if (folder_.empty()) return deviceId_ = NewDeviceId();
    const fs::path file = folder_ / kDeviceIdName;
    std::ifstream in(file);
    std::getline(in, deviceId_);
    if (deviceId_.empty()) {
        deviceId_ = NewDeviceId();
        std::error_code ec;
        fs::create_directories(folder_, ec);
        std::ofstream(file) << deviceId_ << '\n';
    }
    return deviceId_;
}

void DesktopAnalyticsSdk::SetAccount(const std::string& accountId) {
    Append(Line({{"event", "account"}, {"accountId", accountId}}));
}

void DesktopAnalyticsSdk::EndSession() {
    Append(Line({{"event", "session_end"}}));
}

std::vector<AnalyticsSession> ReadAnalyticsLog(const fs::path& file) {
    std::vector<AnalyticsSession> sessions;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("event") || !j["event"].is_string()) continue;
        const std::string event = j["event"];
        auto text = [&j](const char* key) {
            return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
        };
        if (event == "session_start") {
            sessions.push_back({text("productId"), text("channel"), "", false});
        } else if (!sessions.empty() && !sessions.back().ended) {
            if (event == "account") sessions.back().accountId = text("accountId");
            if (event == "session_end") sessions.back().ended = true;
        }
    }
    return sessions;
}

}  // namespace qv
