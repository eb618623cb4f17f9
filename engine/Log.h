#pragma once
/// The engine's debug log: plain lines to stderr (and to the run's log file while one is set), no
/// levels. Tests capture lines with LogCapture.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

/// Writes one line (no trailing newline needed) to the log. Thread-safe. Control bytes and invalid
/// UTF-8 in `line` are escaped (see Printable), so every entry is one printable line.
void Log(std::string_view line);

/// From now on every logged line is also appended to `file` (not owned; null: no file). Lines
/// reach the file even while a quiet LogCapture keeps them off stderr.
void SetLogFile(std::FILE* file);
/// Appends `line` to the log file only: a line that the caller has already shown elsewhere
/// (the program's error lines on its standard error).
void LogFileOnly(std::string_view line);

/// While alive, every logged line is also appended to `lines` (and still goes to stderr unless
/// `quiet`). Nested captures all receive the lines. Create and destroy on the same thread.
class LogCapture {
  public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    /// Number of captured lines that contain `needle`.
    int Count(std::string_view needle) const;
    bool Contains(std::string_view needle) const { return Count(needle) > 0; }
    void Clear() { lines_.clear(); }

  private:
    friend void Log(std::string_view line);
    std::vector<std::string> lines_;
    bool quiet_;
};

}  // namespace qv
