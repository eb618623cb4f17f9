/*
 * Turns each analytics event into a JSON object stamped with the time, appends it to the log as
 * one line, and reads such a log back into sessions. The three event calls go through Line and
 * then Append, which opens and closes the file each time, so no handle is held between events and
 * a failed write is logged, not thrown. DeviceId works apart from the log: it answers from memory,
 * then from its own file, then makes a new id.
 */
#include "sdk/DesktopAnalyticsSdk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>

#include "engine/Log.h"
#include "platform/RegularFile.h"
#ifdef __EMSCRIPTEN__
#include <emscripten/console.h>
#endif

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

// Each digit takes the low four bits of one draw, so 1010 gives "a" and 32 digits carry 128 bits.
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
#ifdef __EMSCRIPTEN__
    // The page's files are its storage: the lines go to the browser's console, where a
    // developer reads them.
    emscripten_console_log(("analytics " + line).c_str());
    return;
#endif
    if (folder_.empty()) return;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::string why;
    // Reading is needed as well as appending, because the last byte is checked below.
    const int fd = OpenRegularFile(LogFile(), O_RDWR | O_CREAT | O_APPEND, why);
    if (fd < 0) {
        Log("Analytics log " + LogFile().string() + " not written: " + why);
        return;
    }
    // A run killed in the middle of a line left it without its end: start on a fresh line, so
    // only the cut line is lost and not the next one as well.
    char last = '\n';
    struct stat st {};
    // An empty file or a failed fstat leaves the newline in place and a failed read puts it back,
    // so a break is added only after a last byte known to be something else.
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1) last = '\n';
    const std::string text = (last == '\n' ? "" : "\n") + line + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // A short write counts as a failure. The close stands first in the condition so that the
    // descriptor is released either way.
    if (::close(fd) != 0 || !written) Log("Analytics log could not be written: " + LogFile().string());
}

// The indent of -1 keeps the object on one line, which ReadAnalyticsLog depends on.
static std::string Line(nlohmann::json event) {
    event["time"] = UtcNow();
    // Replace, never throw: a bad byte in an id must not stop the shutdown that ends the session.
    return event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void DesktopAnalyticsSdk::StartSession(const std::string& appId, const std::string& channel) {
    Append(Line({{"event", "session_start"}, {"productId", appId}, {"channel", channel}}));
}

// What NewDeviceId makes: 32 lowercase hex digits. Anything else in the file is not ours.
static bool IsDeviceId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string DesktopAnalyticsSdk::DeviceId() {
    if (!deviceId_.empty()) return deviceId_;
    if (folder_.empty()) return deviceId_ = NewDeviceId();
    const fs::path file = folder_ / kDeviceIdName;
    std::string text, why;
    if (ReadRegularFile(file, 64, text, why)) {
        // Without a newline, find gives npos and the whole text is taken.
        const std::string id = text.substr(0, text.find('\n'));
        if (IsDeviceId(id)) return deviceId_ = id;
        Log("Analytics device id " + file.string() + " is not one (32 hex digits): a new one replaces it");
    } else if (errno != ENOENT) {
        // A missing file falls through and is created. After any other read error the new id is
        // not saved, so an existing file that could not be read is not overwritten.
        Log("Analytics device id " + file.string() + " not read: " + why + "; this run uses a new one");
        return deviceId_ = NewDeviceId();
    }
    deviceId_ = NewDeviceId();
    try {
        WriteFileWhole(file, deviceId_ + "\n");
    } catch (const std::exception& e) {
        Log(std::string("Analytics device id ") + e.what());
    }
    return deviceId_;
}

void DesktopAnalyticsSdk::SetAccount(const std::string& accountId) {
    Append(Line({{"event", "account"}, {"accountId", accountId}}));
}

void DesktopAnalyticsSdk::EndSession() {
    Append(Line({{"event", "session_end"}}));
}

// A start opens a new session even when the one before has no end: start A, start B, end gives A
// not ended and B ended. A file that cannot be opened gives an empty list.
std::vector<AnalyticsSession> ReadAnalyticsLog(const fs::path& file) {
    std::vector<AnalyticsSession> sessions;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions off, a cut line parses to a discarded value, which is not an object and
        // is skipped.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("event") || !j["event"].is_string()) continue;
        const std::string event = j["event"];
        auto text = [&j](const char* key) {
            return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
        };
        if (event == "session_start") {
            sessions.push_back({text("productId"), text("channel"), "", false});
        } else if (!sessions.empty() && !sessions.back().ended) {
            // Lines before the first start or after an end belong to no session and are dropped; a
            // second account replaces the first.
            if (event == "account") sessions.back().accountId = text("accountId");
            if (event == "session_end") sessions.back().ended = true;
        }
    }
    return sessions;
}

}  // namespace qv
