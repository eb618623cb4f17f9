// Feeding an input script frame by frame while `range(0)` events wait for a frame the run never
// reaches. Goal: the time per frame does not grow with the waiting events (a minute at 60 fps
// with a million of them in well under a second).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "replay/InputScript.h"

namespace {

void BM_FeedAMinuteWithWaitingEvents(benchmark::State& state) {
    std::string text = "frame 1 down 10 10\nframe 2 up\n";
    for (long long i = 0; i < state.range(0); ++i) text += "frame 999999 key later\n";
    std::optional<qv::InputScript> script;
    for (auto _ : state) {
        state.PauseTiming();
        script.reset();  // freeing the previous script's events is not feeding
        script.emplace(qv::InputScript::Parse(text, "bench"));
        qv::InputQueue queue;
        state.ResumeTiming();
        for (long long frame = 1; frame <= 3600; ++frame) {
            script->Feed(frame, static_cast<double>(frame) / 60, queue);
            benchmark::DoNotOptimize(queue.Latch());
        }
    }
    state.SetItemsProcessed(state.iterations() * 3600);  // frames
}
// Fixed iterations: each parses its script untimed, which costs far more than the feeding measured.
BENCHMARK(BM_FeedAMinuteWithWaitingEvents)
    ->Arg(1000)
    ->Arg(1000000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
