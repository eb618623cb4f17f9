#pragma once
// Skeletons, traps and mechanisms built in code: clips with their events, players, kill
// volumes, and a behaviour that counts the named messages the wiring sends it.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "gameplay/Death.h"
#include "gameplay/Skeletton.h"
#include "gameplay/SkelettonSight.h"
#include "tests/gameplay/GameplayFixture.h"
#include "tests/support/CallLog.h"

namespace qv::test {

/// Answers "Ping", "Pong" and "Open" by writing them down with the scaled time, in call order.
class Receiver : public Behaviour {
  public:
    static inline CallLog calls;  // "Name:Method", every receiver, in order
    std::vector<std::pair<std::string, double>> heard;
    void Ping() { Note("Ping"); }
    void Pong() { Note("Pong"); }
    void Open() { Note("Open"); }
    int Count(const std::string& m) const {
        int n = 0;
        for (const auto& h : heard) n += h.first == m;
        return n;
    }
    static void Describe(ClassInfo<Receiver>& c) {
        c.Method("Ping", &Receiver::Ping);
        c.Method("Pong", &Receiver::Pong);
        c.Method("Open", &Receiver::Open);
    }

  private:
    void Note(const std::string& m) {
        heard.emplace_back(m, Time().time);
        calls.Add(Owner().Name() + ":" + m);
    }
};

class MechanismTest : public GameplayTest {
  protected:
    void SetUp() override {
        GameplayTest::SetUp();
        if (ClassRegistry::Get().BeginModule("mechanism-tests"))
            ClassRegistry::Get().Register<Receiver>("Receiver");
        Receiver::calls.clear();
        AddTemplate("Particles", [] { return Engine::Get().CreateObject("Particles"); });
        AddTemplate("BoneParticles", [this] {
            ++bursts;
            SceneObject* o = Engine::Get().CreateObject("BoneParticles");
            o->AddComponent<ParticleSystem>()->playOnAwake = false;
            o->AddComponent<AudioSource>()->playOnAwake = false;
            return o;
        });
    }

    struct Event {
        float time;
        const char* method;
    };
    static std::shared_ptr<AnimationClip> Clip(const std::string& name, float length, WrapMode wrap,
                                               std::initializer_list<Event> events = {}) {
        auto clip = std::make_shared<AnimationClip>();
        clip->name = name;
        clip->length = length;
        clip->wrap = wrap;
        for (const Event& e : events) clip->events.push_back({e.time, e.method, {}});
        return clip;
    }
    static std::shared_ptr<AudioClip> Sound(const std::string& name, float length) {
        auto clip = std::make_shared<AudioClip>();
        clip->name = name;
        clip->length = length;
        clip->file = name + ".wav";
        return clip;
    }
    /// An animation player that plays nothing by itself, with `clips`; the first is the default.
    static Animation* Player(SceneObject* o, std::initializer_list<std::shared_ptr<AnimationClip>> clips) {
        auto* anim = o->AddComponent<Animation>();
        anim->playAutomatically = false;
        for (const auto& c : clips) anim->AddClip(c);
        anim->clip = *clips.begin();
        return anim;
    }
    /// An inactive kill volume under `parent`.
    static SceneObject* KillVolume(SceneObject* parent, Vec3 local, Vec3 size) {
        SceneObject* v = Engine::Get().CreateObject("KillVolume", parent);
        v->SetLocalPosition(local);
        auto* box = v->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        v->AddComponent<Death>();
        v->SetActive(false);
        return v;
    }
    /// A skeleton with its clips (each 0.3 s but walk and idle), a kill volume ahead of it and a
    /// sight volume of `sight` width ahead of it.
    static Skeletton* MakeSkeleton(Vec3 at, bool lookingLeft = true, float sight = 2) {
        Engine& e = Engine::Get();
        Engine::CreationBatch batch(e);
        SceneObject* o = e.CreateObject("Skeleton");
        o->SetTag("skeletton");
        o->SetPosition(at);
        auto* cc = o->AddComponent<CharacterController>();
        cc->center = {0, 0.8f, 0};
        cc->radius = 0.3f;
        cc->height = 1.6f;
        Player(o, {Clip("walk", 1, WrapMode::Loop), Clip("pre_attack", 0.3f, WrapMode::Once),
                   Clip("attack", 0.3f, WrapMode::Once), Clip("post_attack", 0.3f, WrapMode::Once),
                   Clip("idle", 1, WrapMode::Loop)});
        auto* audio = o->AddComponent<AudioSource>();
        audio->playOnAwake = false;
        audio->clip = Sound("strike", 0.2f);
        auto* bob = o->AddComponent<Skeletton>();
        bob->lookingLeft = lookingLeft;
        // Ahead is local -x: the skeleton looks left until it is turned.
        bob->death = KillVolume(o, {-0.6f, 0.8f, 0}, {0.8f, 1, 1});
        SceneObject* eye = e.CreateObject("Sight", o);
        eye->SetLocalPosition({-sight / 2, 0.8f, 0});
        auto* box = eye->AddComponent<BoxCollider>();
        box->size = {sight, 1.4f, 1};
        box->isTrigger = true;
        eye->AddComponent<SkelettonSight>();
        return bob;
    }

    int bursts = 0;
};

}  // namespace qv::test
