#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"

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

}  // namespace
}  // namespace qv
