/*
 * Connects the engine to the page's canvas, sound and input. Open builds the window, GL context,
 * renderer and mixer, then gives the engine's render and audio systems thin forwarding backends,
 * so the real ones stay owned here. For a picture, PollInput refits the canvas and passes events
 * to the mapper, StepsDue asks the step bank how many steps to run, and Present draws. Steps and
 * size changes both raise redraw_, which lets Present skip a picture when nothing changed.
 */
#include "platform/web/WebFrontEnd.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiEventSystem.h"

namespace qv::web {
namespace {

// The render system takes ownership of its backend, so it gets this wrapper while the front end
// keeps the renderer. The reference must stay valid until the backend is replaced.
class ForwardRender final : public RenderBackend {
  public:
    explicit ForwardRender(desktop::GlRenderer& r) : r_(r) {}
    void Submit(const FrameDescription& f) override { r_.Submit(f); }

  private:
    desktop::GlRenderer& r_;
};
class ForwardAudio final : public AudioBackend {
  public:
    explicit ForwardAudio(desktop::MixerAudio& a) : a_(a) {}
    void Start(const AudioVoice& v) override { a_.Start(v); }
    void Stop(uint64_t id) override { a_.Stop(id); }
    void SetPaused(bool paused) override { a_.SetPaused(paused); }

  private:
    desktop::MixerAudio& a_;
};

}  // namespace

WebFrontEnd::WebFrontEnd(WebOptions options) : options_(options) {}

// The backends are detached first because they refer to the renderer and mixer freed next. The
// renderer goes while its GL context still exists, and the context before its window. Window and
// context are checked since Open may have thrown before making them.
WebFrontEnd::~WebFrontEnd() {
    Engine& e = Engine::Get();
    if (auto* r = e.FindSubsystem<RenderSystem>()) r->SetBackend(nullptr);
    if (auto* a = e.FindSubsystem<AudioSystem>()) a->SetBackend(nullptr);
    audio_.reset();
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_AUDIO);
}

void WebFrontEnd::Open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw Error(std::string("no canvas: ") + SDL_GetError());
    // Only the canvas is essential: missing controllers or sound are logged and the game still
    // opens.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log(std::string("No game controllers: ") + SDL_GetError());
    // An ES 3.0 context is what SDL maps to WebGL 2. These attributes affect only windows and
    // contexts created after them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    window_ = SDL_CreateWindow("Quorvel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h)),
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (!window_ || !context_) throw Error(std::string("this browser has no WebGL 2: ") + SDL_GetError());
    renderer_ = std::make_unique<desktop::GlRenderer>();
    // Web Audio, which the browser starts only after the player's first tap or key (the page
    // resumes it then). Started here, so the mixer does not look for the desktop's sound servers.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) Log(std::string("No Web Audio: ") + SDL_GetError());
    audio_ = std::make_unique<desktop::MixerAudio>();
    const Prefs& prefs = Prefs::Get();
    musicVolume_ = prefs.GetFloat("audio.musicVolume", 0.8f);
    effectsVolume_ = prefs.GetFloat("audio.effectsVolume", 1.0f);
    muted_ = prefs.GetInt("audio.muted", 0) != 0;
    audio_->SetVolumes(musicVolume_, effectsVolume_, muted_);
    Engine& e = Engine::Get();
    e.GetSubsystem<RenderSystem>().SetBackend(std::make_unique<ForwardRender>(*renderer_));
    e.GetSubsystem<AudioSystem>().SetBackend(std::make_unique<ForwardAudio>(*audio_));
    // Needs the window, and gives the mapper and the UI their first size.
    FitToPage();
    bank_ = StepBank(options_.stepSeconds, options_.maxStepsPerPicture, options_.frames);
    // Read last, so the time spent opening is not counted as steps.
    lastTick_ = emscripten_get_now();
}

PixelSize WebFrontEnd::DrawableSize() const {
    PixelSize size;
    SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
    return size;
}

// The page's CSS makes the canvas fill it; the drawable follows its size and pixel ratio.
void WebFrontEnd::FitToPage() {
    // Sizes are kept to at least 1, while the remembered ones start at 0, so the first call cannot
    // take the early return below.
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    const int cssW = std::max(1, static_cast<int>(std::lround(w)));
    const int cssH = std::max(1, static_cast<int>(std::lround(h)));
    const double ratio = emscripten_get_device_pixel_ratio();
    if (cssW == cssWidth_ && cssH == cssHeight_ && ratio == pixelRatio_) return;
    cssWidth_ = cssW;
    cssHeight_ = cssH;
    pixelRatio_ = ratio;
    SDL_SetWindowSize(window_, cssW, cssH);
    // Read after the resize, so it reports the new drawable. With a pixel ratio of 2, an 800 by
    // 600 canvas has a 1600 by 1200 drawable; the mapper needs both sizes, the UI only the
    // drawable's.
    const PixelSize px = DrawableSize();
    const Vec2 drawable{static_cast<float>(px.width), static_cast<float>(px.height)};
    mapper_.SetWindow({static_cast<float>(cssW), static_cast<float>(cssH)}, drawable);
    Engine::Get().GetSubsystem<UiEventSystem>().SetScreenSize(drawable);
    redraw_ = true;
}

// Refits before reading events, so they are mapped with the current size. Returns false once the
// bank's step limit is used up, which ends the run.
bool WebFrontEnd::PollInput(InputQueue& queue) {
    FitToPage();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_CONTROLLERDEVICEADDED:
                // SDL sends a controller's button and axis events only once it is opened. Here
                // `which` is a device index; in the removal event it is an instance id, hence the
                // lookup there.
                if (!SDL_GameControllerOpen(ev.cdevice.which))
                    Log(std::string("Controller: ") + SDL_GetError());
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (SDL_GameController* c = SDL_GameControllerFromInstanceID(ev.cdevice.which))
                    SDL_GameControllerClose(c);
                break;
            case SDL_KEYDOWN:
                // Key repeat is ignored, or holding M would flip the sound on and off. The mapper
                // still receives the key.
                if (!ev.key.repeat && ev.key.keysym.sym == SDLK_m) ToggleMute();
                mapper_.Handle(ev, queue);
                break;
            default:
                mapper_.Handle(ev, queue);
                break;
        }
    }
    return !bank_.Spent();
}

int WebFrontEnd::StepsDue() {
    const double now = emscripten_get_now();
    // A hidden tab stalls the animation frames: the bank's cap keeps it from jumping on return.
    const int steps = options_.stepsPerPicture > 0 ? bank_.Take(options_.stepsPerPicture)
                                                   : bank_.Due((now - lastTick_) / 1000.0);
    lastTick_ = now;
    if (steps > 0) redraw_ = true;
    return steps;
}

void WebFrontEnd::Present() {
    // Without a new step, a resize or work pending in the renderer, the canvas keeps its last
    // picture.
    if (!redraw_ && !renderer_->HasPending()) return;
    redraw_ = false;
    const PixelSize size = DrawableSize();
    audio_->SetListener(renderer_->Frame().camera.listener);
    renderer_->Draw(size.width, size.height);
    // The browser shows the canvas when the animation frame returns; no swap to ask for.
    if (afterPicture_) afterPicture_();
}

// Samples the centre of each cell in a 32 by 24 grid: on a 640 pixel wide buffer, x runs from 10
// to 630 in steps of 20. Alpha is left out of the comparison. Call it while the picture is still
// in the drawing buffer, as in the after-picture hook.
int WebFrontEnd::CountColours() const {
    const PixelSize size = DrawableSize();
    std::set<uint32_t> colours;
    for (int gy = 0; gy < 24; ++gy) {
        for (int gx = 0; gx < 32; ++gx) {
            uint8_t px[4] = {};
            glReadPixels(size.width * (2 * gx + 1) / 64, size.height * (2 * gy + 1) / 48, 1, 1, GL_RGBA,
                         GL_UNSIGNED_BYTE, px);
            colours.insert(uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
        }
    }
    return static_cast<int>(colours.size());
}

void WebFrontEnd::WaitForPicture() const {
    uint8_t px[4] = {};
    // The pixel's value is not used; the read itself forces the wait.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
}

// Returns false before Open has made the renderer. Otherwise it draws again first, because the
// browser may clear the drawing buffer once it has shown it.
bool WebFrontEnd::Capture(FrameImage& out) const {
    if (!renderer_) return false;
    const PixelSize size = DrawableSize();
    renderer_->Redraw(size.width, size.height);
    // WebGL reads RGBA only; the picture keeps RGB.
    std::vector<uint8_t> rgba(static_cast<size_t>(size.width) * size.height * 4);
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    out.width = size.width;
    out.height = size.height;
    out.rgb.resize(static_cast<size_t>(size.width) * size.height * 3);
    for (int y = 0; y < size.height; ++y) {
        // GL returns the bottom row first and the image stores the top row first: at height 480,
        // output row 0 comes from row 479.
        const uint8_t* from = &rgba[static_cast<size_t>(size.height - 1 - y) * size.width * 4];
        uint8_t* to = &out.rgb[static_cast<size_t>(y) * size.width * 3];
        for (int x = 0; x < size.width; ++x) {
            to[x * 3] = from[x * 4];
            to[x * 3 + 1] = from[x * 4 + 1];
            to[x * 3 + 2] = from[x * 4 + 2];
        }
    }
    return true;
}

void WebFrontEnd::ToggleMute() {
    // The volumes themselves are kept, so unmuting restores them. Open reads the same preference
    // key.
    muted_ = !muted_;
    Prefs::Get().SetInt("audio.muted", muted_ ? 1 : 0);
    audio_->SetVolumes(musicVolume_, effectsVolume_, muted_);
}

}  // namespace qv::web
