#pragma once
/// Opening an address in the system's browser (or the store application it hands it to). Only
/// http and https addresses are opened; anything else is refused with one log line, so no
/// configured or shared text can start a local program or pass an option to the opener. The
/// desktop opener starts `xdg-open` with the address as one argument, never through a shell;
/// headless runs and tests record the address instead. The process's opener is
/// `Service<UrlOpener>`: a RecordingUrlOpener until one is installed.
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Service.h"

namespace qv {

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;

    /// Opens `address` when it is a web address; never blocks, never throws. A failure to open
    /// is one log line (the game goes on as if the page had been shown). At most
    /// kOpensPerSecond addresses open in any second; the ones past that are dropped, with one
    /// log line for each burst.
    void Open(const std::string& address);
    static constexpr int kOpensPerSecond = 3;

    /// True for "http://" or "https://" (scheme in any case) followed by at least one character.
    static bool IsWebAddress(std::string_view address);

    /// What `Service<UrlOpener>` gives while none is installed: a fresh RecordingUrlOpener.
    static std::unique_ptr<UrlOpener> Fallback();

  protected:
    /// Opens a checked web address.
    virtual void Launch(const std::string& address) = 0;

  private:
    std::deque<std::chrono::steady_clock::time_point> recent_;  // the opens of the last second
    bool dropping_ = false;
};

/// Headless runs and tests: keeps every address it was asked to open, in order, and logs
/// "Open address: " + the address.
class RecordingUrlOpener : public UrlOpener {
  public:
    std::vector<std::string> opened;

  protected:
    void Launch(const std::string& address) override;
};

/// The desktop: `xdg-open ADDRESS` through posix_spawnp. The child is reaped on a thread of its
/// own, so the frame loop never waits for it. A missing `xdg-open` is one log line.
class XdgUrlOpener : public UrlOpener {
  protected:
    void Launch(const std::string& address) override;
};

}  // namespace qv
