#pragma once
/// The run's log file: `quorvel.log` in the log folder (platform/UserFolders.h), begun afresh at
/// every run after the older ones moved up (`quorvel.log.1` is the run before, up to
/// `quorvel.log.4`; older ones are deleted). It holds every log line the run writes to its
/// standard error and the program's error lines, after one line naming the version and the
/// start time. Only the run that holds the data folder's lock writes one, so a second copy
/// never rotates the running copy's logs away.
#include <cstdio>
#include <filesystem>

namespace qv {

class RunLog {
  public:
    /// The old logs kept besides the current one.
    static constexpr int kOlder = 4;

    /// Rotates and opens the log in `folder` (made when missing). A folder or file that cannot
    /// be written is one log line; the run goes on with its standard error only.
    explicit RunLog(const std::filesystem::path& folder);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

  private:
    std::FILE* file_ = nullptr;
};

}  // namespace qv
