// HTTP transfers in the browser, through its fetch: no sockets and no threads in the page, so the
// transfer runs in the browser and finishes in a callback on the page's thread. The client's
// limits, as far as a page can set them:
//   - the total timeout bounds the whole request (an abort when it runs out); fetch has no
//     separate connect timeout, so a server that never answers is given up at the total;
//   - the reply's size: refused from its Content-Length, else cut while it streams in;
//   - http and https only, for the address and for where redirects lead: the browser follows
//     them itself (at most its own 20, not the client's cap) and only to http(s), and the final
//     address is checked again;
//   - cross-origin requests go only where the server allows this page (CORS).
#include <emscripten.h>

#include <strings.h>

#include <map>
#include <string>
#include <vector>

#include "platform/HttpTransfer.h"

namespace qv::detail {
namespace {

// How the browser's side ended (QuorvelFetchDone's `outcome`).
enum Outcome { kReplied = 0, kFailed = 1, kTimedOut = 2, kTooLarge = 3, kLeftHttp = 4 };

struct Pending {
    std::shared_ptr<HttpTransfer> transfer;
    std::vector<char> body;
};

std::map<int, Pending>& PendingFetches() {
    static std::map<int, Pending> pending;
    return pending;
}

bool IsHttpAddress(const std::string& url) {
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

// clang-format off
EM_JS(void, BrowserFetch, (int id, const char* url, double timeoutMs, double maxBytes), {
    const address = UTF8ToString(url);
    const controller = new AbortController();
    (Module.quorvelFetches = Module.quorvelFetches || {})[id] = controller;
    let timedOut = false;
    const timer = setTimeout(() => { timedOut = true; controller.abort(); }, timeoutMs);
    const finish = (status, outcome, bytes) => {
        clearTimeout(timer);
        delete Module.quorvelFetches[id];
        if (outcome !== 0) controller.abort();
        if (bytes && bytes.length) HEAPU8.set(bytes, Module._QuorvelFetchBuffer(id, bytes.length));
        Module._QuorvelFetchDone(id, status, outcome);
    };
    (async () => {
        let status = 0;
        try {
            const reply = await fetch(address, { redirect: "follow", signal: controller.signal, credentials: "omit", cache: "no-store" });
            status = reply.status;
            if (!/^https?:/i.test(reply.url || address)) return finish(status, 4, null);
            if (Number(reply.headers.get("Content-Length")) > maxBytes) return finish(status, 3, null);
            const parts = [];
            let total = 0;
            const reader = reply.body ? reply.body.getReader() : null;
            while (reader) {
                const part = await reader.read();
                if (part.done) break;
                total += part.value.length;
                if (total > maxBytes) return finish(status, 3, null);
                parts.push(part.value);
            }
            const bytes = new Uint8Array(total);
            let at = 0;
            for (const part of parts) { bytes.set(part, at); at += part.length; }
            finish(status, 0, bytes);
        } catch (error) {
            finish(status, timedOut ? 2 : 1, null);
        }
    })();
});
EM_JS(void, AbortBrowserFetch, (int id), {
    const controller = Module.quorvelFetches && Module.quorvelFetches[id];
    if (controller) controller.abort();
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* QuorvelFetchBuffer(int id, int size) {
    std::vector<char>& body = PendingFetches()[id].body;
    body.resize(static_cast<size_t>(size));
    return body.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void QuorvelFetchDone(int id, int status, int outcome) {
    auto found = PendingFetches().find(id);
    if (found == PendingFetches().end()) return;
    Pending done = std::move(found->second);
    PendingFetches().erase(found);
    HttpTransfer& t = *done.transfer;
    {
        std::lock_guard lock(t.mutex);
        t.wake = nullptr;
    }
    t.reply.status = status;
    const std::string& url = t.url;
    if (t.cancel.load()) {
        t.reply.error = "cancelled";
    } else if (outcome == kTimedOut) {
        t.reply.error = "the browser's fetch of " + url + " took longer than " +
                        std::to_string(t.limits.totalTimeout.count()) + " ms";
    } else if (outcome == kTooLarge) {
        t.reply.error = TooLargeError(t.limits);
    } else if (outcome == kLeftHttp) {
        t.reply.error = "the browser's fetch of " + url + " was redirected away from http and https";
    } else if (outcome != kReplied) {
        t.reply.error = "the browser's fetch of " + url +
                        " failed (no connection, or the server does not allow this page)";
    } else if (std::string problem = StatusError(status); !problem.empty()) {
        t.reply.error = std::move(problem);
    } else {
        t.reply.body.assign(done.body.begin(), done.body.end());
    }
    t.Finish();
}

std::thread StartTransfer(const std::shared_ptr<HttpTransfer>& t) {
    if (!IsHttpAddress(t->url)) {
        t->reply.error = "only http:// and https:// addresses are fetched";
        t->Finish();
        return {};
    }
    static int lastId = 0;
    const int id = ++lastId;
    PendingFetches()[id].transfer = t;
    {
        std::lock_guard lock(t->mutex);
        t->wake = [id] { AbortBrowserFetch(id); };
    }
    BrowserFetch(id, t->url.c_str(), static_cast<double>(t->limits.totalTimeout.count()),
                 static_cast<double>(t->limits.maxReplyBytes));
    return {};
}

}  // namespace qv::detail
