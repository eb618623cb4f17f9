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
    const auto first = std::source_location::current();
    r.Register<Twice>("Twice", first);
    const auto second = std::source_location::current();
    try {
        r.Register<Other>("Twice", second);
        FAIL() << "a second registration of the same name was accepted";
    } catch (const Error& e) {
        const std::string file = first.file_name();
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Class Twice is registered twice"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr(file + ":" + std::to_string(first.line())));
        EXPECT_THAT(e.what(), ::testing::HasSubstr(file + ":" + std::to_string(second.line())));
    }
}

TEST(ClassRegistryTest, ALibraryRegistersOncePerRegistry) {
    ClassRegistry r;
    EXPECT_TRUE(r.BeginModule("physics"));
    EXPECT_FALSE(r.BeginModule("physics"));
    EXPECT_TRUE(r.BeginModule("anim"));
}

}  // namespace
}  // namespace qv
