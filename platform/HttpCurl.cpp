// HTTP transfers through libcurl, each on a worker thread of its own. The program does not link
// libcurl: with its TLS, compression and directory libraries it is some thirty libraries that
// every start would load, and most runs send nothing. The first transfer opens it, on its worker.
// Without this curl_easy_setopt and curl_easy_getinfo are macros, which would rewrite the table's calls.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/HttpTransfer.h"

// clang-format off
#define QV_CURL_FUNCTIONS(X)                                                                      \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_getinfo)                \
    X(curl_easy_strerror) X(curl_easy_cleanup) X(curl_multi_init) X(curl_multi_add_handle)        \
    X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_poll) X(curl_multi_info_read)  \
    X(curl_multi_wakeup) X(curl_multi_cleanup)
// clang-format on

namespace qv {
namespace detail {
namespace {

struct CurlLibrary {
#define QV_ENTRY(name) decltype(&::name) name = nullptr;
    QV_CURL_FUNCTIONS(QV_ENTRY)
#undef QV_ENTRY
    std::string problem;  ///< empty: opened and initialised
};

CurlLibrary OpenCurl() {
    CurlLibrary c;
    // Never closed: transfers may run until the process ends.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        c.problem = why ? why : "libcurl.so.4 does not open";
        return c;
    }
#define QV_FIND(name)                                                                               \
    if (c.problem.empty() && !(c.name = reinterpret_cast<decltype(c.name)>(dlsym(library, #name)))) \
        c.problem = #name " is missing from libcurl";
    QV_CURL_FUNCTIONS(QV_FIND)
#undef QV_FIND
    if (c.problem.empty() && c.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        c.problem = "libcurl does not start";
    return c;
}

/// Opened once, by the first transfer's worker (libcurl's global start is thread-safe since
/// 7.84, and a function's static is made once whichever thread comes first).
const CurlLibrary& Curl() {
    static const CurlLibrary curl = OpenCurl();
    return curl;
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

void Configure(const CurlLibrary& c, CURL* easy, HttpTransfer& t, char* errorBuffer,
               const std::string& noProxy) {
    c.curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    c.curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    c.curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    c.curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    c.curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    c.curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    c.curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    c.curl_easy_setopt(easy, CURLOPT_MAXREDIRS, t.limits.maxRedirects);
    c.curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    c.curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    c.curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.limits.connectTimeout.count()));
    c.curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(t.limits.totalTimeout.count()));
    c.curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limits.maxReplyBytes));
    c.curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
    c.curl_easy_setopt(easy, CURLOPT_USERAGENT, "Quorvel");
    c.curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    c.curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    c.curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    c.curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    c.curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
}

std::string ErrorText(const CurlLibrary& c, const HttpTransfer& t, CURLcode code, const char* detail) {
    if (t.cancel.load()) return "cancelled";
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return TooLargeError(t.limits);
    return (detail && *detail) ? std::string(detail) : std::string(c.curl_easy_strerror(code));
}

void RunTransfer(HttpTransfer& t) {
    const CurlLibrary& c = Curl();
    if (!c.problem.empty()) {
        t.reply.error = "could not start an HTTP transfer: " + c.problem;
        t.Finish();
        return;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const std::string noProxy = NoProxyList();
    CURL* easy = c.curl_easy_init();
    CURLM* multi = easy ? c.curl_multi_init() : nullptr;
    if (!easy || !multi) {
        if (easy) c.curl_easy_cleanup(easy);
        t.reply.error = "could not start an HTTP transfer";
        t.Finish();
        return;
    }
    Configure(c, easy, t, errorBuffer, noProxy);
    c.curl_multi_add_handle(multi, easy);
    {
        std::lock_guard lock(t.mutex);
        t.wake = [&c, multi] { c.curl_multi_wakeup(multi); };
    }
    CURLcode result = CURLE_OK;
    bool ended = false;
    while (!t.cancel.load()) {
        int running = 0;
        if (c.curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = c.curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                result = msg->data.result;
                ended = true;
            }
        }
        if (ended || running == 0) break;
        c.curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    {
        std::lock_guard lock(t.mutex);
        t.wake = nullptr;
    }
    long status = 0;
    c.curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    t.reply.status = status;
    if (t.cancel.load() || result != CURLE_OK) {
        t.reply.error = ErrorText(c, t, result, errorBuffer);
    } else {
        t.reply.error = StatusError(status);
    }
    if (!t.reply.error.empty()) t.reply.body.clear();
    c.curl_multi_remove_handle(multi, easy);
    c.curl_easy_cleanup(easy);
    c.curl_multi_cleanup(multi);
    t.Finish();
}
}  // namespace

std::thread StartTransfer(const std::shared_ptr<HttpTransfer>& t) {
    return std::thread([t] { RunTransfer(*t); });
}

}  // namespace detail
}  // namespace qv
