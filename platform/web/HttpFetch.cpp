// HTTP transfers in the browser, through its fetch (Emscripten's Fetch API): no sockets and no
// threads in the page, so the transfer runs in the browser and finishes in a callback on the
// page's thread. The limits are the client's own where the browser lets them be: the total
// timeout, the reply's size, http and https only. The browser follows redirects itself and
// sends a cross-origin request only where the server allows this page (CORS).
#include <emscripten/fetch.h>

#include <strings.h>
#include <cstring>

#include "platform/HttpTransfer.h"

namespace qv::detail {
namespace {

bool IsHttpAddress(const std::string& url) {
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

void Finished(emscripten_fetch_t* fetch) {
    auto* held = static_cast<std::shared_ptr<HttpTransfer>*>(fetch->userData);
    HttpTransfer& t = **held;
    t.reply.status = fetch->status;
    if (t.cancel.load()) {
        t.reply.error = "cancelled";
    } else if (fetch->status == 0) {
        t.reply.error = "the browser's fetch of " + t.url +
                        " failed (no connection, a timeout, or the server does not allow this page)";
    } else if (fetch->numBytes > t.limits.maxReplyBytes) {
        t.reply.error = TooLargeError(t.limits);
    } else if (std::string status = StatusError(fetch->status); !status.empty()) {
        t.reply.error = std::move(status);
    } else {
        t.reply.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    emscripten_fetch_close(fetch);
    t.Finish();
    delete held;
}

}  // namespace

std::thread StartTransfer(const std::shared_ptr<HttpTransfer>& t) {
    if (!IsHttpAddress(t->url)) {
        t->reply.error = "only http:// and https:// addresses are fetched";
        t->Finish();
        return {};
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(t->limits.totalTimeout.count());
    attr.onsuccess = Finished;
    attr.onerror = Finished;
    // The transfer lives until the browser's callback, whoever drops the request before.
    attr.userData = new std::shared_ptr<HttpTransfer>(t);
    emscripten_fetch(&attr, t->url.c_str());
    return {};
}

}  // namespace qv::detail
