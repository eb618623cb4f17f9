// The whole game played headless in-process, as `quorvel --headless --scene opening --input
// assets/input/whole-game.txt --seconds 165` plays it: the opening scene, every level with one
// death, the end screen and back. Each iteration is one whole program run with a fresh
// preferences store (opened, written through the game, folded in at exit), so the level loads,
// the store's writes and the log all count. `realtime` is simulated seconds per wall second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "engine/Log.h"

namespace {
namespace fs = std::filesystem;

constexpr double kSeconds = 165;

void WholeGame(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("quorvel-bench-app-" + std::to_string(::getpid()));
    const std::string script = std::string(QUORVEL_SOURCE_DIR) + "/assets/input/whole-game.txt";
    const std::string data = (dir / "data").string();
    const std::string seconds = std::to_string(kSeconds);
    const std::vector<const char*> argv = {"quorvel",    "--headless",   "--scene",   "opening",
                                           "--input",    script.c_str(), "--seconds", seconds.c_str(),
                                           "--data-dir", data.c_str()};
    size_t logLines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ostringstream out, err;
        qv::LogCapture log;  // the lines are still formatted and kept, as a run writes them
        state.ResumeTiming();
        const int code = qv::RunProgram(static_cast<int>(argv.size()), argv.data(), out, err);
        state.PauseTiming();
        if (code != 0) {
            state.SkipWithError(("the run failed: " + err.str()).c_str());
            break;
        }
        logLines = log.Lines().size();
        state.ResumeTiming();
    }
    fs::remove_all(dir);
    state.counters["realtime"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["log_lines"] = static_cast<double>(logLines);
}
BENCHMARK(WholeGame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
