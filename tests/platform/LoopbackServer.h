#pragma once
// An HTTP server on 127.0.0.1 (a free port picked by the system) serving the replies the
// advert configuration tests need, plus sockets that accept and never answer or refuse. Nothing
// here reaches outside the machine.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace qv::test {

class LoopbackServer {
  public:
    /// Path "/ad/show.php" answers as `mode` says (settable any time); other paths:
    /// "/slow" (answers after `slowMillis`), "/huge" (10 MiB chunked), "/to-file" (redirect to
    /// file://), "/status/N" (status N with a good body), "/echo" (the query string as body).
    LoopbackServer() {
        server_.Get("/ad/show.php", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                lastQuery_ = req.target;
            }
            ++hits;
            switch (mode.load()) {
                case Mode::Slow:
                    return Slow(res);
                case Mode::Huge:
                    return Huge(res);
                case Mode::ToFile:
                    return res.set_redirect("file:///etc/hostname");
                case Mode::Body:
                    break;
            }
            res.status = status.load();
            std::lock_guard lock(mutex_);
            res.set_content(body_, "application/json");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) { Slow(res); });
        server_.Get("/huge", [this](const httplib::Request&, httplib::Response& res) { Huge(res); });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content(R"({"code":0,"data":{"showAdBar":1,"showInterstitial":2,"noAdCount":3}})",
                            "application/json");
        });
        server_.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.target, "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        stopping_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    /// What "/ad/show.php" does: answer `body` with `status`, answer late, send 10 MiB, or
    /// redirect to a file:// address.
    enum class Mode { Body, Slow, Huge, ToFile };

    int Port() const { return port_; }
    std::string LastQuery() {
        std::lock_guard lock(mutex_);
        return lastQuery_;
    }
    std::string Url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void SetBody(std::string body) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
    }

    std::atomic<Mode> mode{Mode::Body};
    std::atomic<int> status{200};
    std::atomic<int> hits{0};
    int slowMillis = 3000;

  private:
    void Slow(httplib::Response& res) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(slowMillis);
        while (std::chrono::steady_clock::now() < until && !stopping_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        res.set_content(R"({"code":0,"data":{"showAdBar":1,"showInterstitial":2,"noAdCount":3}})",
                        "application/json");
    }
    void Huge(httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [this](size_t offset, httplib::DataSink& sink) {
            static const std::string block(64 * 1024, ' ');
            if (stopping_ || offset >= 10u * 1024 * 1024) {
                sink.done();
                return true;
            }
            return sink.write(block.data(), block.size());
        });
    }

    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::string body_ = "{}";
    std::string lastQuery_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
};

/// A port on 127.0.0.1 that completes connections (the kernel's backlog) and never answers.
class SilentPort {
  public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    int fd_ = -1;
    int port_ = 0;
};

/// A port on 127.0.0.1 that nothing listens on (connections are refused).
inline std::string ClosedPortUrl() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
}

}  // namespace qv::test
