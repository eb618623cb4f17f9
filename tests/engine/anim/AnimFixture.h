#pragma once
// Shared set-up for the anim area's tests: a fresh engine, the area's classes, a behaviour that
// records the clip events it hears, and short-hands to build clips in code.
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/particles/Particles.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/CallLog.h"
#include "tests/support/Classes.h"

namespace qv::test {

struct Listener : Behaviour {
    CallLog heard;
    int number = 0;
    bool throwOnBoom = true;
    void Start() override { heard.Add("Start"); }
    void Hit() { heard.Add("Hit@" + std::to_string(GetEngine().Time().frameCount)); }
    void Begin() { heard.Add("Begin"); }
    void Middle() { heard.Add("Middle"); }
    void End() { heard.Add("End"); }
    void SetNumber(int n) { number = n; }
    void Boom() { throw Error("boom"); }
    static void Describe(ClassInfo<Listener>& c) {
        c.Method("Hit", &Listener::Hit);
        c.Method("Begin", &Listener::Begin);
        c.Method("Middle", &Listener::Middle);
        c.Method("End", &Listener::End);
        c.Method("SetNumber", &Listener::SetNumber);
        c.Method("Boom", &Listener::Boom);
    }
    int Count(const std::string& what) const { return heard.Count(what); }
};

inline std::shared_ptr<AnimationClip> MakeClip(std::string name, float length, WrapMode wrap,
                                               std::vector<std::pair<float, std::string>> events = {}) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->wrap = wrap;
    for (auto& [t, m] : events) c->events.push_back({t, m, {}});
    return c;
}

/// A clip moving the object's x from `fromX` to `toX` over its length.
inline std::shared_ptr<AnimationClip> MoveClip(std::string name, float length, WrapMode wrap, float fromX,
                                               float toX, std::string path = "") {
    auto c = MakeClip(std::move(name), length, wrap);
    TransformTrack t;
    t.path = std::move(path);
    t.position = {{0, {fromX, 0, 0}}, {length, {toX, 0, 0}}};
    c->tracks.push_back(t);
    return c;
}

class AnimTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterClasses<Classes::Anim, Classes::Audio, Classes::Particles>();
        if (ClassRegistry::Get().BeginModule("test:Listener"))
            ClassRegistry::Get().Register<Listener>("Listener");
    }
    /// An object "Hero" with a Listener and an Animation holding `clipList` (the first is the
    /// default clip), created inactive so the fields are set before its created hooks run.
    Animation* MakePlayer(std::vector<std::shared_ptr<AnimationClip>> clipList,
                          bool playAutomatically = false) {
        hero = E().CreateObject("Hero");
        hero->SetActive(false);
        listener = hero->AddComponent<Listener>();
        Animation* a = hero->AddComponent<Animation>();
        for (auto& c : clipList) a->clips.push_back(c);
        if (!clipList.empty()) a->clip = clipList.front();
        a->playAutomatically = playAutomatically;
        hero->SetActive(true);
        return a;
    }
    float X() const { return hero->LocalPosition().x; }
    SceneObject* hero = nullptr;
    Listener* listener = nullptr;
};

}  // namespace qv::test
