// Frame times of the window's renderer: the shipped level 1, and a generated scene of 2,000 mesh
// objects under an interface canvas. Each frame is gathered from the scene, drawn and finished
// (glFinish, no vsync), so the time is the whole cost of one picture. Counters: the median frame
// over the run in milliseconds, draw calls per frame, and the process's peak RSS.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/Registration.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/level/Levels.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Ui.h"
#include "platform/desktop/DesktopFrontEnd.h"
#include "platform/desktop/GlRenderer.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

void Prepare() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Resources::SetRoots({std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets", QUORVEL_BUILD_ASSETS});
    Prefs::OpenMemory();
    Engine::Reset();
    Engine::Get().SetClock(std::make_unique<SimulatedClock>(1.0 / 60));
    RegisterAllClasses(ClassRegistry::Get());
    InstallLevelModule();
}

std::unique_ptr<desktop::DesktopFrontEnd> OpenWindow() {
    desktop::DesktopOptions o;
    o.vsync = false;
    auto fe = desktop::MakeDesktopFrontEnd(o, std::make_unique<desktop::StoredDesktopSettings>());
    fe->Open();
    return fe;
}

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

/// 2,000 objects of every shape, and a HUD of buttons and labels. `spread`: laid along a level
/// 600 units long as a side-scroller's are (the camera sees a screenful); otherwise packed in a
/// wall the camera sees whole.
void BuildCrowd(bool spread) {
    Engine& e = Engine::Get();
    const PrimitiveShape shapes[] = {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Capsule,
                                     PrimitiveShape::Cylinder, PrimitiveShape::Plane};
    for (int i = 0; i < 2000; ++i) {
        SceneObject* o = e.CreateObject("Thing" + std::to_string(i));
        if (spread)
            o->SetPosition({static_cast<float>(i) * 0.3f - 20, static_cast<float>(i % 7) * 0.8f - 3,
                            static_cast<float>(i % 3) * 1.5f});
        else
            o->SetPosition(
                {static_cast<float>(i % 100) * 0.6f - 30, static_cast<float>(i / 100) * 0.6f - 5, 4});
        auto* r = o->AddComponent<MeshRenderer>();
        r->shape = shapes[i % 5];
        r->size = {0.5f, 0.5f, 0.5f};
        r->material.color = Color(0.3f + 0.002f * static_cast<float>(i % 300), 0.5f, 0.7f);
        r->castShadow = i % 50 == 0;
    }
    SceneObject* cam = e.CreateObject("Camera");
    cam->SetPosition(spread ? Vec3{0, 1, -14} : Vec3{0, 1, -30});
    cam->AddComponent<Camera>()->fieldOfView = 45;
    SceneObject* sun = e.CreateObject("Sun");
    sun->SetRotation(Quat::Euler(45, -30, 0));
    sun->AddComponent<Light>();
    SceneObject* canvas = e.CreateObject("HUD");
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 6; ++i) {
        SceneObject* b = e.CreateObject("Button" + std::to_string(i), canvas);
        auto* rt = b->AddComponent<RectTransform>();
        rt->anchoredPosition = {-500.0f + 200.0f * static_cast<float>(i), -300};
        rt->sizeDelta = {160, 60};
        b->AddComponent<Image>()->color = Color(0.2f, 0.4f, 0.8f, 0.9f);
        SceneObject* l = e.CreateObject("Label" + std::to_string(i), b);
        l->AddComponent<RectTransform>()->sizeDelta = {160, 60};
        auto* t = l->AddComponent<Text>();
        t->text = i % 2 ? "开始" : "Pause";
        t->fontSize = 26;
        t->alignment = TextAnchor::MiddleCenter;
    }
}

void RenderFrames(benchmark::State& state, desktop::DesktopFrontEnd& fe) {
    desktop::GlRenderer& r = fe.Renderer();
    const PixelSize size = fe.DrawableSize();
    const Vec2 screen{static_cast<float>(size.width), static_cast<float>(size.height)};
    std::vector<double> ms, gather;
    for (auto _ : state) {
        const auto start = Clock::now();
        r.Submit(RenderSystem::Gather(screen));
        gather.push_back(std::chrono::duration<double>(Clock::now() - start).count() * 1000);
        r.Draw(size.width, size.height);
        glFinish();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
        SDL_GL_SwapWindow(fe.Window());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(gather.begin(), gather.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["gather_ms"] = gather.empty() ? 0 : gather[gather.size() / 2];
    state.counters["draw_calls"] = r.DrawCalls();
    state.counters["meshes"] = static_cast<double>(r.Frame().meshes.size());
    state.counters["peak_rss_MB"] = PeakRssMb();
}

void BM_RenderLevel1(benchmark::State& state) {
    Prepare();
    auto fe = OpenWindow();
    Engine::Get().LoadNow({-1, "level1"});
    for (int i = 0; i < 60; ++i) Engine::Get().Step();  // past the first frames' start-up work
    RenderFrames(state, *fe);
    Engine::Get().Shutdown();
}
BENCHMARK(BM_RenderLevel1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

/// A picture of each shipped level at 1280x720, 120 steps in (the knight held running), and
/// the same frame drawn by the floor shaders in the same run: the same passes, draw calls and
/// triangles with nothing worked out per pixel. `floor_ratio` is the level's median over the
/// floor's (goal: at most 2); `median_ms` the level's (goal: at most 8 ms on llvmpipe with two
/// threads on a quiet machine). The two alternate frame by frame, so the machine's load
/// weighs on both alike.
void BM_RenderLevelAgainstFloor(benchmark::State& state) {
    Prepare();
    auto fe = OpenWindow();
    const std::string level = "level" + std::to_string(state.range(0));
    state.SetLabel(level);
    Engine::Get().LoadNow({-1, level});
    Engine::Get().PendingInput().SetHeldForever(true);
    for (int i = 0; i < 120; ++i) Engine::Get().Step();
    desktop::GlRenderer& r = fe->Renderer();
    const PixelSize size = fe->DrawableSize();
    const FrameDescription frame =
        RenderSystem::Gather({static_cast<float>(size.width), static_cast<float>(size.height)});
    std::vector<double> lit, floor;
    int litCalls = 0, floorCalls = 0;
    for (auto _ : state) {
        for (const bool useFloor : {false, true}) {
            r.SetFloorShaders(useFloor);
            const auto start = Clock::now();
            r.Submit(frame);
            r.Draw(size.width, size.height);
            glFinish();
            const double ms = std::chrono::duration<double>(Clock::now() - start).count() * 1000;
            (useFloor ? floor : lit).push_back(ms);
            (useFloor ? floorCalls : litCalls) = r.DrawCalls();
            if (!useFloor) state.SetIterationTime(ms / 1000);
            SDL_GL_SwapWindow(fe->Window());
        }
    }
    r.SetFloorShaders(false);
    std::sort(lit.begin(), lit.end());
    std::sort(floor.begin(), floor.end());
    const double litMedian = lit[lit.size() / 2], floorMedian = floor[floor.size() / 2];
    state.counters["median_ms"] = litMedian;
    state.counters["floor_ms"] = floorMedian;
    state.counters["floor_ratio"] = litMedian / floorMedian;
    state.counters["draw_calls"] = litCalls;
    state.counters["floor_calls"] = floorCalls;
    state.counters["meshes"] = static_cast<double>(frame.meshes.size());
    Engine::Get().Shutdown();
}
BENCHMARK(BM_RenderLevelAgainstFloor)
    ->DenseRange(1, 10)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The fixed cost of a picture: no scene at all (a clear, nothing drawn).
void BM_RenderEmpty(benchmark::State& state) {
    Prepare();
    auto fe = OpenWindow();
    Engine::Get().Step();
    RenderFrames(state, *fe);
    Engine::Get().Shutdown();
}
BENCHMARK(BM_RenderEmpty)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Render2000MeshesWithHud(benchmark::State& state) {
    Prepare();
    auto fe = OpenWindow();
    BuildCrowd(state.range(0) == 1);
    Engine::Get().Step();
    RenderFrames(state, *fe);
    Engine::Get().Shutdown();
}
// Argument 1: along a level; 0: all in view at once.
BENCHMARK(BM_Render2000MeshesWithHud)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// From nothing to level 1's first picture on screen: window, GL, shaders, mixer, the level's
/// load, its first step and the picture.
void BM_StartToFirstPicture(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        Prepare();
        auto fe = OpenWindow();
        Engine::Get().LoadNow({-1, "level1"});
        Engine::Get().Step();
        fe->Present();
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        Engine::Get().Shutdown();
    }
}
BENCHMARK(BM_StartToFirstPicture)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

/// One level's autoplay as the player's game runs it: the program itself (RunProgram, its
/// services, its loop on the wall clock, the window with vsync off), asked for its frame times.
struct Autoplay {
    const char* scene;
    const char* script;  ///< under assets/input; none: the pointer is held throughout
    int frames;          ///< long enough to beat the level; the frames after the next load are dropped
};
const Autoplay kAutoplays[] = {
    {"level1", nullptr, 640},
    {"level2", nullptr, 480},
    {"level3", nullptr, 480},
    {"level4", "level-level4.txt", 990},
    {"level5", "level-level5.txt", 740},
    {"level6", "level-level6.txt", 1030},
    {"level7", "level-level7.txt", 830},
    {"level8", "level-level8.txt", 950},
    {"level9", "level-level9.txt", 1360},
    {"level10", "level-level10.txt", 1450},  // the victory, then a second of the end screen
};

/// The frame the run's second level load happened in (the level was beaten), or `none`.
long long NextLoadFrame(const std::string& trace, long long none) {
    std::istringstream lines(trace);
    int loads = 0;
    for (std::string line; std::getline(lines, line);) {
        long long frame = 0;
        if (std::sscanf(line.c_str(), "frame %lld levels: loaded", &frame) == 1 &&
            line.find(" levels: loaded ") != std::string::npos && ++loads == 2)
            return frame;
    }
    return none;
}

void BM_LevelAutoplay(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const Autoplay& level = kAutoplays[state.range(0)];
    state.SetLabel(level.scene);
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quorvel-bench-" + std::to_string(::getpid()) + "-" + level.scene);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string times = (dir / "frames.txt").string(), data = (dir / "data").string();
    const std::string frames = std::to_string(level.frames);
    const std::string input =
        std::string(QUORVEL_SOURCE_DIR) + "/assets/input/" + (level.script ? level.script : "");
    std::vector<const char*> args = {"quorvel",      "--scene",       level.scene,   "--frames",
                                     frames.c_str(), "--frame-times", times.c_str(), "--data-dir",
                                     data.c_str(),   "--trace-levels"};
    if (level.script) {
        args.push_back("--input");
        args.push_back(input.c_str());
    } else {
        args.push_back("--hold");
    }
    std::vector<double> ms;
    int behind = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        // The level trace goes to standard output: into a file for the run, to find the level's end.
        const std::string trace = (dir / "trace.txt").string();
        std::cout.flush();
        std::fflush(stdout);
        const int saved = ::dup(1);
        const int file = ::open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(file, 1);
        const auto start = Clock::now();
        const int code = RunProgram(static_cast<int>(args.size()), args.data(), out, err);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        std::cout.flush();
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
        ::close(file);
        if (code != 0) {
            state.SkipWithError(("the run failed: " + err.str()).c_str());
            break;
        }
        std::ifstream traced(trace);
        const std::string lines((std::istreambuf_iterator<char>(traced)), std::istreambuf_iterator<char>());
        const long long end = NextLoadFrame(lines, level.frames + 1);
        std::ifstream in(times);
        for (std::string line; std::getline(in, line);) {
            long long frame = 0;
            int steps = 0;
            double t = 0;
            if (std::sscanf(line.c_str(), "%lld %d %lf", &frame, &steps, &t) != 3) continue;
            // The pictures up to the first step belong to the start-up (BM_StartToFirstPicture);
            // the ones from the next level's load on belong to that level.
            if (frame <= 1 || frame >= end) continue;
            ms.push_back(t);
            behind += steps > 1;
        }
    }
    std::filesystem::remove_all(dir);
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    const auto rank = [&](double q) {
        return ms[static_cast<size_t>(std::max(0.0, std::ceil(q * static_cast<double>(ms.size())) - 1))];
    };
    state.counters["median_ms"] = rank(0.5);
    state.counters["p99_ms"] = rank(0.99);
    state.counters["max_ms"] = ms.back();
    state.counters["pictures"] = static_cast<double>(ms.size());
    state.counters["behind"] = behind;  // pictures that ran more than one step: the game fell behind
}
// Argument: the level in kAutoplays. Each run is real time (10 to 24 s a level).
BENCHMARK(BM_LevelAutoplay)->DenseRange(0, 9)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qv
