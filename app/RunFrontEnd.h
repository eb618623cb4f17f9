#pragma once
/// The front end a run plays on, made from the command line's choice: the headless runner or the
/// game window. The options are handed in when it is made; what only the window does (picture
/// times, saving a picture) is reached here, so the rest of the program sees a FrontEnd.
#include <memory>
#include <string>

#include "platform/FrontEnd.h"
#include "platform/Headless.h"

namespace qv {

namespace desktop {
class DesktopFrontEnd;
}

/// What the command line says about the window.
struct WindowChoice {
    std::string size;  ///< "WxH"; empty: the window's default
    bool fullscreen = false;
    long long frames = 0;  ///< steps before the run is over; 0: until the window closes
    bool debugLines = false;
    bool timeFrames = false;  ///< `--frame-times`: time every picture (vsync off)
};

class RunFrontEnd {
  public:
    /// The headless runner.
    explicit RunFrontEnd(const HeadlessOptions& run);
    /// The game window (not open yet).
    explicit RunFrontEnd(const WindowChoice& window);
    ~RunFrontEnd();
    RunFrontEnd(const RunFrontEnd&) = delete;
    RunFrontEnd& operator=(const RunFrontEnd&) = delete;

    FrontEnd& Get() { return *frontEnd_; }
    /// "headless" or "desktop", as a recording names the front end it was made on.
    const char* Kind() const { return window_ ? "desktop" : "headless"; }
    /// Opens it. Without a display the window's error says so and how to run without one.
    void Open();
    /// Writes the window's picture times; throws qv::Error when this front end keeps none.
    void WriteFrameTimes(const std::string& file) const;
    /// Writes the last presented picture as a PNG; throws qv::Error when there is none or the
    /// file cannot be written.
    void SaveCapture(const std::string& file) const;

  private:
    std::unique_ptr<FrontEnd> frontEnd_;
    desktop::DesktopFrontEnd* window_ = nullptr;  ///< frontEnd_ when it is the window
};

}  // namespace qv
