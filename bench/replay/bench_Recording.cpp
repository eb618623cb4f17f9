// Reading a recording of `range(0)` minutes at 60 fps, as a replay does before its first frame:
// both readers over the whole text (the events, then the digests and the rest). Goal: an hour's
// recording reads in well under a second, so a replay starts at once.
#include <benchmark/benchmark.h>

#include <string>

#include "replay/InputScript.h"
#include "replay/Recording.h"

namespace {

// A recording shaped like the game's own: its header, a tap now and then, a preference change
// per level and a digest line every 20 frames.
std::string RecordingText(long long frames) {
    std::string text =
        "# quorvel recording 1\n# seed 7\n# fps 60\n# build 0123456789abcdef\n# frontend headless\n"
        "# language en_US\n# scene opening\n# screen 0 1280 720\n# pref 0 int deaths 0\n"
        "# pref 0 text PlayerName Knight\\sof\\sthe\\sday\n";
    for (long long frame = 1; frame <= frames; ++frame) {
        if (frame % 45 == 0) text += "frame " + std::to_string(frame) + " down 640.5 380.25\n";
        if (frame % 45 == 5) text += "frame " + std::to_string(frame) + " up 640.5 380.25\n";
        if (frame % 3600 == 0) text += "# pref " + std::to_string(frame) + " float speed 1.25\n";
        if (frame % 20 == 0) {
            text += "# state " + std::to_string(frame - 19);
            for (int i = 0; i < 20; ++i) text += " 0123456789abcdef";
            text += '\n';
        }
    }
    return text + "# end " + std::to_string(frames) + "\n";
}

void BM_ReadARecording(benchmark::State& state) {
    const std::string text = RecordingText(state.range(0) * 3600);
    for (auto _ : state) {
        qv::InputScript script = qv::InputScript::Parse(text, "bench");
        qv::Recording recording = qv::Recording::Parse(text, "bench");
        benchmark::DoNotOptimize(script.Events().data());
        benchmark::DoNotOptimize(recording.states.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadARecording)->Arg(3)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
