#pragma once
/// SIGINT and SIGTERM end a run the way its frame limit does: the handler only notes the
/// signal, and the frame loop, seeing it before its next frame, stops; the one teardown then
/// closes the store and the summary line is printed. A second signal of the same kind is not
/// caught (the handler resets itself), so a run that hangs can still be interrupted.
#include <string>

namespace qv {

/// Catches SIGINT and SIGTERM from now on and forgets any signal caught before.
void CatchStopSignals();
/// The signal caught since CatchStopSignals ("SIGINT", "SIGTERM"), or empty.
std::string CaughtStopSignal();

}  // namespace qv
