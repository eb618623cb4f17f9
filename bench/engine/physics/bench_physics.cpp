// Physics costs at the game's scale: many controllers moving every frame through a big level,
// and many trigger volumes crossed by bodies.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/physics/Physics.h"

namespace {

using namespace qv;

SceneObject* Box(const char* name, Vec3 pos, Vec3 size, bool trigger = false) {
    SceneObject* o = Engine::Get().CreateObject(name);
    o->SetPosition(pos);
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    return o;
}

/// N/20 floors, each of 180 tiles and 20 trigger volumes with 20 knights running and falling
/// against gravity every frame at 30 fps: N knights in 10 N colliders (/200: 200 knights in
/// 2,000 colliders). The time per frame must grow with N and no faster.
void BM_ControllersMoving(benchmark::State& state) {
    Engine::Reset();
    Engine& e = Engine::Get();
    e.SetClock(std::make_unique<SimulatedClock>(1.0 / 30.0));
    RegisterPhysicsClasses(ClassRegistry::Get());
    int colliders = 0;
    const int rows = static_cast<int>(state.range(0)) / 20;
    for (int row = 0; row < rows; ++row) {
        const float y = static_cast<float>(row) * 6.0f;
        for (int i = 0; i < 180; ++i, ++colliders) {
            const float x = static_cast<float>(i) * 2.0f;
            Box("Tile", {x, y - 0.5f, 0}, {2, 1, 1});
        }
        for (int i = 0; i < 20; ++i, ++colliders) {
            Box("Volume", {static_cast<float>(i) * 18.0f + 5, y + 1, 0}, {1, 2, 1}, true);
        }
    }
    std::vector<CharacterController*> knights;
    for (int row = 0; row < rows; ++row) {
        for (int i = 0; i < 20; ++i) {
            SceneObject* o = e.CreateObject("Knight");
            o->SetPosition({static_cast<float>(i) * 17.0f + 3, static_cast<float>(row) * 6.0f + 0.82f, 0});
            auto* cc = o->AddComponent<CharacterController>();
            cc->radius = 0.3f;
            cc->height = 1.6f;
            knights.push_back(cc);
        }
    }
    e.Step();
    const float dt = 1.0f / 30.0f;
    int frame = 0;
    for (auto _ : state) {
        const float dir = (frame++ / 60) % 2 == 0 ? 1.0f : -1.0f;  // back and forth along the floor
        for (CharacterController* cc : knights) cc->Move({dir * 5.0f * dt, -1.0f * dt, 0});
        e.Step();
    }
    state.counters["colliders"] = static_cast<double>(colliders);
    state.counters["controllers"] = static_cast<double>(knights.size());
    Engine::Get().Shutdown();
}
BENCHMARK(BM_ControllersMoving)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

/// 1,000 trigger volumes in a walled yard crossed by 50 dynamic balls: one 0.02 s frame, which
/// is one physics step with its overlap search and hook delivery.
void BM_TriggerStep(benchmark::State& state) {
    Engine::Reset();
    Engine& e = Engine::Get();
    e.SetClock(std::make_unique<SimulatedClock>(0.02));
    RegisterPhysicsClasses(ClassRegistry::Get());
    e.GetSubsystem<PhysicsWorld>().SetGravity({0, 0, 0});
    for (int gx = 0; gx < 40; ++gx) {
        for (int gy = 0; gy < 25; ++gy) {
            Box("Volume", {static_cast<float>(gx) * 1.5f, static_cast<float>(gy) * 1.5f, 0}, {1, 1, 1}, true);
        }
    }
    Box("WallL", {-2, 18, 0}, {1, 44, 1});
    Box("WallR", {61, 18, 0}, {1, 44, 1});
    Box("Floor", {30, -2, 0}, {64, 1, 1});
    Box("Roof", {30, 39, 0}, {64, 1, 1});
    for (int i = 0; i < 50; ++i) {
        SceneObject* o = e.CreateObject("Ball");
        o->SetPosition({static_cast<float>(i % 10) * 5.5f + 1, static_cast<float>(i / 10) * 7.0f + 1, 0});
        auto* rb = o->AddComponent<Rigidbody>();
        o->AddComponent<SphereCollider>()->radius = 0.3f;
        rb->SetVelocity({static_cast<float>(3 + i % 7), static_cast<float>(2 + i % 5), 0});
    }
    e.Step();
    for (auto _ : state) e.Step();
    state.counters["colliders"] = static_cast<double>(e.GetSubsystem<PhysicsWorld>().ColliderCount());
    Engine::Get().Shutdown();
}
BENCHMARK(BM_TriggerStep)->Unit(benchmark::kMicrosecond);

/// N boulders (a dynamic body and a circle each) on a floor of N tiles, all destroyed in one
/// frame: the time per body must not grow with N. The frame runs at time scale 0, so it holds
/// the removal and the world's next sync and no physics step.
void BM_DestroyBodiesInOneFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Reset();
        Engine& e = Engine::Get();
        e.SetClock(std::make_unique<SimulatedClock>(0.02));
        RegisterPhysicsClasses(ClassRegistry::Get());
        std::vector<SceneObject*> boulders;
        for (int i = 0; i < n; ++i) {
            Box("Tile", {static_cast<float>(i), -0.5f, 0}, {1, 1, 1});
            SceneObject* o = e.CreateObject("Boulder");
            o->SetPosition({static_cast<float>(i), 0.5f, 0});
            o->AddComponent<Rigidbody>();
            o->AddComponent<SphereCollider>()->radius = 0.4f;
            boulders.push_back(o);
        }
        e.Step();
        e.SetTimeScale(0);
        state.ResumeTiming();
        for (SceneObject* o : boulders) e.Destroy(o);
        e.Step();
        state.PauseTiming();
        Engine::Get().Shutdown();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyBodiesInOneFrame)->Arg(500)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
