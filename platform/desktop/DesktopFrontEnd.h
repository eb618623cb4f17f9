#pragma once
/// The SDL2 desktop front end: a resizable high-DPI window with an OpenGL 3.3 core context
/// (vsync, MSAA when the display offers it), the GL renderer plugged into the render subsystem,
/// the SDL2_mixer backend plugged into the audio system, and SDL input mapped onto the engine's
/// queue. It runs the game on the fixed step: each picture runs as many steps as the wall clock
/// has accumulated, at most `maxStepsPerPicture` (so a stall slows the game down).
///
/// Keys of its own: F11 and Alt+Enter toggle fullscreen, M mutes. Settings in the preferences
/// store: "audio.musicVolume" and "audio.effectsVolume" (floats 0..1), "audio.muted" (int 0/1),
/// "desktop.pauseOnFocusLoss" (int, 1 by default: losing focus sets the time scale to 0).
#include <SDL.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "engine/Input.h"
#include "platform/FrontEnd.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/InputMapper.h"
#include "platform/desktop/MixerAudio.h"

namespace qv::desktop {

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
    /// Times every picture (`FrameTimes`): each is finished (glFinish) after its swap, so its time
    /// is the whole frame, from the input poll through the steps to the shown picture.
    bool timeFrames = false;
};

/// One presented picture's cost: the steps it ran and the wall time from the input poll before
/// them to the finished picture (waiting for the next step is not counted).
struct FrameTime {
    long long frame = 0;  ///< the engine's step count once the picture was shown
    int steps = 0;
    double milliseconds = 0;
    double shownAt = 0;  ///< wall clock (seconds since 1970) when it was finished
};

class DesktopFrontEnd final : public FrontEnd {
  public:
    explicit DesktopFrontEnd(DesktopOptions options);
    ~DesktopFrontEnd() override;
    DesktopFrontEnd(const DesktopFrontEnd&) = delete;
    DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

    /// Opens the window, the GL renderer and the mixer, and plugs them into the engine. Throws
    /// NoDisplay without a display, qv::Error for any other failure (a shader error names its file).
    void Open() override;
    /// Feeds pending SDL events into `queue`; false once the window was closed or the frame
    /// budget is spent.
    bool PollInput(InputQueue& queue) override;
    double StepSeconds() const override { return options_.stepSeconds; }
    /// Fixed steps to run before the next picture (0 when no step is due yet; waits a little then).
    int StepsDue() override;
    /// Draws the latest frame description and shows it (nothing new to draw: nothing happens).
    void Present() override;
    PixelSize DrawableSize() const override;
    AudioBackend& Audio() override { return *audio_; }
    /// The last presented picture, drawn again from its description.
    bool Capture(FrameImage& out) const override;

    MixerAudio& Mixer() { return *audio_; }
    GlRenderer& Renderer() { return *renderer_; }
    SDL_Window* Window() const { return window_; }
    InputMapper& Mapper() { return mapper_; }
    long long StepsTaken() const { return steps_; }
    /// Every picture's time so far, when `timeFrames` is set.
    const std::vector<FrameTime>& FrameTimes() const { return frameTimes_; }
    /// Writes FrameTimes() as text: a header line, then "frame steps milliseconds shown_at" a
    /// picture (shown_at on the wall clock, so a script that started the program can tell how
    /// long it took to its first picture).
    /// Throws qv::Error when the file cannot be written.
    void WriteFrameTimes(const std::string& file) const;

    /// Tests: called first in every PollInput with the steps taken so far (to push SDL events at
    /// a known step); empty turns it off.
    static void SetPollHookForTests(std::function<void(long long steps)> hook);

    /// Writes an RGB picture as a PNG; throws qv::Error when the file cannot be written.
    static void SavePng(const FrameImage& picture, const std::string& file);

  private:
    void ToggleFullscreen();
    void OnFocus(bool gained);
    void ToggleMute();
    void SyncSizes();

    DesktopOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<MixerAudio> audio_;
    InputMapper mapper_;
    bool videoInit_ = false;
    Uint64 lastTick_ = 0;
    double banked_ = 0;
    bool focusPaused_ = false;
    double timeScaleBeforeFocusLoss_ = 1;
    bool muted_ = false;
    long long steps_ = 0;
    bool redraw_ = true;  ///< a step ran or the window changed since the last picture
    float musicVolume_ = 0.8f, effectsVolume_ = 1.0f;
    Uint64 frameStart_ = 0;
    int stepsSincePicture_ = 0;
    std::vector<FrameTime> frameTimes_;
};

}  // namespace qv::desktop
