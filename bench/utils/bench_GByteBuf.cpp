// GByteBuf throughput: writing and reading 1 MiB of ints and of 16-byte strings, in both byte
// orders. Bytes/s counts the bytes that go through the buffer (a string is 2 + 16 bytes).
// Goal: at least 1 GB/s for ints on one core. See bench/README.md.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "utils/GByteBuf.h"

namespace {

using g::utils::GByteBuf;

constexpr int32_t kMiB = 1 << 20;
constexpr int32_t kInts = kMiB / 4;
constexpr int32_t kStrings = kMiB / 16;        // 1 MiB of string text ...
constexpr int32_t kStringRecord = 2 + 16;      // ... plus its 2-byte length fields
const std::string kText = "0123456789abcdef";  // 16 bytes

bool BigEndian(const benchmark::State& state) {
    return state.range(0) != 0;
}

void SetLabel(benchmark::State& state) {
    state.SetLabel(BigEndian(state) ? "big-endian" : "little-endian");
}

void BM_GByteBuf_WriteInts(benchmark::State& state) {
    GByteBuf buf(kMiB);  // sized once: measures the writes, not the growth
    buf.SetBigEndian(BigEndian(state));
    for (auto _ : state) {
        buf.Clear();
        for (int32_t i = 0; i < kInts; ++i) buf.WriteInt(i);
        benchmark::DoNotOptimize(buf.GetBytes()->data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kMiB});
    SetLabel(state);
}
BENCHMARK(BM_GByteBuf_WriteInts)->Arg(1)->Arg(0);

void BM_GByteBuf_WriteIntsGrowing(benchmark::State& state) {
    for (auto _ : state) {
        GByteBuf buf;  // from 128 bytes: includes the logarithmic number of growths
        buf.SetBigEndian(BigEndian(state));
        for (int32_t i = 0; i < kInts; ++i) buf.WriteInt(i);
        benchmark::DoNotOptimize(buf.GetBytes()->data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kMiB});
    SetLabel(state);
}
BENCHMARK(BM_GByteBuf_WriteIntsGrowing)->Arg(1)->Arg(0);

void BM_GByteBuf_ReadInts(benchmark::State& state) {
    GByteBuf buf(kMiB);
    buf.SetBigEndian(BigEndian(state));
    for (int32_t i = 0; i < kInts; ++i) buf.WriteInt(i);
    for (auto _ : state) {
        buf.ResetReadOffset();  // the mark is 0
        int32_t sum = 0;
        for (int32_t i = 0; i < kInts; ++i) sum ^= buf.ReadInt();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kMiB});
    SetLabel(state);
}
BENCHMARK(BM_GByteBuf_ReadInts)->Arg(1)->Arg(0);

void BM_GByteBuf_WriteStrings(benchmark::State& state) {
    GByteBuf buf(kStrings * kStringRecord);
    buf.SetBigEndian(BigEndian(state));
    const std::optional<std::string> text = kText;
    for (auto _ : state) {
        buf.Clear();
        for (int32_t i = 0; i < kStrings; ++i) buf.WriteString(text);
        benchmark::DoNotOptimize(buf.GetBytes()->data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kStrings} * kStringRecord);
    SetLabel(state);
}
BENCHMARK(BM_GByteBuf_WriteStrings)->Arg(1)->Arg(0);

void BM_GByteBuf_ReadStrings(benchmark::State& state) {
    GByteBuf buf(kStrings * kStringRecord);
    buf.SetBigEndian(BigEndian(state));
    for (int32_t i = 0; i < kStrings; ++i) buf.WriteString(kText);
    for (auto _ : state) {
        buf.ResetReadOffset();
        size_t total = 0;
        for (int32_t i = 0; i < kStrings; ++i) total += buf.ReadString()->size();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kStrings} * kStringRecord);
    SetLabel(state);
}
BENCHMARK(BM_GByteBuf_ReadStrings)->Arg(1)->Arg(0);

}  // namespace
