// Per-frame cost of the animation stage and the audio timeline with a level's worth of players.
#include <benchmark/benchmark.h>

#include "engine/ClassRegistry.h"
#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/particles/Particles.h"

namespace {
using namespace qv;

// Receives the clips' "Step" event: the name registered in Describe has to match the event name
// set in RigClip.
struct Footstep : Behaviour {
    int steps = 0;
    void Step() { ++steps; }
    static void Describe(ClassInfo<Footstep>& c) { c.Method("Step", &Footstep::Step); }
};

// A knight-like clip: the object and three descendants, position, rotation and scale keys.
std::shared_ptr<const AnimationClip> RigClip(const std::string& name, WrapMode wrap, int keys) {
    // Needs at least two keys, because key times divide by keys - 1. With 8 keys they fall at 0,
    // 1/7, 2/7 and so on up to exactly 1, the clip's length.
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 1;
    c->wrap = wrap;
    // Paths are relative to the animated object, the empty one being the object itself, and must
    // match the child names MakeRigs creates.
    for (const char* path : {"", "Body", "Body/Arm", "Body/Arm/Sword"}) {
        TransformTrack t;
        t.path = path;
        for (int k = 0; k < keys; ++k) {
            const float time = static_cast<float>(k) / static_cast<float>(keys - 1);
            t.position.push_back({time, {time, 0, 0}});
            t.rotation.push_back({time, Quat::Euler(0, 0, 30 * time)});
            t.scale.push_back({time, {1, 1 + time, 1}});
        }
        c->tracks.push_back(t);
    }
    c->events.push_back({0.5f, "Step", {}});
    return c;
}

// Rebuilds the engine from scratch and leaves it populated, so the caller has to shut it down
// after measuring.
void MakeRigs(int count, bool crossFading) {
    Engine::Reset();
    RegisterAnimClasses(ClassRegistry::Get());
    RegisterAudioClasses(ClassRegistry::Get());
    RegisterParticleClasses(ClassRegistry::Get());
    if (ClassRegistry::Get().BeginModule("test:Footstep"))
        ClassRegistry::Get().Register<Footstep>("Footstep");
    // All rigs share these two clips, so the key data in memory doesn't grow with the player
    // count.
    auto run = RigClip("run", WrapMode::Loop, 8);
    auto idle = RigClip("idle", WrapMode::Loop, 8);
    for (int i = 0; i < count; ++i) {
        SceneObject* o = Engine::Get().CreateObject("Rig");
        SceneObject* body = Engine::Get().CreateObject("Body", o);
        SceneObject* arm = Engine::Get().CreateObject("Arm", body);
        Engine::Get().CreateObject("Sword", arm);
        o->AddComponent<Footstep>();  // hears the clip's event once per pass
        auto* a = o->AddComponent<Animation>();
        a->clips = {run, idle};
        a->Play("run");
        // A fade that never ends: the stage blends two clips on every object each frame.
        if (crossFading) a->CrossFade("idle", 1e9f);
    }
    Engine::Get().Step();  // sets the frame time and resolves the track targets
}

void BM_AnimationStage(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    MakeRigs(count, state.range(1) != 0);
    AnimationSystem& sys = Engine::Get().GetSubsystem<AnimationSystem>();
    // Calls the stage directly rather than through Step, so the other stages stay out of the
    // timing.
    for (auto _ : state) sys.OnStage(Stage::Animation);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["players"] = count;
    Engine::Get().Shutdown();
}
// The product gives six runs: 1, 50 and 200 players, each without and with the fade.
BENCHMARK(BM_AnimationStage)->ArgsProduct({{1, 50, 200}, {0, 1}})->ArgNames({"players", "fade"});

void BM_AudioStage(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Engine::Reset();
    RegisterAnimClasses(ClassRegistry::Get());
    RegisterAudioClasses(ClassRegistry::Get());
    RegisterParticleClasses(ClassRegistry::Get());
    auto step = std::make_shared<const AudioClip>(AudioClip{"step", 0.4f, "sounds/step.wav"});
    // The huge length keeps the one-shot playing through the whole run; a short one would end and
    // leave later iterations less work.
    auto hit = std::make_shared<const AudioClip>(AudioClip{"hit", 1e6f, "sounds/hit.wav"});
    for (int i = 0; i < count; ++i) {
        auto* s = Engine::Get().CreateObject("Source")->AddComponent<AudioSource>();
        s->loop = true;
        s->SetClip(step);
        s->Play();
        s->PlayOneShot(hit);
    }
    Engine::Get().Step();
    AudioSystem& sys = Engine::Get().GetSubsystem<AudioSystem>();
    for (auto _ : state) sys.OnStage(Stage::Audio);
    // Counts sources, not sounds: each source carries a loop and a one-shot.
    state.SetItemsProcessed(state.iterations() * count);
    Engine::Get().Shutdown();
}
BENCHMARK(BM_AudioStage)->Arg(1)->Arg(50)->Arg(200)->ArgName("sources");

void BM_TrackSample(benchmark::State& state) {
    auto clip = RigClip("run", WrapMode::Loop, static_cast<int>(state.range(0)));
    const TransformTrack& t = clip->tracks[0];
    float time = 0;
    for (auto _ : state) {
        // The step lands between keys and runs slightly past the end before wrapping: 58 steps
        // reach about 1.003, which is sampled too, and the next sample is at 0.
        time = time > 1 ? 0 : time + 0.0173f;
        benchmark::DoNotOptimize(t.SamplePosition(time));
        benchmark::DoNotOptimize(t.SampleRotation(time));
    }
}
// Comparing 2 keys with 32 shows how sampling cost depends on track length.
BENCHMARK(BM_TrackSample)->Arg(2)->Arg(32)->ArgName("keys");

}  // namespace
