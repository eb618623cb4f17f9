#include "engine/Log.h"

#include "engine/OutsideText.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace qv {
namespace {
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}
std::FILE* logFile = nullptr;  // guarded by LogMutex()

void WriteLine(std::FILE* to, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
}
}  // namespace

void SetLogFile(std::FILE* file) {
    std::lock_guard lock(LogMutex());
    logFile = file;
}

void LogFileOnly(std::string_view raw) {
    const std::string line = Printable(raw);
    std::lock_guard lock(LogMutex());
    if (logFile) WriteLine(logFile, line);
}

void Log(std::string_view raw) {
    // Lines quote names, ids and methods from level data and tables: a byte of those must not
    // reach the terminal as a control sequence, nor split the line.
    const std::string line = Printable(raw);
    std::lock_guard lock(LogMutex());
    bool quiet = false;
    for (LogCapture* c : Captures()) {
        c->lines_.emplace_back(line);
        quiet = quiet || c->quiet_;
    }
    if (!quiet) WriteLine(stderr, line);
    if (logFile) WriteLine(logFile, line);
}

LogCapture::LogCapture(bool quiet) : quiet_(quiet) {
    std::lock_guard lock(LogMutex());
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(LogMutex());
    auto& c = Captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

int LogCapture::Count(std::string_view needle) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
        return l.find(needle) != std::string::npos;
    }));
}

}  // namespace qv
