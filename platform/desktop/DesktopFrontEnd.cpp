#include "platform/desktop/DesktopFrontEnd.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiEventSystem.h"
#include "platform/RegularFile.h"
#include "platform/StepBank.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/InputMapper.h"
#include "platform/desktop/MediaLibraries.h"
#include "platform/desktop/MixerAudio.h"

namespace qv::desktop {
namespace {

/// The engine's subsystems own their backends; these pass calls on to the front end's.
class ForwardRender final : public RenderBackend {
  public:
    explicit ForwardRender(GlRenderer& r) : r_(r) {}
    void Submit(const FrameDescription& f) override { r_.Submit(f); }

  private:
    // A borrowed reference: the front end owns the renderer and detaches this forwarder before
    // destroying it.
    GlRenderer& r_;
};
class ForwardAudio final : public AudioBackend {
  public:
    explicit ForwardAudio(MixerAudio& a) : a_(a) {}
    void Start(const AudioVoice& v) override { a_.Start(v); }
    void Stop(uint64_t id) override { a_.Stop(id); }
    void SetPaused(bool paused) override { a_.SetPaused(paused); }
    void Place(uint64_t id, Vec3 position) override { a_.Place(id, position); }

  private:
    MixerAudio& a_;
};

/// A small emblem for the window: a gold diamond on night blue.
SDL_Surface* MakeIcon() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Distance counted in steps along x and y, which makes the shape a diamond: (16, 6)
            // gives 10 and is gold, (16, 5) gives 11 and is blue.
            const int d = std::abs(x - 16) + std::abs(y - 16);
            const SDL_Color c = d < 11 ? SDL_Color{235, 190, 70, 255} : SDL_Color{25, 35, 70, 255};
            px[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    }
    return s;
}

std::function<void(long long)>& PollHook() {
    static std::function<void(long long)> hook;
    return hook;
}

/// One presented picture's cost (see WriteFrameTimes).
struct FrameTime {
    long long frame = 0;
    int steps = 0;
    double milliseconds = 0;
    double shownAt = 0;
};

class SdlFrontEnd final : public DesktopFrontEnd {
  public:
    SdlFrontEnd(const DesktopOptions& options, std::unique_ptr<DesktopSettings> settings)
        : options_(options), settings_(std::move(settings)) {}
    ~SdlFrontEnd() override;
    SdlFrontEnd(const SdlFrontEnd&) = delete;
    SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

    void Open() override;
    bool PollInput(InputQueue& queue) override;
    double StepSeconds() const override { return options_.stepSeconds; }
    int StepsDue() override;
    void Present() override;
    PixelSize DrawableSize() const override;
    bool Capture(FrameImage& out) const override;
    void WriteFrameTimes(const std::string& file) const override;
    GlRenderer& Renderer() override { return *renderer_; }
    SDL_Window* Window() const override { return window_; }

  private:
    void ToggleFullscreen();
    void OnFocus(bool gained);
    void ToggleMute();
    void SyncSizes();
    /// Applies the stored settings that changed since the last look (the settings screen).
    void FollowSettings();
    void SetFullscreen(bool fullscreen);
    /// What waits for the first picture: the voices, the sound and picture libraries, the
    /// controllers.
    void AfterFirstPicture();

    DesktopOptions options_;
    std::unique_ptr<DesktopSettings> settings_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<MixerAudio> audio_;
    InputMapper mapper_;
    bool storedFullscreen_ = false;  ///< the stored fullscreen setting as last applied
    bool videoInit_ = false;
    bool audioOpened_ = false;  ///< the mixer's device was opened (or found missing)
    bool firstPictureShown_ = false;
    Uint64 lastTick_ = 0;
    StepBank bank_;
    bool focusPaused_ = false;
    double timeScaleBeforeFocusLoss_ = 1;
    bool muted_ = false;
    bool redraw_ = true;                         ///< a step ran or the window changed since the last picture
    float musicVolume_ = 0, effectsVolume_ = 0;  ///< the settings' volumes when the window opened
    Uint64 frameStart_ = 0;
    int stepsSincePicture_ = 0;
    std::vector<FrameTime> frameTimes_;
};

}  // namespace

void DesktopFrontEnd::SetPollHookForTests(std::function<void(long long steps)> hook) {
    PollHook() = std::move(hook);
}

std::unique_ptr<DesktopFrontEnd> MakeDesktopFrontEnd(const DesktopOptions& options,
                                                     std::unique_ptr<DesktopSettings> settings) {
    if (!settings) throw Error("the desktop front end needs its settings");
    return std::make_unique<SdlFrontEnd>(options, std::move(settings));
}

DesktopFrontEnd* QuorvelMakeDesktopFrontEnd(const DesktopOptions* options) {
    return MakeDesktopFrontEnd(*options, std::make_unique<StoredDesktopSettings>()).release();
}

SdlFrontEnd::~SdlFrontEnd() {
    Engine& e = Engine::Get();
    if (auto* r = e.FindSubsystem<RenderSystem>()) r->SetBackend(nullptr);
    if (auto* a = e.FindSubsystem<AudioSystem>()) a->SetBackend(nullptr);
    audio_.reset();
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

void SdlFrontEnd::Open() {
    auto set = [](const char* name) {
        const char* v = SDL_getenv(name);
        return v && *v;
    };
    // Asked before SDL looks, so its probing of absent servers prints nothing.
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER"))
        throw NoDisplay("no X11 or Wayland display");
    // The renderer's fonts, meshes and noise need no GL: they are made while SDL opens the
    // display, the window and its context, which the renderer then waits for.
    std::future<GlRendererParts> parts = std::async(std::launch::async, GlRendererParts::Make);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw NoDisplay(SDL_GetError());
    // Without a display SDL falls back to drivers that draw nowhere; a player would see nothing,
    // so those count as no display unless SDL_VIDEODRIVER asks for them by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !set("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw NoDisplay("no X11 or Wayland display");
    }
    videoInit_ = true;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen || settings_->Fullscreen()) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // No multisampled framebuffer: the renderer smooths edges in its own post pass, which costs
    // the same on every GL, where multisampling on software GL costs more than the frame.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene has its own off-screen depth
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    window_ = SDL_CreateWindow("Quorvel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, flags);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (!window_ || !context_) throw Error(std::string("the game window does not open: ") + SDL_GetError());
    if (epoxy_gl_version() < 33) throw Error("OpenGL 3.3 is not available on this display");
    // Below this the interface's smallest buttons and labels stop being readable; a window asked
    // for smaller on the command line keeps its size.
    SDL_SetWindowMinimumSize(window_, std::min(options_.width, 480), std::min(options_.height, 360));
    if (SDL_Surface* icon = MakeIcon()) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    if (options_.vsync && SDL_GL_SetSwapInterval(1) != 0) Log("No vsync on this display");
    if (!options_.vsync) SDL_GL_SetSwapInterval(0);
    renderer_ = std::make_unique<GlRenderer>(parts.get());
    renderer_->SetShowDebugLines(options_.debugLines);
    // The sound library and the device open after the first picture, and decoding a level's
    // music takes longer than drawing it: the voices asked for meanwhile wait.
    audio_ = std::make_unique<MixerAudio>(MixerAudio::Later{});
    audio_->HoldStarts(true);
    musicVolume_ = settings_->MusicVolume();
    effectsVolume_ = settings_->EffectsVolume();
    muted_ = settings_->Muted();
    storedFullscreen_ = settings_->Fullscreen();
    audio_->SetVolumes(musicVolume_, effectsVolume_, muted_);
    Engine& e = Engine::Get();
    e.GetSubsystem<RenderSystem>().SetBackend(std::make_unique<ForwardRender>(*renderer_));
    e.GetSubsystem<AudioSystem>().SetBackend(std::make_unique<ForwardAudio>(*audio_));
    SyncSizes();
    lastTick_ = SDL_GetPerformanceCounter();
    bank_ = StepBank(options_.stepSeconds, options_.maxStepsPerPicture, options_.frames);
    // The first step is due at once: a player waits for nothing before the first picture.
    bank_.Deposit(options_.stepSeconds);
}

PixelSize SdlFrontEnd::DrawableSize() const {
    PixelSize size;
    SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
    return size;
}

void SdlFrontEnd::SyncSizes() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const PixelSize px = DrawableSize();
    const Vec2 drawable{static_cast<float>(px.width), static_cast<float>(px.height)};
    mapper_.SetWindow({static_cast<float>(ww), static_cast<float>(wh)}, drawable);
    Engine::Get().GetSubsystem<UiEventSystem>().SetScreenSize(drawable);
}

bool SdlFrontEnd::PollInput(InputQueue& queue) {
    frameStart_ = SDL_GetPerformanceCounter();
    if (PollHook()) PollHook()(bank_.Taken());
    if (!audioOpened_ && SoundAndPicturesOpened()) {
        audio_->OpenDevice();
        audioOpened_ = true;
    }
    FollowSettings();
    SyncSizes();
    bool running = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) OnFocus(false);
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) OnFocus(true);
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncSizes();
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    ev.window.event == SDL_WINDOWEVENT_EXPOSED)
                    redraw_ = true;
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (!SDL_GameControllerOpen(ev.cdevice.which))
                    Log(std::string("Controller: ") + SDL_GetError());
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (SDL_GameController* c = SDL_GameControllerFromInstanceID(ev.cdevice.which))
                    SDL_GameControllerClose(c);
                break;
            case SDL_KEYDOWN:
                if (!ev.key.repeat) {
                    const SDL_Keycode k = ev.key.keysym.sym;
                    if (k == SDLK_F11 ||
                        ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (ev.key.keysym.mod & KMOD_ALT)))
                        ToggleFullscreen();
                    if (k == SDLK_m) ToggleMute();
                }
                mapper_.Handle(ev, queue);
                break;
            default:
                mapper_.Handle(ev, queue);
                break;
        }
    }
    return running && !bank_.Spent();
}

int SdlFrontEnd::StepsDue() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const int steps =
        bank_.Due(static_cast<double>(now - lastTick_) / static_cast<double>(SDL_GetPerformanceFrequency()));
    lastTick_ = now;
    if (steps == 0) {
        SDL_Delay(1);
        frameStart_ = SDL_GetPerformanceCounter();  // waiting for the clock is no part of a frame
    }
    stepsSincePicture_ += steps;
    if (steps > 0) redraw_ = true;
    return steps;
}

void SdlFrontEnd::Present() {
    if (!redraw_ && !renderer_->HasPending()) return;
    redraw_ = false;
    const PixelSize size = DrawableSize();
    audio_->SetListener(renderer_->Frame().camera.listener);
    renderer_->Draw(size.width, size.height);
    SDL_GL_SwapWindow(window_);
    if (options_.timeFrames) {
        glFinish();
        const double ms = static_cast<double>(SDL_GetPerformanceCounter() - frameStart_) * 1000.0 /
                          static_cast<double>(SDL_GetPerformanceFrequency());
        const double shownAt =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        frameTimes_.push_back({bank_.Taken(), stepsSincePicture_, ms, shownAt});
        stepsSincePicture_ = 0;
    }
    if (!firstPictureShown_) AfterFirstPicture();
}

void SdlFrontEnd::AfterFirstPicture() {
    firstPictureShown_ = true;
    // The voices held for the first picture start once it is on screen and the device is open.
    audio_->HoldStarts(false);
    StartOpeningSoundAndPictures();
    // Controllers are welcome but optional, and need not hold up the first picture: those
    // plugged in already arrive as hot-plugged ones do, and are opened then.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log(std::string("No game controllers: ") + SDL_GetError());
}

void SdlFrontEnd::WriteFrameTimes(const std::string& file) const {
    std::string text = "# frame steps milliseconds shown_at\n";
    char line[96];
    for (const FrameTime& t : frameTimes_) {
        std::snprintf(line, sizeof line, "%lld %d %.3f %.6f\n", t.frame, t.steps, t.milliseconds, t.shownAt);
        text += line;
    }
    WriteFileWhole(file, text);
}

bool SdlFrontEnd::Capture(FrameImage& out) const {
    if (!renderer_) return false;
    // The back buffer is undefined after a swap: the same description is drawn again instead.
    const PixelSize size = DrawableSize();
    renderer_->Redraw(size.width, size.height);
    glFinish();
    out = renderer_->ReadBack(size.width, size.height);
    return true;
}

void SdlFrontEnd::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SetFullscreen(!full);
    settings_->SetFullscreen(!full);  // remembered for the next start
}

void SdlFrontEnd::SetFullscreen(bool fullscreen) {
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SyncSizes();
}

void SdlFrontEnd::FollowSettings() {
    const float music = settings_->MusicVolume(), effects = settings_->EffectsVolume();
    const bool muted = settings_->Muted();
    if (music != musicVolume_ || effects != effectsVolume_ || muted != muted_) {
        musicVolume_ = music;
        effectsVolume_ = effects;
        muted_ = muted;
        audio_->SetVolumes(musicVolume_, effectsVolume_, muted_);
    }
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // A --fullscreen start is the command line's, not a setting: only a change of the stored one counts.
    const bool wanted = settings_->Fullscreen();
    if (wanted != storedFullscreen_) {
        storedFullscreen_ = wanted;
        if (wanted != full) SetFullscreen(wanted);
    }
}

void SdlFrontEnd::OnFocus(bool gained) {
    Engine& e = Engine::Get();
    if (!gained) {
        if (focusPaused_ || !settings_->PauseOnFocusLoss()) return;
        focusPaused_ = true;
        timeScaleBeforeFocusLoss_ = e.Time().timeScale;
        e.SetTimeScale(0);
        return;
    }
    if (!focusPaused_) return;
    focusPaused_ = false;
    // The game may have paused itself meanwhile (a menu); only our own pause is undone.
    if (e.Time().timeScale == 0) e.SetTimeScale(timeScaleBeforeFocusLoss_);
}

void SdlFrontEnd::ToggleMute() {
    muted_ = !muted_;
    settings_->SetMuted(muted_);
    audio_->SetVolumes(musicVolume_, effectsVolume_, muted_);
}

}  // namespace qv::desktop
