#pragma once
/// SIGINT and SIGTERM end a run the way its frame limit does: the handler only notes the
/// signal, and the frame loop, seeing it before its next frame, stops; the one teardown then
/// closes the store and the summary line is printed. A second signal of the same kind is not
/// caught (the handler resets itself), so a run that hangs can still be interrupted.
#include <csignal>
#include <string>

namespace qv {

class StopSignals {
  public:
    /// Catches SIGINT and SIGTERM from now on and forgets any signal caught before.
    StopSignals();
    /// Puts back the handlers there were before.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    /// The signal caught while one is alive ("SIGINT", "SIGTERM"), or empty.
    static std::string Caught();

  private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

}  // namespace qv
