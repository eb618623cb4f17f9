#include "app/Program.h"

#include <CLI/CLI.hpp>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/AssetPlaces.h"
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
#include "engine/level/AssetChecker.h"
#include "engine/level/Levels.h"
#include "platform/DataFolder.h"
#include "platform/DataFolderLock.h"
#include "platform/Headless.h"
#include "platform/QuitRequest.h"
#include "platform/ScreenCapture.h"
#include "platform/SystemLanguage.h"
#include "platform/UrlOpener.h"
#include "platform/desktop/DesktopFrontEnd.h"
#include "replay/InputScript.h"
#include "replay/RecordedRun.h"
#include "replay/Recording.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

struct Options {
    bool headless = false;
    long long frames = 0;
    double seconds = 0;
    double fps = 60;
    std::string scene = "0";
    std::string input;
    bool hold = false;
    std::string dataDir;
    std::string assets;
    bool printPrefs = false;
    bool tracePhysics = false;
    bool traceUi = false;
    bool traceLevels = false;
    std::string language;
    std::string adServer;
    long long seed = -1;  ///< none when negative
    bool check = false;
    std::string checkDir;
    std::string window;
    bool fullscreen = false;
    bool debugLines = false;
    std::string capture;
    std::string frameTimes;
    std::string record;
    bool replayCheck = false;
    bool fpsGiven = false;
    bool sceneGiven = false;
};

/// "WxH", each from 64 to 16384.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    for (const std::string& part : {w, h}) {
        if (part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    }
    width = std::stoi(w);
    height = std::stoi(h);
    return width >= 64 && height >= 64 && width <= 16384 && height <= 16384;
}

// CLI11's own number checks print their whole range (up to 1.8e308) in the error line.
// The upper bound keeps frame counts (seconds times frames per second included) inside a
// long long; a billion seconds is some thirty years of simulated play.
CLI::Validator Above0(bool whole) {
    return CLI::Validator(
        [whole](std::string& text) -> std::string {
            const std::string what =
                whole ? "a whole number from 1 to 1000000000000" : "a number above 0, at most 1000000000";
            const double limit = whole ? 1e12 : 1e9;
            try {
                size_t used = 0;
                const double v = std::stod(text, &used);
                const bool integral = text.find_first_not_of("0123456789") == std::string::npos;
                if (used != text.size() || !(v > 0) || v > limit || (whole && !integral))
                    return "must be " + what;
            } catch (const std::exception&) {
                return "must be " + what;
            }
            return "";
        },
        whole ? "N>0" : "S>0");
}

// CLI11's range check lets NaN through (every comparison with it is false), and a NaN frame rate
// would run on a NaN clock after an undefined conversion to a frame count.
CLI::Validator FramesPerSecond() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            try {
                size_t used = 0;
                const double v = std::stod(text, &used);
                if (used == text.size() && v >= 1 && v <= 10000) return "";
            } catch (const std::exception&) {
            }
            return "must be a number from 1 to 10000";
        },
        "1..10000");
}

// The run length in frames, or an error when it is no frame at all (--seconds 1e-300 would run
// nothing and report success).
std::string RunLengthProblem(const Options& o) {
    if (o.frames > 0 || !(o.seconds > 0)) return "";
    if (std::ceil(o.seconds * o.fps - 1e-9) >= 1) return "";
    char shown[96];
    std::snprintf(shown, sizeof shown, "--seconds %g is shorter than one frame at %g frames per second",
                  o.seconds, o.fps);
    return shown;
}

void Describe(CLI::App& app, Options& o) {
    app.set_version_flag("--version", std::string("quorvel ") + QUORVEL_VERSION);
    auto* headless = app.add_flag("--headless", o.headless, "Run without a window on a simulated clock");
    auto* frames = app.add_option("--frames", o.frames, "Frames to run, then exit (also in the window)")
                       ->check(Above0(true));
    auto* seconds =
        app.add_option("--seconds", o.seconds, "Simulated seconds to run (headless)")->check(Above0(false));
    frames->excludes(seconds);
    auto* fps = app.add_option("--fps", o.fps, "Simulated frames per second (headless)")
                    ->capture_default_str()
                    ->check(FramesPerSecond());
    auto* input = app.add_option("--input", o.input, "Input script or recording (see docs/input-script.md)")
                      ->check(CLI::ExistingFile);
    auto* hold = app.add_flag("--hold", o.hold, "Hold the pointer down throughout");
    auto* record = app.add_option("--record", o.record,
                                  "Write what the player does to FILE, a recording that replays the run "
                                  "(quorvel --headless --input FILE)");
    record->excludes(hold);
    auto* replayCheck = app.add_flag("--replay-check", o.replayCheck,
                                     "With --input of a recording: compare the state after every frame with "
                                     "the recorded one and name the first that differs");
    replayCheck->needs(input)->excludes(record);
    for (CLI::Option* opt : std::initializer_list<CLI::Option*>{seconds, fps, replayCheck})
        opt->needs(headless);
    auto* window = app.add_option("--window", o.window, "Window size WxH (default 1280x720)")
                       ->check(CLI::Validator(
                           [](std::string& t) -> std::string {
                               int w = 0, h = 0;
                               return ParseWindowSize(t, w, h) ? "" : "must be WxH, each from 64 to 16384";
                           },
                           "WxH"));
    auto* fullscreen =
        app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 or Alt+Enter toggle it)");
    auto* capture = app.add_option("--capture", o.capture,
                                   "Write the last presented picture to this PNG file (with --frames)");
    capture->needs(frames);
    auto* frameTimes =
        app.add_option("--frame-times", o.frameTimes,
                       "Write each picture's time (steps, drawing, finish; vsync off) to this file");
    auto* debugLines = app.add_flag("--debug-lines", o.debugLines,
                                    "Draw the development lines (button slide paths) in the window");
    for (CLI::Option* opt :
         std::initializer_list<CLI::Option*>{window, fullscreen, capture, debugLines, frameTimes})
        opt->excludes(headless);
    app.add_option("--scene", o.scene, "Scene to start with, by name or build index")->capture_default_str();
    app.add_option("--data-dir", o.dataDir,
                   "Folder of the preferences store (default $XDG_DATA_HOME/quorvel)");
    app.add_option("--assets", o.assets, "Assets folder")->check(CLI::ExistingDirectory);
    app.add_flag("--print-prefs", o.printPrefs,
                 "Print the preferences store at exit, one 'key kind value' line each");
    app.add_flag("--trace-physics", o.tracePhysics, "Trace physics events to standard output");
    app.add_flag("--trace-ui", o.traceUi, "Trace interface events to standard output");
    app.add_flag("--trace-levels", o.traceLevels,
                 "Trace level loads (frame, scene, build index) and the run's end to standard output");
    app.add_option("--language", o.language,
                   "Language instead of the system's: en, zh (or zh_CN), zh_tw (or zh_TW), or any locale");
    app.add_option(
           "--ad-server", o.adServer,
           "Advert configuration server (http:// or https:// address); a headless run asks none without it")
        ->check(CLI::Validator(CheckAdServer, "URL"));
    app.add_option("--seed", o.seed, "Seed of the game's random draws (headless default 0)")
        ->check(CLI::NonNegativeNumber);
    CLI::App* check =
        app.add_subcommand("check", "Load every scene and template of an assets folder and check the wiring");
    check->add_option("DIR", o.checkDir, "Assets folder (default: the game's)")
        ->check(CLI::ExistingDirectory);
    check->callback([&o] { o.check = true; });
}

// The option also takes the game's own language names ("zh", "zh_tw", as the text tables are
// named): a bare "zh" as a system locale says no script and reads as English, but a player who
// types it on the command line means Simplified Chinese.
std::string LocaleForOption(const std::string& language) {
    if (language == "zh") return "zh_CN";
    if (language == "zh_tw") return "zh_TW";
    return language;
}

LevelRequest SceneRequest(const std::string& scene) {
    const bool digits = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) return {-1, scene};
    return {scene.size() > 9 ? INT_MAX : std::stoi(scene), ""};
}

int RunCheck(std::ostream& out) {
    const CheckReport report = CheckAssets();
    for (const std::string& line : report.problems) out << Printable(line) << "\n";
    for (const std::string& line : report.warnings) out << Printable(line) << "\n";
    out << "check " << Resources::Roots().front().string() << ": " << report.scenes << " scenes, "
        << report.templates << " templates, " << report.problems.size()
        << (report.problems.size() == 1 ? " problem" : " problems");
    if (!report.warnings.empty())
        out << ", " << report.warnings.size() << (report.warnings.size() == 1 ? " warning" : " warnings");
    out << "\n";
    return report.problems.empty() ? 0 : 1;
}

fs::path DataFolderOf(const std::string& dataDir) {
    return dataDir.empty() ? DefaultDataFolder() : fs::path(dataDir);
}

/// Opens the preferences store in `dir` and returns it (empty when there is none).
fs::path OpenPrefs(const fs::path& dir) {
    SetPersistentDataFolder(dir);
    if (dir.empty()) {
        Log("No data folder (HOME is not set): preferences live in memory for this run");
        Prefs::OpenMemory();
        return dir;
    }
    Prefs::OpenFile(dir / "prefs.db");
    return dir;
}

int RunGame(Options o, std::ostream& out, std::ostream& err) {
    std::optional<InputScript> script;
    Recording recording;
    RunChoices choices{o.input, o.replayCheck, o.seed, {}, o.fps,    o.fpsGiven,
                       o.scene, o.sceneGiven,  "",     "", o.frames, o.seconds};
    if (!o.input.empty()) {
        try {
            InputFile in = LoadInputFile(o.input);
            script = std::move(in.script);
            recording = std::move(in.recording);
            choices.language = o.language;
            choices.locale = o.language.empty() ? "" : LocaleForOption(o.language);
            if (const std::string problem = TakeRecordedRun(choices, recording, err); !problem.empty())
                throw Error(problem);
            o.fps = choices.fps;
            o.scene = choices.scene;
            o.frames = choices.frames;
        } catch (const std::exception& e) {
            err << "quorvel: " << Printable(e.what()) << "\n";
            return 1;
        }
    }
    const bool replaying = recording.format > 0;
    // A replay needs nothing of the player's data folder (its store comes with the recording), so
    // it runs beside the game unless --data-dir gives it a folder.
    const fs::path dataFolder = replaying && o.dataDir.empty() ? fs::path() : DataFolderOf(o.dataDir);
    std::optional<DataFolderLock> lock;
    if (!dataFolder.empty()) {
        try {
            lock.emplace(dataFolder);
        } catch (const std::exception& e) {
            err << "quorvel: " << Printable(e.what()) << "\n";
            return 1;
        }
    }
    ServiceOptions services;
    if (replaying) {
        // The store the recording began with, in memory: the player's own stays as it is.
        SetPersistentDataFolder(dataFolder);
        Prefs::OpenMemory();
        services.dataFolder = dataFolder;
    } else {
        services.dataFolder = OpenPrefs(dataFolder);
    }
    services.headless = o.headless;
    services.panelsWaitForPlayer = replaying && recording.frontEnd == "desktop";
    services.adServer = o.adServer;
    if (o.seed >= 0) services.seed = static_cast<uint64_t>(o.seed);
    if (choices.recordedSeed) services.seed = *choices.recordedSeed;
    StartPlatformServices(services);
    HeadlessOptions run;
    run.fps = o.fps;
    if (o.frames > 0)
        run.frames = o.frames;
    else
        run.frames = static_cast<long long>(std::ceil((o.seconds > 0 ? o.seconds : 10.0) * o.fps - 1e-9));
    desktop::DesktopOptions window;
    if (!o.window.empty()) ParseWindowSize(o.window, window.width, window.height);
    window.fullscreen = o.fullscreen;
    window.frames = o.frames;
    window.debugLines = o.debugLines;
    window.timeFrames = !o.frameTimes.empty();
    if (window.timeFrames) window.vsync = false;  // a frame's own cost, not the wait for the display
    std::unique_ptr<FrontEnd> owned;
    if (o.headless)
        owned = std::make_unique<HeadlessFrontEnd>(run);
    else
        owned = std::make_unique<desktop::DesktopFrontEnd>(window);
    FrontEnd& frontEnd = *owned;
    Engine& engine = Engine::Get();
    std::optional<Recorder> recorder;
    Replayer replay(recording, o.replayCheck);
    try {
        // The recorded store is in place before a recording of the replay writes its header.
        if (replaying) replay.Start();
        if (!o.record.empty())
            recorder.emplace(Recorder::Options{o.record, o.headless ? o.fps : 1.0 / window.stepSeconds,
                                               o.headless ? "headless" : "desktop", BuildListHash()});
        frontEnd.Open();
        // The run's clock is in place before the first scene, so its created hooks see it.
        engine.SetClock(std::make_unique<SimulatedClock>(frontEnd.StepSeconds()));
        engine.PendingInput().SetHeldForever(o.hold);
        engine.LoadNow(SceneRequest(o.scene));
        if (recorder) recorder->Begin();
    } catch (const desktop::NoDisplay& e) {
        if (recorder) recorder->Discard();
        engine.Shutdown();
        StopPlatformServices();
        Prefs::Close();
        err << "quorvel: no display to open the game window on (" << e.what()
            << "); run it without a window: quorvel --headless\n";
        return 1;
    } catch (const std::exception& e) {
        if (recorder) recorder->Discard();
        engine.Shutdown();
        StopPlatformServices();
        Prefs::Close();
        err << "quorvel: " << Printable(e.what()) << "\n";
        return 1;
    }
    ScreenCapture::SetSource(&frontEnd);
    StepObservers observers;
    if (replaying) observers.Add(&replay);
    if (recorder) observers.Add(&*recorder);
    const RunSummary summary =
        RunLoop(frontEnd, script ? &*script : nullptr, observers.Empty() ? nullptr : &observers);
    int code = 0;
    if (recorder) {
        try {
            recorder->Finish(summary.frames);
        } catch (const std::exception& e) {
            err << "quorvel: " << Printable(e.what()) << "\n";
            code = 1;
        }
    }
    std::string verdict;
    if (o.replayCheck && !ReplayVerdict(choices, recording, replay, run.frames, summary.frames, verdict)) {
        err << verdict << "\n";
        verdict.clear();
        code = 1;
    }
    if (!o.capture.empty()) {
        FrameImage picture;
        try {
            if (!frontEnd.Capture(picture)) throw Error("no picture was presented");
            desktop::DesktopFrontEnd::SavePng(picture, o.capture);
        } catch (const std::exception& e) {
            err << "quorvel: capture " << o.capture << ": " << e.what() << "\n";
            code = 1;
        }
    }
    if (!o.frameTimes.empty()) {
        try {
            static_cast<desktop::DesktopFrontEnd&>(frontEnd).WriteFrameTimes(o.frameTimes);
        } catch (const std::exception& e) {
            err << "quorvel: frame times " << o.frameTimes << ": " << e.what() << "\n";
            code = 1;
        }
    }
    const LevelInfo level = engine.LoadedLevel();
    engine.Shutdown();  // destroyed hooks run: the analytics session ends here
    ScreenCapture::SetSource(nullptr);
    StopPlatformServices();
    if (o.printPrefs) {
        for (const Prefs::Entry& e : Prefs::Get().All()) out << Prefs::FormatEntry(e) << "\n";
    }
    // Before the lock goes: the next copy must find the store whole (its log folded in and removed).
    Prefs::Close();
    out << FormatSummary(level, summary) << "\n";
    if (!verdict.empty()) out << verdict << "\n";
    return code;
}
}  // namespace

int RunProgram(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Quorvel: a one-button 3D side-scrolling platformer.", "quorvel"};
    Options o;
    Describe(app, o);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "quorvel: " << Printable(e.what()) << " (see quorvel --help)\n";
        return 2;
    }
    o.fpsGiven = app.count("--fps") > 0;
    o.sceneGiven = app.count("--scene") > 0;
    if (const std::string problem = RunLengthProblem(o); !problem.empty()) {
        err << "quorvel: " << problem << " (see quorvel --help)\n";
        return 2;
    }
    try {
        Engine::Reset();  // a run starts at frame 0 with no input, also when called twice in a process
        RegisterAllClasses(ClassRegistry::Get());
        if (o.tracePhysics) Trace::Enable("physics");
        if (o.traceUi) Trace::Enable("ui");
        if (o.traceLevels) Trace::Enable("levels");
        if (!o.language.empty()) SystemLanguage::SetLanguageOverride(LocaleForOption(o.language));
        QuitRequest::Clear();
        // Only a run with a player opens pages; a headless run records the addresses it was asked for.
        if (o.headless)
            UrlOpener::Install(nullptr);
        else
            UrlOpener::Install(std::make_unique<XdgUrlOpener>());
        Resources::SetRoots(FindAssetRoots(o.checkDir.empty() ? o.assets : o.checkDir, !o.check));
        InstallLevelModule();
        if (o.check) return RunCheck(out);
        return RunGame(o, out, err);
    } catch (const std::exception& e) {
        Engine::Get().Shutdown();
        StopPlatformServices();
        err << "quorvel: " << Printable(e.what()) << "\n";
        return 1;
    }
}

}  // namespace qv
