/*
 * Gives the level tests two components that level data can name, Sight and Probe, two asset types
 * for their fields, and a log shared by the whole test program. RegisterTestClasses() has to run
 * before a level that uses them is loaded; LevelTest::SetUp() does this and also clears the log.
 * The loader then fills the fields listed in Describe(), and the hooks and methods write lines
 * such as "Awake P" to the log, where a test compares them in order.
 */
#pragma once
// Small behaviours for level tests: they record what the engine did to them in one shared log.
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Template.h"
#include "tests/support/CallLog.h"

namespace qv::test {

struct TestSound {
    std::string path;
};
struct TestPicture {};
}  // namespace qv::test

// The specialisations must come before Probe, whose asset fields need the kind's name; they stand
// outside qv::test because the template belongs to qv.
template <>
struct qv::AssetKind<qv::test::TestSound> {
    static constexpr const char* name = "TestSound";
};
// No loader is ever registered for this kind.
template <>
struct qv::AssetKind<qv::test::TestPicture> {
    static constexpr const char* name = "TestPicture";
};

namespace qv::test {

// A static inside an inline function is one object for the whole program, so all test files share
// this log.
inline CallLog& Events() {
    static CallLog events;
    return events;
}

// Walks the tree with its own stack instead of recursion. Roots() and Child() also give inactive
// objects, so these count too.
inline size_t CountObjects() {
    size_t n = 0;
    std::vector<SceneObject*> stack;
    for (auto& r : Engine::Get().Roots()) stack.push_back(r.get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        ++n;
        for (size_t i = 0; i < o->ChildCount(); ++i) stack.push_back(o->Child(i));
    }
    return n;
}

/// Looks around; a target for references and method names.
struct Sight : Behaviour {
    float range = 1;
    void Look() { Events().Add("Look " + Owner().Name()); }
    static void Describe(ClassInfo<Sight>& c) {
        c.Field("range", &Sight::range);
        c.Method("Look", &Sight::Look);
    }
};

/// The probe: fields of every kind, and hooks that record.
struct Probe : Behaviour {
    int value = 0;
    float speed = 0;
    std::string label;
    Ref<SceneObject> other;
    Ref<Sight> sight;
    Ref<Probe> buddy;
    std::vector<EventBinding> onFire;
    std::string method;
    Ref<SceneObject> methodTarget;
    std::string sightMethod;
    Ref<Sight> sightTarget;
    TemplateRef prefab;
    std::shared_ptr<const TestSound> sound;
    std::shared_ptr<const TestPicture> picture;
    bool keep = false;       // survives loads (first instance only, like the game's singletons)
    bool singleton = false;  // a later copy destroys its own object when created
    // Lets a test see how much of a level already existed when this Awake ran.
    size_t objectsAtAwake = 0;
    int afterLoads = 0;

    // Returns a reference to the pointer, so that Awake() and OnDestroy() can assign to it.
    static Probe*& Instance() {
        static Probe* p = nullptr;
        return p;
    }
    void Awake() override {
        objectsAtAwake = CountObjects();
        Events().Add("Awake " + Owner().Name());
        if (singleton) {
            if (Instance()) {
                // Returns before the keep check, so a surplus copy is not kept across loads and
                // the first instance stays in place.
                GetEngine().Destroy(&Owner());
                return;
            }
            Instance() = this;
        }
        if (keep) GetEngine().KeepAcrossLoads(&Owner());
    }
    void OnDestroy() override {
        // A destroyed surplus copy must not clear the pointer to the first instance.
        if (Instance() == this) Instance() = nullptr;
    }
    void OnLevelWasLoaded(int index) override {
        ++afterLoads;
        Events().Add("Loaded " + Owner().Name() + " " + std::to_string(index));
    }
    void Ping() { Events().Add("Ping " + Owner().Name()); }
    void Fire() {
        for (const auto& b : onFire) b.Invoke();
    }
    static void Describe(ClassInfo<Probe>& c) {
        c.Field("value", &Probe::value);
        c.Field("speed", &Probe::speed);
        c.Field("label", &Probe::label);
        c.Field("other", &Probe::other);
        c.Field("sight", &Probe::sight);
        c.Field("buddy", &Probe::buddy);
        c.Field("onFire", &Probe::onFire);
        // Pairs the method name with the reference it is meant for; that reference is also listed
        // as a field of its own, so level data can set it.
        c.MethodNameField("method", &Probe::method, &Probe::methodTarget);
        c.Field("methodTarget", &Probe::methodTarget);
        c.MethodNameField("sightMethod", &Probe::sightMethod, &Probe::sightTarget);
        c.Field("sightTarget", &Probe::sightTarget);
        c.Field("prefab", &Probe::prefab);
        c.Field("sound", &Probe::sound);
        c.Field("picture", &Probe::picture);
        c.Field("keep", &Probe::keep);
        c.Field("singleton", &Probe::singleton);
        c.Method("Ping", &Probe::Ping);
        c.Method("Fire", &Probe::Fire);
    }
};

inline void RegisterTestClasses() {
    // Tests call this again and again while the registry lives on, so the class is registered only
    // when BeginModule() says the module is new.
    if (ClassRegistry::Get().BeginModule("test:Sight")) ClassRegistry::Get().Register<Sight>("Sight");
    if (ClassRegistry::Get().BeginModule("test:Probe")) ClassRegistry::Get().Register<Probe>("Probe");
}

}  // namespace qv::test
