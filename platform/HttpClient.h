#pragma once
/// HTTP GET for the game: each request runs on its own worker thread with its own curl handle,
/// and the frame loop awaits its `Completion` from a timed sequence (`co_await Await(r.Done())`).
///
/// Every request is bounded: a connect timeout and a total timeout (libcurl's own default total
/// is "never"), a cap on the reply size counted as the bytes arrive, http and https only (also
/// for redirects, which are few), TLS verification on, the loopback address never sent through
/// a proxy. Any failure, a status of 400 or more included, ends in a non-empty error text.
///
/// The network is off until the program turns it on, so a test or a headless run without an
/// advert server never reaches outside the machine: a request then fails at once with an error.
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Sequence.h"

namespace qv {

struct HttpLimits {
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{15000};
    size_t maxReplyBytes = 64 * 1024;
    long maxRedirects = 3;
};

struct HttpReply {
    std::string error;  ///< empty on success; a line a developer can act on otherwise
    long status = 0;    ///< the last HTTP status received, 0 when none
    std::string body;   ///< the reply's bytes (empty on failure)
};

namespace detail {
struct HttpTransfer;
}

/// One GET in flight or finished. Move-only; destroying it cancels a transfer still running
/// (the worker notices at once and ends; its thread is joined by the client).
class HttpRequest {
  public:
    HttpRequest() = default;
    explicit HttpRequest(std::shared_ptr<detail::HttpTransfer> t) : transfer_(std::move(t)) {}
    HttpRequest(HttpRequest&&) noexcept = default;
    HttpRequest& operator=(HttpRequest&& o) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    /// Marked done (from the worker) when the reply or the failure is in.
    std::shared_ptr<const Completion> Done() const;
    bool Finished() const;
    /// Blocks until finished (tests, and the deterministic mode of headless runs).
    void Wait() const;
    /// The outcome; valid once Finished().
    const HttpReply& Reply() const;
    /// Ends the transfer now with the error "cancelled" (if it has not finished yet).
    void Cancel();

  private:
    std::shared_ptr<detail::HttpTransfer> transfer_;
};

class HttpClient {
  public:
    HttpClient();
    ~HttpClient();  ///< cancels and joins every transfer
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Off (the default): every request fails at once with an error and makes no connection.
    void SetNetworkEnabled(bool on);
    bool NetworkEnabled() const;
    void SetLimits(const HttpLimits& limits);
    /// When on, `Get` returns only once the transfer has finished, so the frame after the one
    /// that asked sees the outcome whatever the wall clock did (headless runs).
    void SetFinishBeforeReturn(bool on);

    /// Starts a GET of `url`.
    HttpRequest Get(const std::string& url);
    /// Shutdown: every running transfer ends now (error "cancelled") and its thread is joined.
    void CancelAll();
    /// Transfers whose threads are still running (joined lazily).
    size_t Running();

  private:
    void Reap(bool all);

    mutable std::mutex mutex_;
    bool network_ = false;
    bool finishBeforeReturn_ = false;
    HttpLimits limits_;
    struct Worker {
        std::shared_ptr<detail::HttpTransfer> transfer;
        std::thread thread;
    };
    std::vector<Worker> workers_;
};

/// The process's client (made on first use, cancelled and joined at exit).
HttpClient& Http();

/// A query value with every byte but the unreserved ones (letters, digits, "-._~") written as
/// %XX, so a value can never add a parameter or change the path ("Quorvel" and "1.0" stay as
/// they are).
std::string EscapeQueryValue(std::string_view value);

}  // namespace qv
