// Engine costs that must grow with the work and no faster: destroying many objects in one
// frame (with and without sequences), a level change, and a frame's delayed calls while many
// more wait far in the future. Each shows its time per item at several sizes, so a cost that
// grows with the size shows as a rising per-item figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/DelayedCalls.h"
#include "engine/Engine.h"
#include "engine/SequenceRunner.h"

namespace {

struct Doomed : qv::Behaviour {
    int ticks = 0;
    void Tick() { ++ticks; }
    qv::Sequence Wander() {
        for (;;) co_await qv::Seconds{1};
    }
    static void Describe(qv::ClassInfo<Doomed>& c) { c.Method("Tick", &Doomed::Tick); }
};

void Fresh() {
    qv::Engine::Reset();
    if (qv::ClassRegistry::Get().BeginModule("bench:Doomed"))
        qv::ClassRegistry::Get().Register<Doomed>("Doomed");
}

/// N roots with a behaviour each, each running a sequence or none.
std::vector<qv::SceneObject*> Populate(qv::Engine& e, int n, bool sequences) {
    std::vector<qv::SceneObject*> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        qv::SceneObject* o = e.CreateObject("o");
        auto* d = o->AddComponent<Doomed>();
        if (sequences) d->StartSequence(d->Wander());
        out.push_back(o);
    }
    return out;
}

// Every object is destroyed by its own Destroy call during a frame; the frame's end does them.
void DestroyOneByOne(benchmark::State& state, bool sequences) {
    Fresh();
    qv::Engine& e = qv::Engine::Get();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto objects = Populate(e, n, sequences);
        e.Step();
        state.ResumeTiming();
        for (qv::SceneObject* o : objects) e.Destroy(o);
        e.Step();
    }
    state.SetItemsProcessed(state.iterations() * n);
    e.Shutdown();
}
void BM_DestroyOneByOne(benchmark::State& state) {
    DestroyOneByOne(state, false);
}
void BM_DestroyOneByOneWithSequences(benchmark::State& state) {
    DestroyOneByOne(state, true);
}
BENCHMARK(BM_DestroyOneByOne)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyOneByOneWithSequences)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

/// A level of N objects, 9 in 10 running a sequence from their created hook.
struct Walker : qv::Behaviour {
    bool wanders = false;
    void Awake() override {
        if (wanders) StartSequence(Wander());
    }
    qv::Sequence Wander() {
        for (;;) co_await qv::Seconds{1};
    }
};
class CrowdLoader final : public qv::LevelLoader {
  public:
    explicit CrowdLoader(int n) : n_(n) {}
    qv::LevelInfo Resolve(const qv::LevelRequest&) override { return {1, "crowd"}; }
    void Create(const qv::LevelInfo&) override {
        qv::Engine& e = qv::Engine::Get();
        for (int i = 0; i < n_; ++i) e.CreateObject("w")->AddComponent<Walker>()->wanders = i % 10 != 0;
    }

  private:
    int n_;
};

// One iteration is a level change: the previous level's N objects go, the next level's N come.
void BM_LevelChange(benchmark::State& state) {
    Fresh();
    qv::Engine& e = qv::Engine::Get();
    const int n = static_cast<int>(state.range(0));
    e.SetLevelLoader(std::make_shared<CrowdLoader>(n));
    e.LoadNow({1, ""});
    e.Step();
    for (auto _ : state) {
        e.LoadNow({1, ""});
        state.PauseTiming();
        e.Step();  // the new level's Starts, outside the measured change
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["sequences"] = static_cast<double>(e.Sequences().Count());
    e.Shutdown();
    e.SetLevelLoader(nullptr);
}
BENCHMARK(BM_LevelChange)->Arg(1000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A frame's delayed calls: 100 calls fall due each frame (and 100 new ones are scheduled)
// while `pending` calls wait far in the future. The frame's cost must not depend on `pending`.
void BM_DelayedCallsFrameWithFarPending(benchmark::State& state) {
    Fresh();
    qv::Engine& e = qv::Engine::Get();
    const int pending = static_cast<int>(state.range(0));
    std::vector<Doomed*> targets;
    for (int i = 0; i < 100; ++i) targets.push_back(e.CreateObject("t")->AddComponent<Doomed>());
    qv::DelayedCalls& d = e.Delayed();
    for (int i = 0; i < pending; ++i) d.Schedule(*targets[i % 100], "Tick", 0, 1e6 + i, 0);
    double now = 0;
    for (int i = 0; i < 100; ++i) d.Schedule(*targets[i], "Tick", now, 0.01, 0);
    for (auto _ : state) {
        now += 1.0 / 60;
        for (int i = 0; i < 100; ++i) d.Schedule(*targets[i], "Tick", now, 0.01, 0);
        d.RunDue(now);
    }
    state.counters["waiting"] = static_cast<double>(d.Size());
    e.Shutdown();
}
BENCHMARK(BM_DelayedCallsFrameWithFarPending)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// Serving N calls that fall due at once (seven due times over 100 behaviours), per call.
void BM_DelayedCallsServedAtOnce(benchmark::State& state) {
    Fresh();
    qv::Engine& e = qv::Engine::Get();
    const int n = static_cast<int>(state.range(0));
    std::vector<Doomed*> targets;
    for (int i = 0; i < 100; ++i) targets.push_back(e.CreateObject("t")->AddComponent<Doomed>());
    double now = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) e.Delayed().Schedule(*targets[i % 100], "Tick", now, (i % 7) * 0.001, 0);
        state.ResumeTiming();
        now += 1.0;
        e.Delayed().RunDue(now);
    }
    state.SetItemsProcessed(state.iterations() * n);
    e.Shutdown();
}
BENCHMARK(BM_DelayedCallsServedAtOnce)->Arg(1000)->Arg(10000)->Arg(100000);

// A frame's delayed calls when new ones land among those already waiting: `pending` calls
// spread over the next D seconds, and each frame schedules 100 more at random delays within
// D, so about 100 fall due a frame and the number waiting stays near `pending`. The floor
// below does the same work with a plain binary heap of the same keys.
constexpr int kInterleavedPerFrame = 100;
double InterleaveSpan(int pending) {
    return 2.0 * pending / kInterleavedPerFrame / 60.0;
}

void BM_DelayedCallsInterleaved(benchmark::State& state) {
    Fresh();
    qv::Engine& e = qv::Engine::Get();
    const int pending = static_cast<int>(state.range(0));
    const double span = InterleaveSpan(pending);
    std::vector<Doomed*> targets;
    for (int i = 0; i < 100; ++i) targets.push_back(e.CreateObject("t")->AddComponent<Doomed>());
    qv::DelayedCalls& d = e.Delayed();
    std::mt19937_64 draws(7);
    std::uniform_real_distribution<double> delay(0, span);
    const std::string tick = "Tick";
    double now = 0;
    for (int i = 0; i < pending; ++i) d.Schedule(*targets[i % 100], tick, now, delay(draws), 0);
    for (auto _ : state) {
        now += 1.0 / 60;
        for (int i = 0; i < kInterleavedPerFrame; ++i) d.Schedule(*targets[i], tick, now, delay(draws), 0);
        d.RunDue(now);
    }
    state.counters["waiting"] = static_cast<double>(d.Size());
    e.Shutdown();
}
BENCHMARK(BM_DelayedCallsInterleaved)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The floor: the same keys (due time's bits, order, slot) in a std::push_heap/pop_heap heap,
// each call looked up by name once and served through the registry as the scheduler does, with
// no bookkeeping for cancelling.
void BM_PlainHeapInterleavedFloor(benchmark::State& state) {
    Fresh();
    qv::Engine& e = qv::Engine::Get();
    const int pending = static_cast<int>(state.range(0));
    const double span = InterleaveSpan(pending);
    __extension__ using Key = unsigned __int128;
    struct Slot {
        qv::Behaviour* target;
        const qv::MethodDesc* method;
    };
    std::vector<Key> heap;
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
    std::vector<Doomed*> targets;
    for (int i = 0; i < 100; ++i) targets.push_back(e.CreateObject("t")->AddComponent<Doomed>());
    std::mt19937_64 draws(7);
    std::uniform_real_distribution<double> delay(0, span);
    uint32_t order = 0;
    auto push = [&](qv::Behaviour& target, const std::string& method, double due) {
        uint32_t slot;
        if (!free.empty()) {
            slot = free.back();
            free.pop_back();
        } else {
            slot = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        }
        slots[slot] = {&target, target.Class()->FindMethod(method)};
        heap.push_back((static_cast<Key>(std::bit_cast<uint64_t>(due)) << 64) |
                       (static_cast<Key>(order++) << 32) | slot);
        std::push_heap(heap.begin(), heap.end(), std::greater<>{});
    };
    const std::string tick = "Tick";
    double now = 0;
    for (int i = 0; i < pending; ++i) push(*targets[i % 100], tick, now + delay(draws));
    for (auto _ : state) {
        now += 1.0 / 60;
        for (int i = 0; i < kInterleavedPerFrame; ++i) push(*targets[i], tick, now + delay(draws));
        while (!heap.empty() && std::bit_cast<double>(static_cast<uint64_t>(heap.front() >> 64)) <= now) {
            const auto slot = static_cast<uint32_t>(heap.front());
            std::pop_heap(heap.begin(), heap.end(), std::greater<>{});
            heap.pop_back();
            const Slot s = slots[slot];
            free.push_back(slot);
            s.method->call(*s.target, qv::Arg{});
        }
    }
    state.counters["waiting"] = static_cast<double>(heap.size());
    e.Shutdown();
}
BENCHMARK(BM_PlainHeapInterleavedFloor)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
