// Reading a large text table against zlib's inflate of the same member alone, and lookups.
// Goals: the read at most 1.5x the bare inflate; a lookup without arguments at most 100 ns.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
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

enum Script { kEnglish = 0, kChinese = 1 };

// A big table of one language, as a real one is: English-like words, or Chinese characters
// (3-byte UTF-8) with ASCII punctuation, placeholders and line breaks; ~105 bytes a row.
Fixture MakeTable(Script script) {
    Fixture f;
    std::mt19937 rng(script == kEnglish ? 1234 : 4321);
    std::vector<std::string> words;
    for (int i = 0; i < 600; ++i) {
        std::string w;
        if (script == kEnglish) {
            for (unsigned c = 0, n = 2 + rng() % 8; c < n; ++c) w += static_cast<char>('a' + rng() % 26);
        } else {
            for (unsigned c = 0, n = 1 + rng() % 3; c < n; ++c) {
                const uint32_t cp = 0x4E00 + rng() % 3000;  // common CJK ideographs
                w += static_cast<char>(0xE0 | (cp >> 12));
                w += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                w += static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
        words.push_back(w);
    }
    const char* separators[] = {" ", " ", " ", ", ", ". ", "\\n", " {0} "};
    f.text = "id\ttext\n";
    const std::size_t perRow = kTextBytes / kRows;
    for (int r = 0; r < kRows; ++r) {
        std::string id = "str_" + std::to_string(r);
        std::string line = id + "\t";
        while (line.size() + 12 < perRow) line += words[rng() % words.size()] + separators[rng() % 7];
        f.text += line + "\n";
        f.ids.push_back(id);
    }
    const std::vector<uint8_t> payload(f.text.begin(), f.text.end());
    f.file = g::txt::GTXTCodec::Pack(payload, 0x5A, 0xA7);
    f.member = g::utils::GCompressUtil::Compress(payload);
    return f;
}

const Fixture& Table(Script script = kEnglish) {
    static const Fixture tables[2] = {MakeTable(kEnglish), MakeTable(kChinese)};
    return tables[script];
}

// zlib's inflate of the member in one call into a ready buffer: the floor for any reader.
void InflateAlone(const Fixture& f, std::vector<uint8_t>& out) {
    z_stream s{};
    inflateInit2(&s, 15 + 16);
    s.next_in = const_cast<Bytef*>(f.member.data());
    s.avail_in = static_cast<uInt>(f.member.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&s, Z_FINISH);
    inflateEnd(&s);
    if (rc != Z_STREAM_END) throw std::runtime_error("inflate failed");
    benchmark::DoNotOptimize(out.data());
}

void BM_InflateMemberAlone(benchmark::State& state) {
    const Fixture& f = Table(static_cast<Script>(state.range(0)));
    std::vector<uint8_t> out(f.text.size());
    for (auto _ : state) InflateAlone(f, out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}
BENCHMARK(BM_InflateMemberAlone)->Arg(kEnglish)->Arg(kChinese)->Unit(benchmark::kMillisecond);

// GCompressUtil's decompression (through its 4096-byte buffer) of the same member.
void BM_DecompressBytes(benchmark::State& state) {
    const Fixture& f = Table(static_cast<Script>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(g::utils::GCompressUtil::DecompressBytes(f.member));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}
BENCHMARK(BM_DecompressBytes)->Arg(kEnglish)->Arg(kChinese)->Unit(benchmark::kMillisecond);

// Splitting the decoded text into localisation rows, alone.
void BM_ParseRows(benchmark::State& state) {
    const Fixture& f = Table(static_cast<Script>(state.range(0)));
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
BENCHMARK(BM_ParseRows)->Arg(kEnglish)->Arg(kChinese)->Unit(benchmark::kMillisecond);

// The whole read as the game does it: unmask, gunzip, decode, split, rows, store dictionary.
void BM_ReadTableIntoStore(benchmark::State& state) {
    const Fixture& f = Table(static_cast<Script>(state.range(0)));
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
BENCHMARK(BM_ReadTableIntoStore)->Arg(kEnglish)->Arg(kChinese)->Unit(benchmark::kMillisecond);

// The same read as the game's first one: into fresh memory, every store kept until the end, so
// the allocator never recycles the previous iteration's rows.
void BM_ReadTableFreshMemory(benchmark::State& state) {
    const Fixture& f = Table(static_cast<Script>(state.range(0)));
    std::vector<std::unique_ptr<GTXTStorageLoc>> stores;
    for (auto _ : state) {
        stores.push_back(std::make_unique<GTXTStorageLoc>());
        g::txt::TXTFactory::ReadBytes(f.file, "bench", *stores.back(), g::txt::TXTFactory::TXTloc{});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}
BENCHMARK(BM_ReadTableFreshMemory)
    ->Arg(kEnglish)
    ->Arg(kChinese)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The goal itself, robust to a busy machine: bare inflate and the whole read alternate, and the
// best time of each over all iterations gives the ratio (goal: at most 1.5).
void BM_ReadVersusInflate(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Fixture& f = Table(static_cast<Script>(state.range(0)));
    std::vector<uint8_t> out(f.text.size());
    double bestInflate = 1e9, bestRead = 1e9;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        InflateAlone(f, out);
        const auto t1 = Clock::now();
        auto store = std::make_unique<GTXTStorageLoc>();
        g::txt::TXTFactory::ReadBytes(f.file, "bench", *store, g::txt::TXTFactory::TXTloc{});
        const auto t2 = Clock::now();
        bestInflate = std::min(bestInflate, std::chrono::duration<double, std::milli>(t1 - t0).count());
        bestRead = std::min(bestRead, std::chrono::duration<double, std::milli>(t2 - t1).count());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["inflate_ms"] = bestInflate;
    state.counters["read_ms"] = bestRead;
    state.counters["ratio"] = bestRead / bestInflate;
}
BENCHMARK(BM_ReadVersusInflate)->Arg(kEnglish)->Arg(kChinese)->Unit(benchmark::kMillisecond)->MinTime(3);

GTXTStorageLoc& LoadedStore() {
    static GTXTStorageLoc store;
    static const bool loaded = [] {
        g::txt::TXTFactory::ReadBytes(Table().file, "bench", store, g::txt::TXTFactory::TXTloc{});
        return true;
    }();
    (void)loaded;
    return store;
}

// Lookups in the 20,000-row table, cycling over state.range(0) distinct ids: 32 is a screen's
// worth of labels (all in cache, as in the game), 20000 is every id in a scattered order (each
// lookup then waits on memory for the dictionary node, the row and its text).
void BM_GetWithoutArguments(benchmark::State& state) {
    const GTXTStorageLoc& store = LoadedStore();
    const auto& all = Table().ids;
    std::vector<std::string> ids;
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    for (std::size_t k = 0; k < count; ++k) ids.push_back(all[(k * 7919) % all.size()]);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Get(ids[i]));
        if (++i == ids.size()) i = 0;
    }
}
BENCHMARK(BM_GetWithoutArguments)->Arg(32)->Arg(20000);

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
