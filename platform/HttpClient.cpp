/*
 * Runs each GET on a worker thread of its own and reports it through a transfer object shared by
 * the worker and the caller's HttpRequest. Get creates the transfer, RunTransfer drives libcurl
 * and fills the reply, and Finish announces that it is complete; until then Reply gives a
 * placeholder. Cancelling sets a flag and wakes the worker, which then ends by the same path
 * through Finish. HttpClient lists its workers under its own mutex, and Reap joins their threads.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace qv {
namespace detail {

struct HttpTransfer {
    std::string url;
    HttpLimits limits;
    HttpReply reply;
    std::shared_ptr<Completion> done = std::make_shared<Completion>();
    std::atomic<bool> cancel{false};
    bool tooLarge = false;

    // The worker's multi handle while it runs, so Cancel can wake it from its poll at once.
    std::mutex mutex;
    // Guarded by the mutex and null outside the worker's loop. The reply has no such guard, so it
    // must not be read before the transfer is done.
    CURLM* multi = nullptr;
    std::condition_variable finishedCv;
    bool finished = false;

    void RequestCancel() {
        // The flag goes first, so a woken worker finds it set. If the handle is still null there
        // is nothing to wake, and the worker tests the flag after publishing the handle.
        cancel.store(true);
        std::lock_guard lock(mutex);
        if (multi) curl_multi_wakeup(multi);
    }
    void Finish() {
        {
            // Changed under the mutex, because otherwise Wait could test the old value, miss the
            // notification and sleep on.
            std::lock_guard lock(mutex);
            finished = true;
        }
        done->MarkDone();
        finishedCv.notify_all();
    }
};

}  // namespace detail

namespace {
using detail::HttpTransfer;

void EnsureCurlInit() {
    // Thread-safe since libcurl 7.84; called once before the first worker starts anyway.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ok;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<HttpTransfer*>(user);
    const size_t n = size * count;
    // A reply without a declared length passes libcurl's own size check: count it here.
    if (t.reply.body.size() + n > t.limits.maxReplyBytes) {
        // Taking fewer bytes than offered makes libcurl fail with a write error, and this flag
        // lets ErrorText name the real cause. With a limit of 100 and 90 bytes held, a block of 16
        // is refused whole.
        t.tooLarge = true;
        return 0;
    }
    t.reply.body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero result makes libcurl abort, so a cancel also takes effect inside
    // curl_multi_perform.
    return static_cast<HttpTransfer*>(user)->cancel.load() ? 1 : 0;
}

// The loopback address never goes through a proxy, whatever the environment says.
std::string NoProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        // Setting the option in Configure overrides the environment's own list, so that list is
        // carried over here. The first non-empty variable wins: with no_proxy set to "intranet",
        // the result ends in ",intranet" and NO_PROXY is not read.
        if (const char* v = std::getenv(name); v && *v) {
            list += ",";
            list += v;
            break;
        }
    }
    return list;
}

// libcurl keeps the pointers to the error buffer and the transfer, so both must outlive the easy
// handle.
void Configure(CURL* easy, HttpTransfer& t, char* errorBuffer, const std::string& noProxy) {
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for timeouts, which would not suit a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, t.limits.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.limits.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(t.limits.totalTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limits.maxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Quorvel");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    // The progress function is called only while this option is 0; without it OnProgress would not
    // run.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
}

std::string ErrorText(const HttpTransfer& t, CURLcode code, const char* detail) {
    // Tested first, because an abort from OnProgress also leaves a libcurl error, which would hide
    // the cancel. The detailed text comes last and falls back to the general one when the buffer
    // is empty.
    if (t.cancel.load()) return "cancelled";
    const std::string cap = std::to_string(t.limits.maxReplyBytes);
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return "reply larger than " + cap + " bytes";
    return (detail && *detail) ? std::string(detail) : std::string(curl_easy_strerror(code));
}

void RunTransfer(HttpTransfer& t) {
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const std::string noProxy = NoProxyList();
    CURL* easy = curl_easy_init();
    CURLM* multi = easy ? curl_multi_init() : nullptr;
    if (!easy || !multi) {
        if (easy) curl_easy_cleanup(easy);
        t.reply.error = "could not start an HTTP transfer";
        // Finish is needed on this early exit too, or a caller in Wait would block for good.
        t.Finish();
        return;
    }
    Configure(easy, t, errorBuffer, noProxy);
    curl_multi_add_handle(multi, easy);
    {
        std::lock_guard lock(t.mutex);
        t.multi = multi;
    }
    CURLcode result = CURLE_OK;
    bool ended = false;
    while (!t.cancel.load()) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                // The message belongs to the multi handle, so its result is copied out before the
                // handle is cleaned up.
                result = msg->data.result;
                ended = true;
            }
        }
        if (ended || running == 0) break;
        // Sleeps until a socket is ready, a wakeup comes or 1000 ms pass, so a cancel need not
        // wait out the second.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    {
        // Withdrawn before the cleanup below, so RequestCancel cannot wake a handle that no longer
        // exists.
        std::lock_guard lock(t.mutex);
        t.multi = nullptr;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    t.reply.status = status;
    if (t.cancel.load() || result != CURLE_OK) {
        t.reply.error = ErrorText(t, result, errorBuffer);
    } else if (status >= 400) {
        t.reply.error = "HTTP status " + std::to_string(status);
    }
    // A failed transfer keeps its status but loses its body: a 404 page gives status 404, the
    // error "HTTP status 404" and an empty body.
    if (!t.reply.error.empty()) t.reply.body.clear();
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    t.Finish();
}
}  // namespace

// ---- HttpRequest ------------------------------------------------------------------------------

HttpRequest& HttpRequest::operator=(HttpRequest&& o) noexcept {
    if (this != &o) {
        // The old transfer is cancelled while it can still be reached through this request.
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
        // An empty request shares one completion that nothing here marks done, so the caller gets
        // a valid pointer.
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
    transfer_->finishedCv.wait(lock, [this] { return transfer_->finished; });
}

const HttpReply& HttpRequest::Reply() const {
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
            // No thread is started, yet the caller gets a finished request with an error, just as
            // for a failed transfer.
            t->Finish();
            return HttpRequest(std::move(t));
        }
    }
    // Joins workers that have already ended, so the list does not grow with every request made.
    Reap(false);
    EnsureCurlInit();
    HttpRequest request(t);
    {
        std::lock_guard lock(mutex_);
        // The lambda holds its own pointer, so the transfer lives until the thread is through with
        // it.
        workers_.push_back({t, std::thread([t] { RunTransfer(*t); })});
    }
    // Waits after the lock is released, so other threads can use the client meanwhile.
    if (wait) request.Wait();
    return request;
}

void HttpClient::Reap(bool all) {
    std::vector<Worker> ending;
    {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (all || it->transfer->done->Done()) {
                // Every transfer is told to stop before the first join, so the workers wind down
                // together.
                if (all) it->transfer->RequestCancel();
                ending.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joined outside the lock, since a worker may take a while to end.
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

// Works byte by byte, so a space becomes %20 and a two-byte UTF-8 letter such as C3 A9 becomes
// %C3%A9.
std::string EscapeQueryValue(std::string_view value) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        // Plain char may be signed, and a negative value would index before the start of the hex
        // digits.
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
