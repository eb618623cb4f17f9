// HTTP transfers through libcurl, each on a worker thread of its own.
#include <curl/curl.h>

#include <cstdlib>
#include <thread>

#include "platform/HttpTransfer.h"

namespace qv {
namespace detail {
namespace {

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
        t.tooLarge = true;
        return 0;
    }
    t.reply.body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<HttpTransfer*>(user)->cancel.load() ? 1 : 0;
}

// The loopback address never goes through a proxy, whatever the environment says.
std::string NoProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (const char* v = std::getenv(name); v && *v) {
            list += ",";
            list += v;
            break;
        }
    }
    return list;
}

void Configure(CURL* easy, HttpTransfer& t, char* errorBuffer, const std::string& noProxy) {
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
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
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
}

std::string ErrorText(const HttpTransfer& t, CURLcode code, const char* detail) {
    if (t.cancel.load()) return "cancelled";
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return TooLargeError(t.limits);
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
        t.Finish();
        return;
    }
    Configure(easy, t, errorBuffer, noProxy);
    curl_multi_add_handle(multi, easy);
    {
        std::lock_guard lock(t.mutex);
        t.wake = [multi] { curl_multi_wakeup(multi); };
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
                result = msg->data.result;
                ended = true;
            }
        }
        if (ended || running == 0) break;
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    {
        std::lock_guard lock(t.mutex);
        t.wake = nullptr;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    t.reply.status = status;
    if (t.cancel.load() || result != CURLE_OK) {
        t.reply.error = ErrorText(t, result, errorBuffer);
    } else {
        t.reply.error = StatusError(status);
    }
    if (!t.reply.error.empty()) t.reply.body.clear();
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    t.Finish();
}
}  // namespace

std::thread StartTransfer(const std::shared_ptr<HttpTransfer>& t) {
    EnsureCurlInit();
    return std::thread([t] { RunTransfer(*t); });
}

}  // namespace detail
}  // namespace qv
