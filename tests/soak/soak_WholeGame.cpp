// A long headless run of the whole game in one engine: assets/input/whole-game.txt replayed
// from "opening" again and again (the end screen's tap returns there, and the script starts over
// once its last line is fed), for an hour of simulated play by default. Each simulated minute it
// samples the resident and peak memory; at the end it fails when
//   - a cycle loaded other levels or stored other deaths than the first, or any of them more
//     than kMostDrift frames away from the first cycle's,
//   - the memory grew after the fifth minute by more than the tolerance,
//   - the log has an error line (see IsErrorLine).
// Leaks are the sanitizers' to report at exit: scripts/soak.sh runs it in the ASan build.
//
//   soak_whole_game [--minutes N] [--tolerance-mb MB]
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/PlatformServices.h"
#include "app/Registration.h"
#include "app/RunTeardown.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/level/AssetRoots.h"
#include "engine/level/Levels.h"
#include "engine/render/RenderSystem.h"
#include "platform/DataFolder.h"
#include "platform/DataFolderLock.h"
#include "platform/Headless.h"
#include "platform/QuitRequest.h"
#include "platform/ScreenCapture.h"
#include "platform/UrlOpener.h"
#include "replay/InputScript.h"
#include "tests/support/TempFolder.h"

namespace {
namespace fs = std::filesystem;
using namespace qv;

constexpr double kFps = 60;
constexpr long long kFramesPerMinute = 3600;
constexpr int kSteadyFromMinute = 5;
// A later cycle starts with the running time and the game's random draws further on, so a timer
// may end, and a level load, a few frames either side of the first cycle's (measured: at most
// 4 in an hour). A cycle's story must be the same, its frames about the same.
constexpr long long kMostDrift = 6;

/// The log has no levels; these are the lines that report a failure: a hook or sequence that
/// threw, a message or delayed call nobody answers, a load or save that failed, a missing text
/// or clip, an advert that failed. Notes about the level data the shipped game gives every
/// time (a repeating call with no period, a relay target already gone) are not failures.
bool IsErrorLine(std::string_view line) {
    static const char* const kMarks[] = {
        "Error in ",
        "failed",
        "Failed",
        "refused",
        "has no receiver",
        "couldn't be called",
        "could not",
        "cannot be used",
        "damaged",
        "does not load",
        "is not played",
        "not saved",
        "not usable",
        "Cannot open",
        "Not found loc string",
        "Found DUPLICATE id",
        "has no clip",
        "has no default clip",
        "is not a level of the build list",
        "on inactive controller",
        "reached itself",
        "is not drawn",
        "without a clip",
        "is not active:",
    };
    for (const char* mark : kMarks) {
        if (line.find(mark) != std::string_view::npos) return true;
    }
    return false;
}

struct Memory {
    double residentMb = 0;
    double peakMb = 0;
};

Memory Sample() {
    Memory m;
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    m.residentMb = static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) m.peakMb = std::atof(line.c_str() + 6) / 1024.0;
    }
    return m;
}

/// What a cycle did, frame by frame from its start: each level change and each stored death count.
struct Event {
    long long frame;
    char what;  // 'L' a level loaded, 'D' the stored deaths changed
    int value;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: soak_whole_game [--minutes N] [--tolerance-mb MB]\n"
                 "  N: simulated minutes, above 5 (memory is compared from the fifth on); default 60\n"
                 "  MB: growth allowed after the fifth minute; default 2\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long long minutes = 60;
    double toleranceMb = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage();
        if (arg == "--minutes")
            minutes = std::atoll(argv[++i]);
        else if (arg == "--tolerance-mb")
            toleranceMb = std::atof(argv[++i]);
        else
            return Usage();
    }
    if (minutes <= kSteadyFromMinute || !(toleranceMb >= 0)) return Usage();

    const fs::path script = fs::path(QUORVEL_SOURCE_DIR) / "assets/input/whole-game.txt";
    std::optional<qv::test::TempFolder> folder(std::in_place, "soak");
    const fs::path data = *folder / "data";
    LogCapture log(/*quiet=*/false);
    std::vector<std::string> errors;
    std::vector<Memory> perMinute;
    std::vector<std::vector<Event>> cycles(1);
    long long frames = 0;
    bool quit = false;
    {
        Engine::Reset();
        RegisterAllClasses(ClassRegistry::Get());
        Service<UrlOpener>::Reset();
        QuitRequest::Clear();
        AssetSearch search;
        search.sourceTree = fs::path(QUORVEL_SOURCE_DIR) / "assets";
        search.buildAssets = fs::path(QUORVEL_BUILD_DIR) / "assets";
        Resources::SetRoots(ChooseAssetRoots(search));
        InstallLevelModule();
        RunTeardown teardown;
        teardown.HoldLock(data);
        SetPersistentDataFolder(data);
        teardown.StoreOpened();
        Prefs::OpenFile(data / "prefs.db");
        ServiceOptions services;
        services.headless = true;
        services.dataFolder = data;
        StartPlatformServices(services);

        HeadlessOptions run;
        run.fps = kFps;
        run.frames = minutes * kFramesPerMinute;
        HeadlessFrontEnd frontEnd(run);
        Engine& engine = Engine::Get();
        frontEnd.Open();
        engine.SetClock(std::make_unique<SimulatedClock>(frontEnd.StepSeconds()));
        engine.LoadNow({-1, "opening"});
        Service<FrontEnd>::Install(Service<FrontEnd>::Borrowed(frontEnd));

        // The loop of app/Loop.cpp, with the script's frames counted from the cycle's start.
        // The end screen's tap loads the opening while the finger is still down; its release is
        // the script's last line, so a cycle starts once the script before it is spent (the
        // opening then waits a few frames longer than at the run's start; nothing there is timed).
        const double step = frontEnd.StepSeconds();
        InputScript input = InputScript::Load(script);
        long long lastLocal = 0;  // the frame of the script's last event
        for (const InputEvent& e : input.Events()) {
            lastLocal = std::max(lastLocal, e.when == InputEvent::When::Frame
                                                ? e.frame
                                                : static_cast<long long>(std::ceil(e.seconds * kFps - 1e-9)));
        }
        long long base = 0, restartAt = -1;
        int level = engine.LoadedLevel().index;
        int deaths = Prefs::Get().GetInt("deaths");
        while (frontEnd.PollInput(engine.PendingInput()) && !quit) {
            for (int due = frontEnd.StepsDue(); due > 0; --due) {
                if (frames == restartAt) {
                    base = frames;
                    restartAt = -1;
                    input = InputScript::Load(script);
                    cycles.emplace_back();
                }
                ++frames;
                if (RenderSystem* render = engine.FindSubsystem<RenderSystem>())
                    render->SetPresentFollows(due == 1);
                const long long local = frames - base;
                input.Feed(local, static_cast<double>(local) * step, engine.PendingInput());
                engine.Step();
                quit = QuitRequest::Requested();
                if (const int now = engine.LoadedLevel().index; now != level) {
                    level = now;
                    cycles.back().push_back({frames - base, 'L', now});
                    if (now == 0) restartAt = std::max(frames, base + lastLocal) + 1;  // back at the opening
                }
                if (const int now = Prefs::Get().GetInt("deaths"); now != deaths) {
                    deaths = now;
                    cycles.back().push_back({frames - base, 'D', now});
                }
                if (frames % kFramesPerMinute == 0) {
                    for (const std::string& line : log.Lines()) {
                        if (IsErrorLine(line)) errors.push_back(line);
                    }
                    log.Clear();
                    perMinute.push_back(Sample());
                    const Memory& m = perMinute.back();
                    std::printf("minute %zu: resident %.1f MB, peak %.1f MB, cycle %zu\n", perMinute.size(),
                                m.residentMb, m.peakMb, cycles.size());
                    std::fflush(stdout);
                }
                if (quit) break;
            }
            frontEnd.Present();
        }
        teardown.End();
    }
    for (const std::string& line : log.Lines()) {
        if (IsErrorLine(line)) errors.push_back(line);
    }
    folder.reset();

    int failures = 0;
    const auto fail = [&failures](const std::string& why) {
        std::printf("FAIL: %s\n", why.c_str());
        ++failures;
    };
    if (quit) fail("the game asked to quit at frame " + std::to_string(frames));
    // The last cycle is cut off by the end of the run; every whole one must match the first.
    if (cycles.size() < 3) fail("fewer than two whole cycles of the game");
    long long drift = 0;  // the most frames an event of a later cycle is away from the first's
    for (size_t c = 1; c + 1 < cycles.size(); ++c) {
        const std::vector<Event>& first = cycles[0];
        const std::vector<Event>& now = cycles[c];
        bool same = now.size() == first.size();
        for (size_t i = 0; same && i < now.size(); ++i) {
            same = now[i].what == first[i].what && now[i].value == first[i].value;
            drift = std::max(drift, std::llabs(now[i].frame - first[i].frame));
        }
        if (!same)
            fail("cycle " + std::to_string(c + 1) +
                 " loaded other levels or stored other deaths than the first");
    }
    if (drift > kMostDrift)
        fail("a cycle's levels or deaths came " + std::to_string(drift) +
             " frames away from the first cycle's");
    for (const std::string& line : errors) fail("error line in the log: " + line);
    const Memory steady = perMinute.at(kSteadyFromMinute - 1);
    double maxResident = 0, maxPeak = 0, minResident = 1e300;
    for (size_t m = kSteadyFromMinute - 1; m < perMinute.size(); ++m) {
        maxResident = std::max(maxResident, perMinute[m].residentMb);
        minResident = std::min(minResident, perMinute[m].residentMb);
        maxPeak = std::max(maxPeak, perMinute[m].peakMb);
    }
    if (maxResident > steady.residentMb + toleranceMb || maxPeak > steady.peakMb + toleranceMb) {
        char why[200];
        std::snprintf(
            why, sizeof why,
            "memory grew after minute %d: resident %.1f -> %.1f MB, peak %.1f -> %.1f MB (tolerance %.1f MB)",
            kSteadyFromMinute, steady.residentMb, maxResident, steady.peakMb, maxPeak, toleranceMb);
        fail(why);
    }
    std::printf(
        "soak: %lld frames (%.1f simulated minutes), %zu cycles (%zu whole), %zu deaths per cycle; "
        "frames at most %lld from the first cycle's; from minute %d: resident %.1f to %.1f MB, "
        "peak %.1f -> %.1f MB; %zu error lines: %s\n",
        frames, static_cast<double>(frames) / kFramesPerMinute, cycles.size(), cycles.size() - 1,
        static_cast<size_t>(std::count_if(cycles[0].begin(), cycles[0].end(),
                                          [](const Event& e) { return e.what == 'D' && e.value > 0; })),
        drift, kSteadyFromMinute, minResident, maxResident, steady.peakMb, maxPeak, errors.size(),
        failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
