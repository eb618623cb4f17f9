#pragma once
// Scenes built in code for the physics tests: boxes, controllers, bodies and a behaviour that
// writes down every physics hook it hears.
#include <string>
#include <vector>

#include "../EngineFixture.h"
#include "engine/ClassRegistry.h"
#include "engine/physics/Physics.h"
#include "tests/support/Classes.h"

namespace qv::test {

struct Heard {
    std::string kind;   // "enter", "stay", "exit"
    std::string other;  // the other collider's object
};

class Recorder : public Behaviour {
  public:
    std::vector<ControllerHit> hits;
    std::vector<Heard> heard;
    bool startedBeforeHook = true;
    void OnTriggerEnter(Collider& o) override { Note("enter", o); }
    void OnTriggerStay(Collider& o) override { Note("stay", o); }
    void OnTriggerExit(Collider& o) override { Note("exit", o); }
    void OnControllerColliderHit(const ControllerHit& h) override { hits.push_back(h); }
    int Count(const std::string& kind) const {
        int n = 0;
        for (const auto& h : heard) n += h.kind == kind;
        return n;
    }

  private:
    void Note(const char* kind, Collider& o) {
        startedBeforeHook = startedBeforeHook && Started();
        heard.push_back({kind, o.Owner().Name()});
    }
};

class PhysicsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterClassesUpTo<Classes::Physics>();
    }
    SceneObject* Box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false, float turnZ = 0) {
        SceneObject* o = E().CreateObject(name);
        o->SetPosition(pos);
        o->SetRotation(Quat::Euler(0, 0, turnZ));
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return o;
    }
    /// A knight-sized controller standing with its feet at `feet`.
    CharacterController* Controller(const std::string& name, Vec3 feet, Recorder** rec = nullptr) {
        SceneObject* o = E().CreateObject(name);
        o->SetPosition(feet + Vec3(0, 0.8f + 0.02f, 0));
        auto* cc = o->AddComponent<CharacterController>();
        cc->radius = 0.3f;
        cc->height = 1.6f;
        auto* r = o->AddComponent<Recorder>();
        if (rec) *rec = r;
        return cc;
    }
    /// A kinematic ball: a rigid body the tests place by hand.
    SceneObject* Ball(const std::string& name, Vec3 pos, float radius = 0.25f) {
        SceneObject* o = E().CreateObject(name);
        o->SetPosition(pos);
        o->AddComponent<Rigidbody>()->isKinematic = true;
        o->AddComponent<SphereCollider>()->radius = radius;
        return o;
    }
    PhysicsWorld& World() { return E().GetSubsystem<PhysicsWorld>(); }
};

inline float Feet(const CharacterController& cc) {
    return cc.Owner().Position().y - 0.8f;
}

}  // namespace qv::test
