#include "app/GameRun.h"

#include <climits>
#include <cmath>
#include <optional>

#include "app/FailureReport.h"
#include "app/Loop.h"
#include "app/PlatformServices.h"
#include "app/RunFrontEnd.h"
#include "app/RunLog.h"
#include "app/RunTeardown.h"
#include "app/StopSignals.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/level/Levels.h"
#include "engine/ui/UiEventSystem.h"
#include "interface/SettingsScreen.h"
#include "platform/DataFolder.h"
#include "platform/UserFolders.h"
#include "replay/InputScript.h"
#include "replay/RecordedRun.h"
#include "replay/Recording.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

/// What the run plays: the input script and, when the input file is a recording, the recording
/// and what it chose where the command line is silent.
struct RunInput {
    std::optional<InputScript> script;
    Recording recording;
    RunChoices choices;
    bool Replaying() const { return recording.format > 0; }
};

/// The preference that shows the advert stand-ins without the command-line switch.
constexpr const char* kAdStandInsKey = "desktop.adStandIns";

LevelRequest SceneRequest(const std::string& scene) {
    const bool digits = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) return {-1, scene};
    return {scene.size() > 9 ? INT_MAX : std::stoi(scene), ""};
}

/// Reads `--input` and takes the recording's choices into `o`. Throws on a bad file.
void LoadRunInput(Options& o, RunInput& in, std::ostream& err) {
    in.choices = RunChoices{.input = o.input,
                            .check = o.replayCheck,
                            .seed = o.seed,
                            .recordedSeed = std::nullopt,
                            .fps = o.fps,
                            .fpsGiven = o.fpsGiven,
                            .scene = o.scene,
                            .sceneGiven = o.sceneGiven,
                            .language = o.language,
                            .locale = o.language.empty() ? "" : LocaleForOption(o.language),
                            .frames = o.frames,
                            .seconds = o.seconds};
    if (o.input.empty()) return;
    InputFile file = LoadInputFile(o.input);
    in.script = std::move(file.script);
    in.recording = std::move(file.recording);
    if (const std::string problem = TakeRecordedRun(in.choices, in.recording, err); !problem.empty())
        throw Error(problem);
    o.fps = in.choices.fps;
    o.scene = in.choices.scene;
    o.frames = in.choices.frames;
}

/// Takes the data folder's lock and opens the preferences store; returns the folder (empty when
/// there is none). A replay needs nothing of the player's folder (its store comes with the
/// recording, in memory), so it runs beside the game unless --data-dir gives it one.
fs::path OpenDataFolder(const Options& o, const RunInput& in, RunTeardown& teardown) {
    const fs::path folder = in.Replaying() && o.dataDir.empty()
                                ? fs::path()
                                : (o.dataDir.empty() ? DefaultDataFolder() : fs::path(o.dataDir));
    if (!folder.empty()) teardown.HoldLock(folder);
    SetPersistentDataFolder(folder);
    teardown.StoreOpened();
    if (in.Replaying()) {
        Prefs::OpenMemory();  // the store the recording began with: the player's own stays as it is
    } else if (folder.empty()) {
        Log("No data folder (HOME is not set or not an absolute path): preferences live in memory for this "
            "run");
        Prefs::OpenMemory();
    } else {
        teardown.CheckLock();
        Prefs::OpenFile(folder / "prefs.db");
    }
    return folder;
}

void InstallServices(const Options& o, const RunInput& in, const fs::path& dataFolder) {
    // The language chosen in the settings, unless the command line or a recording chose one.
    if (in.choices.language.empty() && !in.Replaying()) SettingsScreen::ApplyStoredLanguage();
    std::optional<uint64_t> seed;
    if (o.seed >= 0) seed = static_cast<uint64_t>(o.seed);
    if (in.choices.recordedSeed) seed = *in.choices.recordedSeed;
    StartPlatformServices({.headless = o.headless,
                           .adServer = o.adServer,
                           .seed = seed,
                           .dataFolder = dataFolder,
                           .panelsWaitForPlayer = in.Replaying() && in.recording.frontEnd == "desktop",
                           .adStandIns = o.adStandIns || Prefs::Get().GetInt(kAdStandInsKey, 0) == 1});
}

HeadlessOptions HeadlessRun(const Options& o) {
    HeadlessOptions run{.fps = o.fps};
    if (o.frames > 0)
        run.frames = o.frames;
    else
        run.frames = static_cast<long long>(std::ceil((o.seconds > 0 ? o.seconds : 10.0) * o.fps - 1e-9));
    return run;
}

std::unique_ptr<RunFrontEnd> ChooseFrontEnd(const Options& o) {
    if (o.headless) return std::make_unique<RunFrontEnd>(HeadlessRun(o));
    return std::make_unique<RunFrontEnd>(WindowChoice{.size = o.window,
                                                      .fullscreen = o.fullscreen,
                                                      .frames = o.frames,
                                                      .debugLines = o.debugLines,
                                                      .timeFrames = !o.frameTimes.empty()});
}

/// Opens the front end and loads the first scene on the run's clock; a recording of the run has
/// its header written once the store it records is in place.
void StartRun(const Options& o, RunFrontEnd& frontEnd, Replayer& replay, bool replaying,
              std::optional<Recorder>& recorder) {
    Engine& engine = Engine::Get();
    try {
        // The recorded store is in place before a recording of the replay writes its header.
        if (replaying) replay.Start();
        if (!o.record.empty())
            recorder.emplace(Recorder::Options{.file = o.record,
                                               .fps = o.headless ? o.fps : 1.0 / frontEnd.Get().StepSeconds(),
                                               .frontEnd = frontEnd.Kind(),
                                               .build = BuildListHash()});
        frontEnd.Open();
        // The run's clock is in place before the first scene, so its created hooks see it.
        engine.SetClock(std::make_unique<SimulatedClock>(frontEnd.Get().StepSeconds()));
        engine.PendingInput().SetHeldForever(o.hold);
        engine.LoadNow(SceneRequest(o.scene));
        if (recorder) recorder->Begin();
    } catch (...) {
        if (recorder) recorder->Discard();
        throw;
    }
}

/// What the run writes once the loop is over: the recording, the check's verdict, the picture,
/// the picture times. A failure of one is its error line and exit code 1; the others still go.
int FinishRun(const Options& o, const RunInput& in, RunFrontEnd& frontEnd, const Replayer& replay,
              std::optional<Recorder>& recorder, const RunSummary& summary, std::string& verdict,
              std::ostream& err) {
    int code = 0;
    const auto attempt = [&](const std::string& what, const auto& write) {
        try {
            write();
        } catch (const std::exception& e) {
            ErrorLine(err, what + e.what());
            code = 1;
        }
    };
    if (recorder) attempt("", [&] { recorder->Finish(summary.frames); });
    if (o.replayCheck &&
        !ReplayVerdict(in.choices, in.recording, replay, HeadlessRun(o).frames, summary.frames, verdict)) {
        err << verdict << "\n";
        verdict.clear();
        code = 1;
    }
    // The writer names the file in its errors.
    if (!o.capture.empty()) attempt("capture ", [&] { frontEnd.SaveCapture(o.capture); });
    if (!o.frameTimes.empty()) attempt("frame times ", [&] { frontEnd.WriteFrameTimes(o.frameTimes); });
    return code;
}

}  // namespace

int RunGame(Options o, std::ostream& out, std::ostream& err) {
    const StopSignals stopSignals;
    RunInput in;
    try {
        LoadRunInput(o, in, err);
    } catch (const std::exception& e) {
        ReportRunFailure(err, e.what(), !o.headless);
        return 1;
    }
    // Outside the try: an error ends the run while everything it made still exists. The log file
    // outlasts the teardown, to take the line of the error that ended the run.
    std::optional<RunLog> log;
    RunTeardown teardown;
    std::unique_ptr<RunFrontEnd> frontEnd;
    std::optional<Recorder> recorder;
    Replayer replay(in.recording, o.replayCheck);
    try {
        const fs::path dataFolder = OpenDataFolder(o, in, teardown);
        if (!dataFolder.empty()) log.emplace(LogFolderFor(dataFolder));
        InstallServices(o, in, dataFolder);
        frontEnd = ChooseFrontEnd(o);
        StartRun(o, *frontEnd, replay, in.Replaying(), recorder);
        Service<FrontEnd>::Install(Service<FrontEnd>::Borrowed(frontEnd->Get()));
        StepObservers observers;
        if (in.Replaying()) observers.Add(&replay);
        if (recorder) observers.Add(&*recorder);
        const RunSummary summary = RunLoop(frontEnd->Get(), in.script ? &*in.script : nullptr,
                                           observers.Empty() ? nullptr : &observers);
        std::string verdict;
        const int code = FinishRun(o, in, *frontEnd, replay, recorder, summary, verdict, err);
        if (const auto* ui = Engine::Get().FindSubsystem<UiEventSystem>(); ui && o.dumpUi)
            UiDumper::PrintNow(*ui);
        const LevelInfo level = Engine::Get().LoadedLevel();
        teardown.End([&] {
            if (o.printPrefs) {
                for (const Prefs::Entry& e : Prefs::Get().All()) out << Prefs::FormatEntry(e) << "\n";
            }
        });
        out << FormatSummary(level, summary) << "\n";
        if (!verdict.empty()) out << verdict << "\n";
        return code;
    } catch (const std::exception& e) {
        teardown.EndAfterError();
        ReportRunFailure(err, e.what(), !o.headless);
        return 1;
    }
}

}  // namespace qv
