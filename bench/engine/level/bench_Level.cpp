// Loading a large scene: 5,000 objects with components, references and a placed template each
// hundredth object. Goal: at least 200,000 objects per second.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/level/Levels.h"

namespace {
namespace fs = std::filesystem;

struct Crate : qv::Behaviour {
    float mass = 1;
    int hits = 0;
    qv::Ref<qv::SceneObject> next;
    static void Describe(qv::ClassInfo<Crate>& c) {
        c.Field("mass", &Crate::mass);
        c.Field("hits", &Crate::hits);
        c.Field("next", &Crate::next);
    }
};

constexpr int kObjects = 5000;

/// Writes the scene: every tenth object is a parent with one child; a reference each.
fs::path MakeAssets() {
    const fs::path dir = fs::temp_directory_path() / ("quorvel-bench-level-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "resources");
    std::ofstream(dir / "build.json") << R"({"scenes": ["big"]})";
    std::ofstream(dir / "resources" / "Pair.json")
        << R"({"id": 1, "name": "Pair", "components": [{"type": "Crate", "next": {"ref": 2}}],
              "children": [{"id": 2, "name": "Half", "position": [0, 1, 0]}]})";
    std::ofstream out(dir / "scenes" / "big.json");
    out << "{\"objects\": [\n";
    int made = 0;
    for (int id = 1; made < kObjects; ++id) {
        if (made) out << ",\n";
        if (id % 100 == 0) {
            out << R"({"id": )" << id << R"(, "template": "Pair", "position": [)" << id << ", 0, 0]}";
            made += 2;
        } else if (id % 10 == 0) {
            out << R"({"id": )" << id << R"(, "name": "Stack", "position": [)" << id
                << R"(, 0, 0], "components": [{"type": "Crate", "mass": 2, "next": {"ref": )" << id - 1
                << R"(}}], "children": [{"name": "Top", "position": [0, 1, 0], "rotation": {"euler": [0, 0, 90]}}]})";
            made += 2;
        } else {
            out << R"({"id": )" << id << R"(, "name": "Crate)" << id << R"(", "tag": "crate", "position": [)"
                << id
                << R"(, 0.5, 0], "components": [{"type": "Crate", "mass": 1.5, "hits": 3, "next": {"ref": )"
                << (id == 1 ? 1 : id - 1) << "}}]}";
            made += 1;
        }
    }
    out << "\n]}\n";
    return dir;
}

struct Assets {
    Assets() {
        if (qv::ClassRegistry::Get().BeginModule("test:Crate"))
            qv::ClassRegistry::Get().Register<Crate>("Crate");
        dir = MakeAssets();
        qv::Resources::SetRoots({dir});
        qv::InstallLevelModule();
    }
    ~Assets() { fs::remove_all(dir); }
    fs::path dir;
};

/// The load into an empty level: build, fill and run the created hooks. The scene file was read
/// and parsed by the first load (the loader keeps it, as it does when a level loads again).
void BM_LoadScene5000Objects(benchmark::State& state) {
    Assets assets;
    qv::Engine& engine = qv::Engine::Get();
    engine.LoadNow({0, ""});
    for (auto _ : state) {
        state.PauseTiming();
        engine.Shutdown();
        state.ResumeTiming();
        engine.LoadNow({0, ""});
    }
    engine.Shutdown();
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LoadScene5000Objects)->Unit(benchmark::kMillisecond);

/// The first load of a scene: reading and parsing the 0.7 MB file as well.
void BM_LoadScene5000ObjectsFromFile(benchmark::State& state) {
    Assets assets;
    qv::Engine& engine = qv::Engine::Get();
    for (auto _ : state) {
        state.PauseTiming();
        engine.Shutdown();
        qv::InstallLevelModule();  // a fresh loader has no scene read yet
        state.ResumeTiming();
        engine.LoadNow({0, ""});
    }
    engine.Shutdown();
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LoadScene5000ObjectsFromFile)->Unit(benchmark::kMillisecond);

/// A level change as the game does it: one frame has run (behaviours started), then the same
/// scene loads again, destroying the previous 5,000 objects first.
void BM_ReloadScene5000Objects(benchmark::State& state) {
    Assets assets;
    qv::Engine& engine = qv::Engine::Get();
    engine.LoadNow({0, ""});
    for (auto _ : state) {
        state.PauseTiming();
        engine.Step();
        state.ResumeTiming();
        engine.LoadNow({0, ""});
    }
    engine.Shutdown();
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ReloadScene5000Objects)->Unit(benchmark::kMillisecond);

/// A load that fails at its very end: `range(0)` objects are built, then the last one's bad
/// field stops the load and everything built is discarded. Time per object stays flat as the
/// scene grows (the discard is one pass, not a search per object).
void BM_FailedLoadDiscards(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("quorvel-bench-fail-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["broken"]})";
    {
        std::ofstream out(dir / "scenes" / "broken.json");
        out << "{\"objects\": [";
        for (int i = 0; i < objects; ++i) out << R"({"name": "Crate", "components": [{"type": "Crate"}]},)";
        out << R"({"components": [{"type": "Crate", "mass": "heavy"}]}]})";
    }
    if (qv::ClassRegistry::Get().BeginModule("test:Crate")) qv::ClassRegistry::Get().Register<Crate>("Crate");
    qv::Resources::SetRoots({dir});
    qv::InstallLevelModule();
    qv::Engine& engine = qv::Engine::Get();
    for (auto _ : state) {
        try {
            engine.LoadNow({0, ""});
        } catch (const std::exception&) {
        }
        if (!engine.Roots().empty()) state.SkipWithError("the failed load left objects behind");
    }
    engine.Shutdown();
    fs::remove_all(dir);
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_FailedLoadDiscards)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// 26 small templates, each placing the next twice, ask for 67 million objects: the load is
/// weighed and refused before anything is built.
void BM_RefuseMultiplyingTemplates(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("quorvel-bench-bomb-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "resources");
    std::ofstream(dir / "build.json") << R"({"scenes": ["bomb"]})";
    std::ofstream(dir / "scenes" / "bomb.json") << R"({"objects": [{"template": "T0"}]})";
    for (int i = 0; i < 26; ++i) {
        const std::string next = i < 25 ? R"({"template": "T)" + std::to_string(i + 1) + "\"}" : "";
        std::ofstream(dir / "resources" / ("T" + std::to_string(i) + ".json"))
            << R"({"name": "T", "children": [)" << next << (i < 25 ? "," + next : "") << "]}";
    }
    qv::Resources::SetRoots({dir});
    qv::InstallLevelModule();
    for (auto _ : state) {
        try {
            qv::Engine::Get().LoadNow({0, ""});
            state.SkipWithError("the load was not refused");
        } catch (const std::exception&) {
        }
    }
    qv::Engine::Get().Shutdown();
    fs::remove_all(dir);
}
BENCHMARK(BM_RefuseMultiplyingTemplates)->Unit(benchmark::kMicrosecond);

}  // namespace
