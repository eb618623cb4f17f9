// Engine core costs per item: a frame step of many empty behaviours, delayed calls served, and
// sequences resumed after a one-frame wait.
#include <benchmark/benchmark.h>

#include "engine/ClassRegistry.h"
#include "engine/DelayedCalls.h"
#include "engine/Engine.h"
#include "engine/SequenceRunner.h"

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
BENCHMARK(BehaviourStep)->Arg(10000);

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
BENCHMARK(SequenceResume)->Arg(10000);

}  // namespace
