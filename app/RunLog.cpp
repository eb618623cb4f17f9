#include "app/RunLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

#include "engine/Log.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

fs::path Numbered(const fs::path& folder, int n) {
    return folder / (n == 0 ? std::string("quorvel.log") : "quorvel.log." + std::to_string(n));
}

/// Moves quorvel.log.N to N+1 (the last one goes), quorvel.log to .1. A file that will not move
/// is overwritten later; the rotation never stops a run.
void Rotate(const fs::path& folder) {
    std::error_code ec;
    fs::remove(Numbered(folder, RunLog::kOlder), ec);
    for (int n = RunLog::kOlder - 1; n >= 0; --n) {
        if (fs::exists(Numbered(folder, n), ec)) fs::rename(Numbered(folder, n), Numbered(folder, n + 1), ec);
    }
}

std::string StartLine() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &local);
    return std::string("quorvel ") + QUORVEL_VERSION + ", started " + when;
}
}  // namespace

RunLog::RunLog(const fs::path& folder) {
    std::error_code ec;
    // The XDG rules ask for new state folders to be the user's alone.
    if (fs::create_directories(folder, ec)) fs::permissions(folder, fs::perms::owner_all, ec);
    if (ec) {
        Log("No log file: the folder " + folder.string() + " cannot be made: " + ec.message());
        return;
    }
    Rotate(folder);
    const fs::path path = Numbered(folder, 0);
    file_ = std::fopen(path.c_str(), "we");
    if (!file_) {
        Log("No log file: " + path.string() + ": " + std::strerror(errno));
        return;
    }
    // Line by line: what a crash leaves in the file is every line before it.
    std::setvbuf(file_, nullptr, _IOLBF, 0);
    SetLogFile(file_);
    LogFileOnly(StartLine());
}

RunLog::~RunLog() {
    if (!file_) return;
    SetLogFile(nullptr);
    std::fclose(file_);
}

}  // namespace qv
