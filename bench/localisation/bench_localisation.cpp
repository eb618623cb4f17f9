// Reading a large text table against zlib's inflate of the same member alone, and lookups.
// Goals: the read at most 1.5x the bare inflate; a lookup without arguments at most 100 ns.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "localisation/GTXTCodec.h"
#include "localisation/GTXTStorageLoc.h"
#include "localisation/TXTFactory.h"
#include "utils/GCompressUtil.h"

namespace {

constexpr int kRows = 20000;
constexpr std::size_t kTextBytes = 2u << 20;  // 2 MiB of table text

struct Fixture {
    std::string text;
    std::vector<uint8_t> file;    // the packed table
    std::vector<uint8_t> member;  // its gzip member, unmasked
    std::vector<std::string> ids;
};

// Rows of word-like ASCII and Chinese text, ~105 bytes each, like a big real table.
const Fixture& Table() {
    static const Fixture fixture = [] {
        Fixture f;
        std::mt19937 rng(1234);
        std::vector<std::string> words;
        const char* syllables[] = {"ka", "lor", "vex", "qui", "an", "dor", "mel", "tis", "ru", "nok", "\xE9\xAA\x91", "\xE5\xA3\xAB"};
        for (int i = 0; i < 400; ++i) {
            std::string w;
            for (unsigned s = 0, n = 1 + rng() % 3; s < n; ++s) w += syllables[rng() % 12];
            words.push_back(w);
        }
        f.text = "id\ttext\n";
        const std::size_t perRow = kTextBytes / kRows;
        for (int r = 0; r < kRows; ++r) {
            std::string id = "str_" + std::to_string(r);
            std::string line = id + "\t";
            while (line.size() + 1 < perRow) line += words[rng() % words.size()] + (rng() % 9 == 0 ? "\\n" : " ");
            line.resize(perRow - 1);
            // Never cut a multi-byte character in half.
            while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0x80)) line.pop_back();
            f.text += line + "\n";
            f.ids.push_back(id);
        }
        const std::vector<uint8_t> payload(f.text.begin(), f.text.end());
        f.file = g::txt::GTXTCodec::Pack(payload, 0x5A, 0xA7);
        f.member = g::utils::GCompressUtil::Compress(payload);
        return f;
    }();
    return fixture;
}

void BM_InflateMemberAlone(benchmark::State& state) {
    const Fixture& f = Table();
    std::vector<uint8_t> out(f.text.size());
    for (auto _ : state) {
        z_stream s{};
        inflateInit2(&s, 15 + 16);
        s.next_in = const_cast<Bytef*>(f.member.data());
        s.avail_in = static_cast<uInt>(f.member.size());
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        if (inflate(&s, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
        inflateEnd(&s);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}
BENCHMARK(BM_InflateMemberAlone)->Unit(benchmark::kMillisecond);

// GCompressUtil's decompression (through its 4096-byte buffer) of the same member.
void BM_DecompressBytes(benchmark::State& state) {
    const Fixture& f = Table();
    for (auto _ : state) benchmark::DoNotOptimize(g::utils::GCompressUtil::DecompressBytes(f.member));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}
BENCHMARK(BM_DecompressBytes)->Unit(benchmark::kMillisecond);

// The stages after decompression, alone: UTF-8 check, then splitting into rows.
void BM_DecodeUtf8(benchmark::State& state) {
    const Fixture& f = Table();
    const std::vector<uint8_t> payload(f.text.begin(), f.text.end());
    std::string repaired;
    for (auto _ : state) benchmark::DoNotOptimize(g::txt::GTXTCodec::DecodeUtf8(payload, repaired).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}
BENCHMARK(BM_DecodeUtf8)->Unit(benchmark::kMillisecond);

void BM_ParseRows(benchmark::State& state) {
    const Fixture& f = Table();
    const g::txt::TXTFactory::TXTloc templateRow;
    const g::txt::ReadRowExecuter copy = [](g::txt::GTXT& row, auto, auto data) {
        auto& loc = static_cast<g::txt::TXTFactory::TXTloc&>(row);
        loc.id.assign(data[0]);
        loc.val.assign(data[1]);
    };
    for (auto _ : state) {
        auto rows = g::txt::GTXTStorage::ParseRows(f.text, templateRow, copy, "bench");
        state.PauseTiming();
        rows.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParseRows)->Unit(benchmark::kMillisecond);

// The whole read as the game does it: unmask, gunzip, decode, split, rows, store dictionary.
void BM_ReadTableIntoStore(benchmark::State& state) {
    const Fixture& f = Table();
    for (auto _ : state) {
        auto store = std::make_unique<GTXTStorageLoc>();
        g::txt::TXTFactory::ReadBytes(f.file, "bench", *store, g::txt::TXTFactory::TXTloc{});
        benchmark::DoNotOptimize(store->mDataDic.size());
        state.PauseTiming();  // freeing the store is not part of reading it
        store.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ReadTableIntoStore)->Unit(benchmark::kMillisecond);

// The same read as the game's first one: into fresh memory, every store kept until the end, so
// the allocator never recycles the previous iteration's rows.
void BM_ReadTableFreshMemory(benchmark::State& state) {
    const Fixture& f = Table();
    std::vector<std::unique_ptr<GTXTStorageLoc>> stores;
    for (auto _ : state) {
        stores.push_back(std::make_unique<GTXTStorageLoc>());
        g::txt::TXTFactory::ReadBytes(f.file, "bench", *stores.back(), g::txt::TXTFactory::TXTloc{});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}
BENCHMARK(BM_ReadTableFreshMemory)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

GTXTStorageLoc& LoadedStore() {
    static GTXTStorageLoc store;
    static const bool loaded = [] {
        g::txt::TXTFactory::ReadBytes(Table().file, "bench", store, g::txt::TXTFactory::TXTloc{});
        return true;
    }();
    (void)loaded;
    return store;
}

void BM_GetWithoutArguments(benchmark::State& state) {
    const GTXTStorageLoc& store = LoadedStore();
    const auto& ids = Table().ids;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Get(ids[i]));
        i = (i + 7919) % ids.size();
    }
}
BENCHMARK(BM_GetWithoutArguments);

void BM_GetShortTextWithArgument(benchmark::State& state) {
    GTXTStorageLoc store;
    auto row = std::make_unique<g::txt::TXTFactory::TXTloc>();
    row->id = "dead_times";
    row->val = "Deaths on the way: {0}";
    store.mDataDic.emplace(row->id, std::move(row));
    const std::optional<FormatArgs> args = FormatArgs{int64_t{42}};
    const std::string id = "dead_times";
    for (auto _ : state) benchmark::DoNotOptimize(store.Get(id, args));
}
BENCHMARK(BM_GetShortTextWithArgument);

}  // namespace
