#pragma once
/// The SDL2 desktop front end. What it does:
///  - a resizable high-DPI window (1280x720 unless told) with an OpenGL 3.3 core context: vsync,
///    multisampling when the display offers it on real hardware (never on software GL)
///  - the GL renderer as the render subsystem's backend, the SDL2_mixer backend as the audio
///    system's (a machine without a sound device runs silent with one log line)
///  - SDL input onto the engine's queue: left mouse, touch, the space bar and a controller's A
///    button are the primary pointer; controllers are opened as they are plugged in
///  - its own keys: F11 and Alt+Enter toggle fullscreen, M mutes (kept in the settings)
///  - losing the focus pauses the run (time scale 0) when the settings say so
///  - the fixed step: each picture runs as many steps as the wall clock has accumulated, at most
///    `maxStepsPerPicture` (so a stall slows the game down instead of jumping)
///  - optional frame timing, and the capture of the last picture
///
/// This header and DesktopSettings.h are the folder's public headers: they include neither SDL
/// nor GL, so the program that opens the window sees only FrontEnd and this factory.
#include <functional>
#include <memory>
#include <string>

#include "engine/Error.h"
#include "platform/FrontEnd.h"
#include "platform/desktop/DesktopSettings.h"

struct SDL_Window;

namespace qv::desktop {

class GlRenderer;

/// There is no display to open a window on (no X or Wayland server).
class NoDisplay : public Error {
  public:
    using Error::Error;
};

struct DesktopOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    double stepSeconds = 1.0 / 60;
    int maxStepsPerPicture = 4;
    bool vsync = true;
    long long frames = 0;     ///< steps to run before the run is over; 0: until the window closes
    bool debugLines = false;  ///< draw the development lines (button slide paths); off for players
    /// Times every picture (see WriteFrameTimes): each is finished (glFinish) after its swap, so
    /// its time is the whole frame, from the input poll through the steps to the shown picture.
    bool timeFrames = false;
};

class DesktopFrontEnd : public FrontEnd {
  public:
    /// Open() opens the window, the GL renderer and the mixer, and plugs them into the engine.
    /// It throws NoDisplay without a display, qv::Error for any other failure (a shader error
    /// names its file). PollInput is false once the window was closed or the `frames` budget is
    /// spent; StepsDue waits a little when no step is due yet; Present draws the latest frame
    /// description (nothing new: nothing happens); Capture draws the last picture again from its
    /// description and reads it back.

    /// Writes every picture's time so far (with `timeFrames`) as text: a header line, then
    /// "frame steps milliseconds shown_at" a picture: the engine's step count once it was shown,
    /// the steps it ran, the wall time from the input poll before them to the finished picture
    /// (waiting for the next step not counted), and the wall clock in seconds since 1970 when it
    /// was finished (so a script that started the program can tell how long its first picture
    /// took). Throws qv::Error when the file cannot be written.
    virtual void WriteFrameTimes(const std::string& file) const = 0;

    /// The parts, for tests and benchmarks that look past the frame description; once opened.
    virtual GlRenderer& Renderer() = 0;
    virtual SDL_Window* Window() const = 0;

    /// Tests: called first in every PollInput with the steps taken so far (to push SDL events at
    /// a known step); empty turns it off.
    static void SetPollHookForTests(std::function<void(long long steps)> hook);
};

/// A desktop front end, not yet open, that applies and changes `settings` (never null).
std::unique_ptr<DesktopFrontEnd> MakeDesktopFrontEnd(const DesktopOptions& options,
                                                     std::unique_ptr<DesktopSettings> settings);

/// The entries of the window module (quorvel-desktop.so), which the program loads when a
/// window is asked for. This one: a front end, not yet open, keeping its settings in the
/// preferences store; the caller owns it. Throws what MakeDesktopFrontEnd throws.
extern "C" DesktopFrontEnd* QuorvelMakeDesktopFrontEnd(const DesktopOptions* options);

/// Shows `line` in a modal message box and waits for the player to close it. Without a display
/// (or when SDL cannot show one) nothing happens; QUORVEL_NO_MESSAGE_BOX=1 in the environment
/// turns it off, for scripts and tests that start window runs which may fail.
extern "C" void QuorvelShowErrorBox(const char* line);

}  // namespace qv::desktop
