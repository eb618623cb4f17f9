// The game's program in the browser. The page passes its URL's parameters as the command line
// (see platform/web/shell.html); the options are the desktop program's that make sense there:
//   --input FILE     an input script or recording to play (the page fetches it into FILE, or
//                    writes the file dropped on it there)
//   --record         record the run; the recording is a download when the run ends
//   --ad-server URL  fetch the advert configuration from URL (otherwise the built-in settings)
//   --seconds S      simulated seconds to run, then end the run: print, store, stop
//   --speed N        fixed steps per picture, not waiting for the wall clock (scripted runs)
//   --scene NAME     the scene to start with
//   --frame-times    time each picture from the animation frame's start until the browser's GL
//                    has drawn it (the desktop's --frame-times): window.quorvelFrameTimes gets
//                    [frame, steps, milliseconds, of them the page's own] a picture, the page's
//                    own being the steps and the drawing's GL calls, before the wait for the GL
//   --language L, --seed N, --trace-levels, --trace-ui, --print-prefs
// A scripted run (--input) uses the headless run's services (seed 0, no network, adverts that
// close themselves), so its level trace equals the headless program's for the same script.
#include <emscripten.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>

#include "app/CommandLine.h"
#include "app/Loop.h"
#include "app/PlatformServices.h"
#include "app/Registration.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/Log.h"
#include "engine/OutsideText.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Trace.h"
#include "engine/level/Levels.h"
#include "engine/render/RenderSystem.h"
#include "interface/SettingsScreen.h"
#include "platform/DataFolder.h"
#include "platform/Headless.h"
#include "platform/HttpClient.h"
#include "platform/QuitRequest.h"
#include "platform/ScreenCapture.h"
#include "platform/SystemLanguage.h"
#include "platform/UrlOpener.h"
#include "platform/web/BrowserStorage.h"
#include "platform/web/Download.h"
#include "platform/web/WebFrontEnd.h"
#include "replay/InputScript.h"
#include "replay/RecordedRun.h"
#include "replay/Recording.h"

namespace qv {
namespace {

struct WebRun {
    std::string input;
    double seconds = 0;
    int speed = 0;
    std::string scene = "0";
    std::string language;
    long long seed = -1;
    std::string adServer;
    double fps = 60;
    long long frames = 0;  ///< the run's length in steps; 0: as --seconds says
    bool traceLevels = false, traceUi = false, printPrefs = false, record = false, frameTimes = false;

    std::optional<InputScript> script;
    Recording recording;
    std::optional<Replayer> replay;
    std::optional<Recorder> recorder;
    StepObservers observers;
    std::unique_ptr<web::WebFrontEnd> frontEnd;
    RunSummary summary;
    long long pictures = 0;
    double frameStarted = 0;        ///< emscripten_get_now() at the animation frame's start
    long long framesAtPicture = 0;  ///< the step count at the last picture
    bool over = false;
};

WebRun& Run() {
    static WebRun run;
    return run;
}

// What the page hears of the run (platform/web/shell.html and the browser test listen).
// clang-format off
EM_JS(void, OpenInNewTab, (const char* address), {
    window.open(UTF8ToString(address), "_blank", "noopener");
});
EM_JS(void, TellPageError, (const char* text), {
    if (Module.onQuorvelError) Module.onQuorvelError(UTF8ToString(text));
});
EM_JS(int, PageWantsColours, (double frames), {
    return window.quorvelProbe && window.quorvelProbe(frames) ? 1 : 0;
});
EM_JS(void, TellPagePicture, (double picture, double frames, int colours), {
    if (Module.onQuorvelPicture) Module.onQuorvelPicture(picture, frames, colours);
});
EM_JS(void, TellPageFrameTime, (double frame, int steps, double milliseconds, double own), {
    (window.quorvelFrameTimes = window.quorvelFrameTimes || []).push([frame, steps, milliseconds, own]);
});
EM_JS(void, TellPageOver, (), {
    Module.quorvelOver = true;
});
// clang-format on

/// Opens a page in a new tab (pop-up blockers allow it during a tap, which is when the game asks).
class BrowserUrlOpener final : public UrlOpener {
  protected:
    void Launch(const std::string& address) override { OpenInNewTab(address.c_str()); }
};

LevelRequest SceneRequest(const std::string& scene) {
    const bool digits = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) return {-1, scene};
    return {std::stoi(scene.substr(0, 9)), ""};
}

void ShowError(const std::exception& e) {
    std::cerr << "quorvel: " << Printable(e.what()) << std::endl;
    TellPageError(e.what());
}

/// Where a recording of the run is written before it becomes a download.
constexpr const char* kRecordingFile = "/tmp/quorvel.rec";

/// Reads `--input`; a recording also says the run's seed, first scene, language and length
/// where the page's address is silent.
void TakeInput(WebRun& r) {
    InputFile file = LoadInputFile(r.input);
    r.script = std::move(file.script);
    r.recording = std::move(file.recording);
    if (r.recording.format <= 0) return;
    RunChoices choices{.input = r.input,
                       .seed = r.seed,
                       .scene = r.scene,
                       .sceneGiven = r.scene != "0",
                       .language = r.language,
                       .locale = r.language.empty() ? "" : LocaleForOption(r.language),
                       .seconds = r.seconds};
    if (const std::string problem = TakeRecordedRun(choices, r.recording, std::cerr); !problem.empty())
        throw Error(problem);
    r.scene = choices.scene;
    r.fps = choices.fps;
    r.frames = choices.frames;
    if (choices.recordedSeed) r.seed = static_cast<long long>(*choices.recordedSeed);
}

/// The finished recording as a download; an error is one line, the run is over all the same.
void SaveRecording() {
    WebRun& r = Run();
    if (!r.recorder) return;
    try {
        r.recorder->Finish(r.summary.frames);
        std::ifstream in(kRecordingFile, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        web::Download("quorvel.rec", bytes, "text/plain");
    } catch (const std::exception& e) {
        std::cerr << "quorvel: recording " << Printable(e.what()) << std::endl;
    }
    r.recorder.reset();
}

void Finish() {
    WebRun& r = Run();
    emscripten_cancel_main_loop();
    Engine& engine = Engine::Get();
    const LevelInfo level = engine.LoadedLevel();
    engine.Shutdown();
    Service<FrontEnd>::Reset();
    StopPlatformServices();
    if (r.printPrefs) {
        for (const Prefs::Entry& e : Prefs::Get().All()) std::cout << Prefs::FormatEntry(e) << "\n";
    }
    Prefs::Close();
    std::cout << FormatSummary(level, r.summary) << std::endl;
    SaveRecording();
    web::BrowserStorage::SyncNow();
    TellPageOver();
}

// One animation frame: the body of the desktop program's loop.
void Step() {
    WebRun& r = Run();
    r.frameStarted = emscripten_get_now();
    Engine& engine = Engine::Get();
    web::WebFrontEnd& fe = *r.frontEnd;
    const double step = fe.StepSeconds();
    if (!r.over && !fe.PollInput(engine.PendingInput())) r.over = true;
    if (!r.over) {
        for (int due = fe.StepsDue(); due > 0; --due) {
            ++r.summary.frames;
            if (RenderSystem* render = engine.FindSubsystem<RenderSystem>())
                render->SetPresentFollows(due == 1);
            if (r.script)
                r.script->Feed(r.summary.frames, static_cast<double>(r.summary.frames) * step,
                               engine.PendingInput());
            r.observers.BeforeStep(r.summary.frames);
            engine.Step();
            if (!r.observers.AfterStep(r.summary.frames)) r.over = true;
            if (r.over || QuitRequest::Requested()) break;
        }
        fe.Present();
        if (QuitRequest::Requested()) r.over = true;
    }
    web::BrowserStorage::SyncIfChanged();
    if (r.over) {
        r.summary.simulatedSeconds = static_cast<double>(r.summary.frames) * step;
        Finish();
    }
}

void Frame() {
    try {
        Step();
    } catch (const std::exception& e) {
        // The engine guards its own hooks; what reaches here ends the run.
        emscripten_cancel_main_loop();
        ShowError(e);
    }
}

void AfterPicture() {
    WebRun& r = Run();
    ++r.pictures;
    if (r.frameTimes) {
        const double own = emscripten_get_now() - r.frameStarted;
        r.frontEnd->WaitForPicture();
        TellPageFrameTime(static_cast<double>(r.summary.frames),
                          static_cast<int>(r.summary.frames - r.framesAtPicture),
                          emscripten_get_now() - r.frameStarted, own);
        r.framesAtPicture = r.summary.frames;
    }
    // A page (the browser test) may ask for the picture's colours at chosen frames.
    const bool probe = PageWantsColours(static_cast<double>(r.summary.frames)) != 0;
    const int colours = probe ? r.frontEnd->CountColours() : 0;
    TellPagePicture(static_cast<double>(r.pictures), static_cast<double>(r.summary.frames), colours);
}

void StartGame(bool stored) {
    WebRun& r = Run();
    const bool replaying = r.recording.format > 0;
    if (replaying) {
        Prefs::OpenMemory();  // the store the recording began with: the player's own stays as it is
    } else if (stored) {
        SetPersistentDataFolder(web::kDataFolder);
        Prefs::OpenFile(std::filesystem::path(web::kDataFolder) / "prefs.db");
    } else {
        Prefs::OpenMemory();
    }
    const bool scripted = r.script.has_value();
    // The language chosen in the settings, unless the page's address chose one.
    if (r.language.empty() && !replaying) SettingsScreen::ApplyStoredLanguage();
    ServiceOptions services;
    services.headless = scripted;
    services.dataFolder = stored ? std::filesystem::path(web::kDataFolder) : std::filesystem::path();
    services.adServer = r.adServer;
    if (r.seed >= 0) services.seed = static_cast<uint64_t>(r.seed);
    StartPlatformServices(services);
    // The page asks for the advert configuration only when told where: otherwise the built-in
    // settings, and no request leaves the page.
    Http().SetNetworkEnabled(!r.adServer.empty());
    web::WebOptions options;
    options.stepsPerPicture = r.speed;
    options.stepSeconds = 1.0 / r.fps;
    options.frames = r.frames;
    if (r.frames <= 0 && r.seconds > 0)
        options.frames = static_cast<long long>(std::ceil(r.seconds * r.fps - 1e-9));
    r.frontEnd = std::make_unique<web::WebFrontEnd>(options);
    Engine& engine = Engine::Get();
    try {
        if (replaying) {
            r.replay.emplace(r.recording, false);
            r.replay->Start();
            r.observers.Add(&*r.replay);
        }
        if (r.record) {
            r.recorder.emplace(Recorder::Options{.file = kRecordingFile,
                                                 .fps = 1.0 / r.frontEnd->StepSeconds(),
                                                 .frontEnd = "web",
                                                 .build = BuildListHash()});
            r.observers.Add(&*r.recorder);
        }
        r.frontEnd->Open();
        engine.SetClock(std::make_unique<SimulatedClock>(r.frontEnd->StepSeconds()));
        engine.LoadNow(SceneRequest(r.scene));
        if (r.recorder) r.recorder->Begin();
    } catch (const std::exception& e) {
        if (r.recorder) r.recorder->Discard();
        ShowError(e);
        return;
    }
    r.frontEnd->SetAfterPicture(AfterPicture);
    Service<FrontEnd>::Install(Service<FrontEnd>::Borrowed(*r.frontEnd));
    emscripten_set_main_loop(Frame, 0, 0);
}

// Called from the browser's storage callback: an error here has no caller to reach.
void Start(bool stored) {
    try {
        StartGame(stored);
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

int Main(int argc, char** argv) {
    WebRun& r = Run();
    CLI::App app{"Quorvel in the browser", "quorvel"};
    app.add_option("--input", r.input)->check(CLI::ExistingFile);
    app.add_option("--seconds", r.seconds)->check(CLI::PositiveNumber);
    app.add_option("--speed", r.speed)->check(CLI::Range(1, 1000));
    app.add_option("--scene", r.scene);
    app.add_option("--language", r.language);
    app.add_option("--seed", r.seed)->check(CLI::NonNegativeNumber);
    app.add_option("--ad-server", r.adServer)->check(CLI::Validator(CheckAdServer, "URL"));
    app.add_flag("--record", r.record);
    app.add_flag("--trace-levels", r.traceLevels);
    app.add_flag("--trace-ui", r.traceUi);
    app.add_flag("--print-prefs", r.printPrefs);
    app.add_flag("--frame-times", r.frameTimes);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::cerr << "quorvel: " << Printable(e.what()) << std::endl;
        return 2;
    }
    try {
        Engine::Reset();
        RegisterAllClasses(ClassRegistry::Get());
        if (r.traceLevels) Trace::Enable("levels");
        if (r.traceUi) Trace::Enable("ui");
        // As on the desktop, the game's own names stand for their locales; without the option the
        // browser's language (which Emscripten puts in LANG) chooses.
        if (!r.language.empty())
            Service<SystemLanguage>::Emplace<ChosenLanguage>(LocaleForOption(r.language));
        QuitRequest::Clear();
        if (r.input.empty()) Service<UrlOpener>::Emplace<BrowserUrlOpener>();
        // The page's files: the assets folder and the build's packed tables (shell.html's package).
        Resources::SetRoots({"/assets", "/built"});
        InstallLevelModule();
        if (!r.input.empty()) TakeInput(r);
    } catch (const std::exception& e) {
        std::cerr << "quorvel: " << Printable(e.what()) << std::endl;
        return 1;
    }
    web::BrowserStorage::Load(Start);
    return 0;
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    return qv::Main(argc, argv);
}
