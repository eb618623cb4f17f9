#pragma once
/// One GET's state, shared by the client (HttpClient.cpp) and the transport that runs it:
/// libcurl on a worker thread of its own (HttpCurl.cpp), or the browser's fetch
/// (platform/web/HttpFetch.cpp), which calls back on the page's one thread. Either fills `reply`
/// under the same limits and error texts, then calls Finish once.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/HttpClient.h"

namespace qv::detail {

struct HttpTransfer {
    std::string url;
    HttpLimits limits;
    HttpReply reply;
    std::shared_ptr<Completion> done = std::make_shared<Completion>();
    std::atomic<bool> cancel{false};
    bool tooLarge = false;

    // Set by the transport while it runs, so Cancel can wake it at once (called under `mutex`).
    std::mutex mutex;
    std::function<void()> wake;
    std::condition_variable finishedCv;
    bool finished = false;

    void RequestCancel() {
        cancel.store(true);
        std::lock_guard lock(mutex);
        if (wake) wake();
    }
    void Finish() {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done->MarkDone();
        finishedCv.notify_all();
    }
};

/// The error text of a reply of `status` (empty when the status is a success).
inline std::string StatusError(long status) {
    return status >= 400 ? "HTTP status " + std::to_string(status) : std::string();
}

/// The error text of a reply cut at the size cap.
inline std::string TooLargeError(const HttpLimits& limits) {
    return "reply larger than " + std::to_string(limits.maxReplyBytes) + " bytes";
}

/// Begins running `t`, which ends with t->Finish(): on the returned worker thread, or (a
/// transport without threads: an empty thread) in a later callback of the page, which nothing
/// may block on. The client calls it only with the network on.
std::thread StartTransfer(const std::shared_ptr<HttpTransfer>& t);

}  // namespace qv::detail
