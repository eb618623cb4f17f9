#pragma once
/// The browser front end: the page's canvas with a WebGL 2 context (the desktop GL renderer,
/// compiled for OpenGL ES 3), SDL2_mixer on Web Audio, and SDL input mapped as on the desktop
/// (mouse and touch are the finger; keys and controllers as there). The browser's animation
/// frame calls the program once a picture; each picture runs the fixed steps the clock has
/// accumulated, at most `maxStepsPerPicture`, or exactly `stepsPerPicture` when that is set (a
/// scripted run that should not wait for the wall clock).
///
/// The canvas fills the page at any shape; its drawable is the page's size times the device
/// pixel ratio, so a high-DPI screen gets sharp pictures. Settings in the preferences store, as
/// on the desktop: "audio.musicVolume", "audio.effectsVolume", "audio.muted" (M toggles it).
#include <SDL.h>

#include <functional>
#include <memory>

#include "platform/FrontEnd.h"
#include "platform/StepBank.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/InputMapper.h"
#include "platform/desktop/MixerAudio.h"

namespace qv::web {

struct WebOptions {
    double stepSeconds = 1.0 / 60;
    int maxStepsPerPicture = 4;
    int stepsPerPicture = 0;  ///< 0: as the wall clock asks
    long long frames = 0;     ///< steps before the run is over; 0: never
};

class WebFrontEnd final : public FrontEnd {
  public:
    explicit WebFrontEnd(WebOptions options);
    ~WebFrontEnd() override;
    WebFrontEnd(const WebFrontEnd&) = delete;
    WebFrontEnd& operator=(const WebFrontEnd&) = delete;

    /// Makes the WebGL 2 context on the page's canvas; throws qv::Error when the browser has none.
    void Open() override;
    bool PollInput(InputQueue& queue) override;
    double StepSeconds() const override { return options_.stepSeconds; }
    int StepsDue() override;
    void Present() override;
    PixelSize DrawableSize() const override;
    AudioBackend& Audio() { return *audio_; }
    bool Capture(FrameImage& out) const override;

    long long StepsTaken() const { return bank_.Taken(); }
    /// Called once after each picture is drawn, while its pixels are still in the drawing buffer.
    void SetAfterPicture(std::function<void()> hook) { afterPicture_ = std::move(hook); }
    /// Distinct colours among a grid of the drawing buffer's pixels (1 for a blank picture).
    int CountColours() const;
    /// Returns once the browser's GL has drawn the picture: WebGL queues the drawing and runs it
    /// later, a read of one pixel has to wait for it.
    void WaitForPicture() const;

  private:
    void FitToPage();
    void ToggleMute();

    WebOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<desktop::GlRenderer> renderer_;
    std::unique_ptr<desktop::MixerAudio> audio_;
    desktop::InputMapper mapper_;
    double lastTick_ = 0;
    StepBank bank_;
    bool redraw_ = true;
    bool muted_ = false;
    float musicVolume_ = 0.8f, effectsVolume_ = 1.0f;
    int cssWidth_ = 0, cssHeight_ = 0;
    double pixelRatio_ = 0;
    std::function<void()> afterPicture_;
};

}  // namespace qv::web
