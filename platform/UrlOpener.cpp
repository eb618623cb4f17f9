#include "platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/Log.h"

extern char** environ;

namespace qv {
namespace {
// Only `text` is folded to lower case, so `prefix` must already be lower case or its capitals
// never match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}
}  // namespace

bool UrlOpener::IsWebAddress(std::string_view address) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (StartsWithNoCase(address, scheme) && address.size() > scheme.size()) return true;
    }
    return false;
}

void UrlOpener::Open(const std::string& address) {
    if (!IsWebAddress(address)) {
        Log("Not opening \"" + address + "\": only http and https addresses are opened");
        return;
    }
    // A button held down or a script gone wrong must not open a browser window a frame.
    const auto now = std::chrono::steady_clock::now();
    while (!recent_.empty() && now - recent_.front() >= std::chrono::seconds(1)) recent_.pop_front();
    if (recent_.size() >= static_cast<size_t>(kOpensPerSecond)) {
        if (!dropping_)
            Log("Not opening " + address + ": " + std::to_string(kOpensPerSecond) +
                " addresses were opened in the last second");
        dropping_ = true;
        return;
    }
    dropping_ = false;
    recent_.push_back(now);
    Launch(address);
}

std::unique_ptr<UrlOpener> UrlOpener::Fallback() {
    return std::make_unique<RecordingUrlOpener>();
}

void RecordingUrlOpener::Launch(const std::string& address) {
    opened.push_back(address);
    Log("Open address: " + address);
}

void XdgUrlOpener::Launch(const std::string& address) {
    // An argument vector, never a command line: the address reaches xdg-open as it is, whatever
    // quotes, semicolons or dollar signs it holds.
    std::string program = "xdg-open";
    // argv takes pointers to mutable characters, hence the local copies.
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so `rc` is tested here and not errno.
    if (rc == ENOENT) {
        Log("Cannot open " + address + ": xdg-open was not found (install xdg-utils)");
        return;
    }
    if (rc != 0) {
        Log("Cannot open " + address + ": xdg-open could not be started (" + std::strerror(rc) + ")");
        return;
    }
    // xdg-open may stay until the browser it started closes; its exit status tells us nothing
    // we would act on.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, so EINTR retries; giving up then would leave the exited
        // child a zombie. `pid` is captured by value because the detached thread can outlive this
        // call.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace qv
