#include "platform/QuitRequest.h"

#include <atomic>

namespace qv {
namespace {
// Atomic because a front end may take a window close or a signal off the frame loop's thread.
std::atomic<bool> requested{false};
}  // namespace

void QuitRequest::Request() {
    requested = true;
}

bool QuitRequest::Requested() {
    return requested;
}

void QuitRequest::Clear() {
    requested = false;
}

}  // namespace qv
