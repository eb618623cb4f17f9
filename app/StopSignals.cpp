#include "app/StopSignals.h"

#include <csignal>

namespace qv {
namespace {
// Only a sig_atomic_t may be written from a handler; the loop reads it each frame.
volatile std::sig_atomic_t caught = 0;

extern "C" void NoteStopSignal(int signal) {
    caught = signal;
}
}  // namespace

void CatchStopSignals() {
    caught = 0;
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the second Ctrl+C kills a run that no longer reaches its loop.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

std::string CaughtStopSignal() {
    switch (caught) {
        case 0:
            return "";
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "signal " + std::to_string(caught);
    }
}

}  // namespace qv
