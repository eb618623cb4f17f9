#include "app/StopSignals.h"

namespace qv {
namespace {
// Only a sig_atomic_t may be written from a handler; the loop reads it each frame.
volatile std::sig_atomic_t caught = 0;

extern "C" void NoteStopSignal(int signal) {
    caught = signal;
}
}  // namespace

StopSignals::StopSignals() {
    caught = 0;
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the second Ctrl+C kills a run that no longer reaches its loop.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
}

std::string StopSignals::Caught() {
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
