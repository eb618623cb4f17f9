/* libcurl's entry points for the browser build, which has no sockets: every transfer fails at
 * once, so a request made anyway ends in an error the game already handles. */
#include <curl/curl.h>

/* Succeeds so that start-up can go on; failure comes when a transfer is tried. */
CURLcode curl_global_init(long flags) {
    (void)flags;
    return CURLE_OK;
}
/* NULL is libcurl's own sign of failure, so callers should check it before using the handle. */
CURL* curl_easy_init(void) { return NULL; }
void curl_easy_cleanup(CURL* handle) { (void)handle; }
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    (void)handle;
    (void)option;
    return CURLE_UNSUPPORTED_PROTOCOL;
}
/* The caller's output argument is never written, so its value must not be used after this error. */
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    (void)handle;
    (void)info;
    return CURLE_UNSUPPORTED_PROTOCOL;
}
/* The same text for every code, CURLE_OK included; it is static and must not be freed. */
const char* curl_easy_strerror(CURLcode code) {
    (void)code;
    return "no network transfers in the browser build";
}
CURLM* curl_multi_init(void) { return NULL; }
CURLMcode curl_multi_cleanup(CURLM* multi) {
    (void)multi;
    return CURLM_OK;
}
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
    (void)multi;
    (void)handle;
    return CURLM_BAD_HANDLE;
}
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
    (void)multi;
    (void)handle;
    return CURLM_OK;
}
/* Zeroing the count lets a loop that waits for running transfers end. */
CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    (void)multi;
    if (running) *running = 0;
    return CURLM_BAD_HANDLE;
}
/* Returns at once without waiting for `timeout`, so a loop that ignores the error would spin. */
CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd fds[], unsigned int count, int timeout, int* ready) {
    (void)multi;
    (void)fds;
    (void)count;
    (void)timeout;
    if (ready) *ready = 0;
    return CURLM_BAD_HANDLE;
}
CURLMcode curl_multi_wakeup(CURLM* multi) {
    (void)multi;
    return CURLM_OK;
}
/* NULL with an empty queue means no finished transfer to collect. */
CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
    (void)multi;
    if (queued) *queued = 0;
    return NULL;
}
