#pragma once
/// Runs a program as its own process, without a shell: its arguments reach it as given, its
/// standard input comes from a string, and its exit, output and peak memory come back. A test
/// that needs a fresh process for its own code (a killed writer, a second lock holder) forks one
/// with the same handle.
#include <sys/types.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

struct ProcessResult {
    int exitCode = -1;  ///< the process's exit code; -1 when a signal ended it or it never ran
    int signal = 0;     ///< the signal that ended it, 0 when it exited
    std::string out;    ///< its standard output (with its standard error when they were joined)
    std::string err;    ///< its standard error
    long peakKiB = 0;   ///< its peak resident memory
};

struct ProcessOptions {
    std::optional<std::string> input;  ///< its standard input; none reads as an empty file
    /// Variables set (a value) or removed (none) on top of this process's environment.
    std::map<std::string, std::optional<std::string>> env;
    bool joinErrToOut = false;  ///< standard error into `out`, in order, as a terminal shows both

    ProcessOptions& Input(std::string text) {
        input = std::move(text);
        return *this;
    }
    ProcessOptions& Env(const std::string& name, std::optional<std::string> value) {
        env[name] = std::move(value);
        return *this;
    }
    ProcessOptions& JoinErrToOut() {
        joinErrToOut = true;
        return *this;
    }
};

class Process {
  public:
    /// Starts `argv[0]` (a path) with `argv`; a program that cannot start gives exit code 127.
    static Process Start(const std::vector<std::string>& argv, const ProcessOptions& options = {});
    /// Runs `body` in a forked copy of this process, which exits with what it returns. Its output
    /// goes where this process's goes.
    static Process Fork(const std::function<int()>& body);

    Process(Process&& other) noexcept;
    Process& operator=(Process&&) = delete;
    Process(const Process&) = delete;
    /// A process still running at scope end is killed, so no test leaves one behind.
    ~Process();

    pid_t Id() const { return pid_; }
    void Kill(int signal = SIGKILL) const;
    /// Waits for the end; its result. Once only.
    ProcessResult Wait();

  private:
    Process() = default;
    pid_t pid_ = -1;
    std::thread pump_;  // feeds the input and drains the output, so no pipe fills up
    std::unique_ptr<ProcessResult> result_ = std::make_unique<ProcessResult>();  // fixed for the pump
};

/// Runs `argv` to its end.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

}  // namespace qv::test
