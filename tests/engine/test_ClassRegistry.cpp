#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "tests/engine/EngineFixture.h"

namespace qv {
namespace {

class Twice : public Behaviour {};
class Other : public Behaviour {};

// Two libraries that both claim a class are a build mistake; the error must say where both are.
TEST(ClassRegistryTest, ANameRegisteredTwiceNamesBothSites) {
    ClassRegistry r;
    r.Register<Twice>("Twice", "gameplay/GameplayClasses.cpp", 12);
    try {
        r.Register<Other>("Twice", "interface/InterfaceClasses.cpp", 30);
        FAIL() << "a second registration of the same name was accepted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(),
                     "Class Twice is registered twice: at gameplay/GameplayClasses.cpp:12 and at "
                     "interface/InterfaceClasses.cpp:30");
    }
}

// Without explicit sites the registration names the caller's file.
TEST(ClassRegistryTest, TheSiteIsTheCaller) {
    ClassRegistry r;
    EXPECT_THAT(r.Register<Twice>("Twice").site, ::testing::HasSubstr("test_ClassRegistry.cpp:"));
}

TEST(ClassRegistryTest, ALibraryRegistersOncePerRegistry) {
    ClassRegistry r;
    EXPECT_TRUE(r.BeginModule("physics"));
    EXPECT_FALSE(r.BeginModule("physics"));
    EXPECT_TRUE(r.BeginModule("anim"));
}

// Component type tests answered from the registry must give what dynamic_cast gives, for the
// class itself, its bases, unrelated classes, a second base at another address, and classes
// that are not registered; asked twice, from the learnt answer.
struct Extra {
    virtual ~Extra() = default;
    int payload = 7;
};
class Plain : public Behaviour {};
class Derived : public Plain {};
class Mixed : public Extra, public Behaviour {};
class Unlisted : public Behaviour {};

TEST(ComponentCastTest, AnswersAsDynamicCastForRegisteredAndUnregisteredClasses) {
    Engine::Reset();
    if (ClassRegistry::Get().BeginModule("test:casts")) {
        ClassRegistry::Get().Register<Plain>("Plain");
        ClassRegistry::Get().Register<Derived>("Derived");
        ClassRegistry::Get().Register<Mixed>("Mixed");
    }
    SceneObject* o = Engine::Get().CreateObject("o");
    std::vector<Component*> all = {o->AddComponent<Plain>(), o->AddComponent<Derived>(),
                                   o->AddComponent<Mixed>(), o->AddComponent<Unlisted>()};
    for (int pass = 0; pass < 2; ++pass) {
        for (Component* c : all) {
            SCOPED_TRACE(std::string(c->ClassName()) + " pass " + std::to_string(pass));
            EXPECT_EQ(ComponentCast<Plain>(c), dynamic_cast<Plain*>(c));
            EXPECT_EQ(ComponentCast<Derived>(c), dynamic_cast<Derived*>(c));
            EXPECT_EQ(ComponentCast<Mixed>(c), dynamic_cast<Mixed*>(c));
            EXPECT_EQ(ComponentCast<Unlisted>(c), dynamic_cast<Unlisted*>(c));
            EXPECT_EQ(ComponentCast<Behaviour>(c), dynamic_cast<Behaviour*>(c));
            const Component* cc = c;
            EXPECT_EQ(ComponentCast<const Plain>(cc), dynamic_cast<const Plain*>(cc));
        }
    }
    // The second base sits at another address: the learnt adjustment finds the same object.
    Mixed* m = ComponentCast<Mixed>(all[2]);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->payload, 7);
    EXPECT_EQ(o->GetComponent<Plain>(), all[0]);
    EXPECT_EQ(o->GetComponents<Plain>().size(), 2u);
    Engine::Get().Shutdown();
}

}  // namespace
}  // namespace qv
