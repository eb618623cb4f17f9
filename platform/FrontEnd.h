#pragma once
/// The front end: what the program's one loop (app/) talks to. The headless runner and the
/// desktop window implement it; the loop is the same for both:
///
///   frontEnd.Open();
///   while (frontEnd.PollInput(engine.PendingInput())) {
///       for (int n = frontEnd.StepsDue(); n > 0; --n) engine.Step();   // fixed steps
///       frontEnd.Present();
///   }
///
/// Front ends never see scene objects beyond what the engine hands them (input queue, the
/// render subsystem's frame description, the audio timeline through AudioBackend). A front end
/// that draws or sounds plugs its backends into the render and audio subsystems when it opens
/// and takes them out when it goes; headless, the engine's null backends stay. The program
/// lends the front end it runs to `Service<FrontEnd>` for the run, so the game reads the last
/// picture (Capture) without knowing which front end it is.
#include <cstdint>
#include <vector>

#include "engine/Input.h"
#include "engine/Service.h"

namespace qv {

/// A picture in 8-bit RGB, rows from the top.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  ///< width * height * 3 bytes
};

struct PixelSize {
    int width = 0;
    int height = 0;
};

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;

    /// Gets ready to run (a window, a GL context, an audio device). Throws qv::Error with one
    /// line a player can act on when it cannot.
    virtual void Open() = 0;
    /// Moves what the player did since the last call into `queue`. False when the run is over
    /// (the window closed, the frame budget spent).
    virtual bool PollInput(InputQueue& queue) = 0;
    /// The fixed step both scaled and real time advance by, in seconds.
    virtual double StepSeconds() const = 0;
    /// Engine steps to run before the next Present: 1 headless; on the desktop as many as the
    /// wall clock has accumulated, capped (0 when no step is due yet).
    virtual int StepsDue() = 0;
    /// Shows the frame just stepped.
    virtual void Present() = 0;
    /// The drawable's size in pixels (on high-DPI screens larger than the window's size).
    virtual PixelSize DrawableSize() const = 0;
    /// The last presented picture; false when there is none (nothing presented, no window).
    virtual bool Capture(FrameImage& out) const = 0;
};

}  // namespace qv
