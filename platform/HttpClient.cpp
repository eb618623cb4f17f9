/*
 * Starts HTTP GETs on worker threads and keeps track of them until they are joined. The request
 * handle, the client's worker list and the worker share one HttpTransfer, so a handle can be
 * dropped while its thread still runs. The client's mutex guards the settings and the worker list,
 * and is released before any wait or join. Get copies the limits into the transfer, so later
 * changes affect only later requests.
 */
#include "platform/HttpClient.h"

#include "platform/HttpTransfer.h"

namespace qv {
using detail::HttpTransfer;

// ---- HttpRequest ------------------------------------------------------------------------------

HttpRequest& HttpRequest::operator=(HttpRequest&& o) noexcept {
    // Without this check a self-move would cancel the request's own transfer. The old transfer is
    // cancelled first because dropping the pointer alone would leave its worker running.
    if (this != &o) {
        Cancel();
        transfer_ = std::move(o.transfer_);
    }
    return *this;
}

HttpRequest::~HttpRequest() {
    Cancel();
}

std::shared_ptr<const Completion> HttpRequest::Done() const {
    if (!transfer_) {
        // An empty request shares one completion that nothing here marks done, so check Finished
        // or Reply rather than await it.
        static const std::shared_ptr<Completion> never = std::make_shared<Completion>();
        return never;
    }
    return transfer_->done;
}

bool HttpRequest::Finished() const {
    return transfer_ && transfer_->done->Done();
}

void HttpRequest::Wait() const {
    if (!transfer_) return;
    std::unique_lock lock(transfer_->mutex);
    // The flag is tested under the transfer's lock, so a finish that came before the wait is not
    // missed.
    transfer_->finishedCv.wait(lock, [this] { return transfer_->finished; });
}

const HttpReply& HttpRequest::Reply() const {
    // Until the transfer is finished the caller gets this placeholder, and so never reads a reply
    // the worker is still writing.
    static const HttpReply none{"no request was made", 0, ""};
    return Finished() ? transfer_->reply : none;
}

void HttpRequest::Cancel() {
    if (transfer_ && !transfer_->done->Done()) transfer_->RequestCancel();
}

// ---- HttpClient -------------------------------------------------------------------------------

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    CancelAll();
}

void HttpClient::SetNetworkEnabled(bool on) {
    std::lock_guard lock(mutex_);
    network_ = on;
}

bool HttpClient::NetworkEnabled() const {
    std::lock_guard lock(mutex_);
    return network_;
}

void HttpClient::SetLimits(const HttpLimits& limits) {
    std::lock_guard lock(mutex_);
    limits_ = limits;
}

void HttpClient::SetFinishBeforeReturn(bool on) {
    std::lock_guard lock(mutex_);
    finishBeforeReturn_ = on;
}

HttpRequest HttpClient::Get(const std::string& url) {
    auto t = std::make_shared<HttpTransfer>();
    t->url = url;
    bool wait = false;
    {
        std::lock_guard lock(mutex_);
        t->limits = limits_;
        wait = finishBeforeReturn_;
        if (!network_) {
            t->reply.error = "the network is off for this run";
            t->Finish();
            return HttpRequest(std::move(t));
        }
    }
    // Joins finished workers so the list does not grow with each request. It takes the mutex
    // itself, so it must run outside the locked blocks.
    Reap(false);
    HttpRequest request(t);
    std::thread worker = detail::StartTransfer(t);
    // Read before the thread is moved into the list, which leaves this variable empty.
    const bool threaded = worker.joinable();
    {
        std::lock_guard lock(mutex_);
        workers_.push_back({t, std::move(worker)});
    }
    if (wait && threaded) request.Wait();
    return request;
}

void HttpClient::Reap(bool all) {
    std::vector<Worker> ending;
    {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (all || it->transfer->done->Done()) {
                // Every transfer is told to stop before the first join below, so they wind down
                // together and not one after another.
                if (all) it->transfer->RequestCancel();
                ending.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joining outside the lock keeps a slow worker from blocking other users of the client.
    for (Worker& w : ending) {
        if (w.thread.joinable()) w.thread.join();
    }
}

void HttpClient::CancelAll() {
    Reap(true);
}

size_t HttpClient::Running() {
    Reap(false);
    std::lock_guard lock(mutex_);
    return workers_.size();
}

HttpClient& Http() {
    static HttpClient client;
    return client;
}

std::string EscapeQueryValue(std::string_view value) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        // Plain char may be signed, and a negative value would give a bad index into the hex
        // digits. The byte 0xC3 gives digits 12 and 3, written as %C3.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace qv
