// Engine core costs per item: a frame step of many empty behaviours, delayed calls served, and
// sequences resumed after a one-frame wait. The step and the resume each have their floor in
// the same program: the same virtual calls over the same number of heap objects visited in a
// shuffled order, and bare coroutines resumed from a list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <random>

#include "engine/ClassRegistry.h"
#include "engine/DelayedCalls.h"
#include "engine/Engine.h"
#include "engine/SequenceRunner.h"

namespace floors {
// The floor of a behaviour's frame step: the one virtual call the engine makes for a behaviour
// that has only an Update (as `Empty` below), on objects of a behaviour's size, allocated one by
// one and visited in a shuffled order, with nothing else: no lifecycle check, no error guard, no
// stage.
struct Plain {
    virtual ~Plain() = default;
    virtual void Update() = 0;
};
// Out of line, as a behaviour's hooks are to the engine: otherwise the compiler guesses the one
// class it sees here, inlines the empty body behind a check of the vtable entry, and the floor
// makes no call at all.
struct PlainEmpty : Plain {
    char body[sizeof(qv::Behaviour) - sizeof(void*)];  // a behaviour's size
    [[gnu::noinline]] void Update() override { benchmark::DoNotOptimize(this); }
};
}  // namespace floors

namespace {

struct Empty : qv::Behaviour {
    void Update() override { benchmark::DoNotOptimize(this); }
};

struct Callee : qv::Behaviour {
    int calls = 0;
    void Tick() { ++calls; }
    qv::Sequence WaitFrames() {
        for (;;) co_await qv::NextFrame{};
    }
    static void Describe(qv::ClassInfo<Callee>& c) { c.Method("Tick", &Callee::Tick); }
};

void Fresh() {
    qv::Engine::Reset();
    if (qv::ClassRegistry::Get().BeginModule("test:Callee"))
        qv::ClassRegistry::Get().Register<Callee>("Callee");
}

void BehaviourStep(benchmark::State& state) {
    Fresh();
    qv::Engine& e = qv::Engine::Get();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) e.CreateObject("o")->AddComponent<Empty>();
    e.Step();
    for (auto _ : state) e.Step();
    state.SetItemsProcessed(state.iterations() * n);
    e.Shutdown();
}
BENCHMARK(BehaviourStep)->Arg(1000)->Arg(10000)->Arg(100000);

void VirtualCallFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<floors::Plain>> owned;
    for (int i = 0; i < n; ++i) owned.push_back(std::make_unique<floors::PlainEmpty>());
    std::vector<floors::Plain*> order;
    for (auto& p : owned) order.push_back(p.get());
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (auto _ : state) {
        for (floors::Plain* p : order) p->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(VirtualCallFloor)->Arg(1000)->Arg(10000)->Arg(100000);

void DelayedCallServed(benchmark::State& state) {
    Fresh();
    qv::Engine& e = qv::Engine::Get();
    const int n = static_cast<int>(state.range(0));
    std::vector<Callee*> callees;
    for (int i = 0; i < 100; ++i) callees.push_back(e.CreateObject("c")->AddComponent<Callee>());
    double now = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) e.Delayed().Schedule(*callees[i % 100], "Tick", now, (i % 7) * 0.001, 0);
        state.ResumeTiming();
        now += 1.0;
        e.Delayed().RunDue(now);
    }
    state.SetItemsProcessed(state.iterations() * n);
    e.Shutdown();
}
BENCHMARK(DelayedCallServed)->Arg(10000);

void SequenceResume(benchmark::State& state) {
    Fresh();
    qv::Engine& e = qv::Engine::Get();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* c = e.CreateObject("s")->AddComponent<Callee>();
        c->StartSequence(c->WaitFrames());
    }
    e.Step();
    for (auto _ : state) e.Step();
    state.SetItemsProcessed(state.iterations() * n);
    e.Shutdown();
}
BENCHMARK(SequenceResume)->Arg(1000)->Arg(10000)->Arg(100000);

// The floor of a sequence resume: bare coroutines that suspend forever, one resume each from a
// list in the order they were made.
struct Bare {
    struct promise_type {
        Bare get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> h;
};
Bare Loop() {
    for (;;) co_await std::suspend_always{};
}
void CoroutineResumeFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::coroutine_handle<>> handles;
    for (int i = 0; i < n; ++i) handles.push_back(Loop().h);
    for (auto _ : state) {
        for (auto h : handles) h.resume();
    }
    state.SetItemsProcessed(state.iterations() * n);
    for (auto h : handles) h.destroy();
}
BENCHMARK(CoroutineResumeFloor)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
