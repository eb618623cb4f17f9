// GRandom draw cost. Goal for nextInt(): at most 3 ns per call and no slower than
// java.util.Random.nextInt() on the same machine (bench/utils/JavaRandomBench.java). See
// bench/README.md.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "utils/GRandom.h"

namespace {

using g::utils::GRandom;

void BM_GRandom_nextInt(benchmark::State& state) {
    GRandom r(42);
    for (auto _ : state) benchmark::DoNotOptimize(r.nextInt());
}
BENCHMARK(BM_GRandom_nextInt);

void BM_GRandom_nextIntBounded(benchmark::State& state) {
    GRandom r(42);
    const auto n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(r.nextInt(n));
}
// 100: rare rejections; 2^30 + 1: about every other draw rejected; 2^20: power-of-two branch.
BENCHMARK(BM_GRandom_nextIntBounded)->Arg(100)->Arg((1 << 30) + 1)->Arg(1 << 20);

void BM_GRandom_nextDouble(benchmark::State& state) {
    GRandom r(42);
    for (auto _ : state) benchmark::DoNotOptimize(r.nextDouble());
}
BENCHMARK(BM_GRandom_nextDouble);

void BM_GRandom_nextBytes(benchmark::State& state) {
    GRandom r(42);
    std::vector<uint8_t> bytes(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        r.nextBytes(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GRandom_nextBytes)->Arg(4096);

}  // namespace
