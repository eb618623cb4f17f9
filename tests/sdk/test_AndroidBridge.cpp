// The Android plugin bridge: the desktop is never Android and refuses calls; the fake answers
// as scripted and counts.
#include <gtest/gtest.h>

#include "engine/Error.h"
#include "sdk/AndroidBridge.h"
#include "tests/support/FakeAndroidBridge.h"

namespace qv::test {
namespace {

TEST(AndroidBridge, TheDesktopIsNotAndroidAndRefusesEveryCall) {
    AndroidBridge& bridge = Service<AndroidBridge>::Get();
    // Holds only while no other bridge is installed, so a test that installs one has to reset the
    // service afterwards.
    ASSERT_NE(dynamic_cast<DesktopAndroidBridge*>(&bridge), nullptr);
    EXPECT_FALSE(bridge.IsAndroid());
    EXPECT_THROW(bridge.OpenClass("com.varnok.common.Tool"), Error);
    EXPECT_THROW(bridge.CallStatic("com.varnok.common.Tool", "GetAndroidId"), Error);
}

TEST(AndroidBridge, TheFakeAnswersAsScriptedCountsAndFailsLikeAMissingMethod) {
    auto fake = std::make_unique<FakeAndroidBridge>();
    // The service takes ownership of the fake below. This reference keeps its script and counters
    // within reach, and is not used after the Reset at the end.
    FakeAndroidBridge& f = *fake;
    f.answers["GetAndroidId"] = "a1b2";
    Service<AndroidBridge>::Install(std::move(fake));
    AndroidBridge& bridge = Service<AndroidBridge>::Get();
    EXPECT_TRUE(bridge.IsAndroid());
    EXPECT_THROW(bridge.CallStatic("Tool", "GetAndroidId"), Error) << "the class is not open yet";
    bridge.OpenClass("Tool");
    EXPECT_EQ(bridge.CallStatic("Tool", "GetAndroidId"), "a1b2");
    EXPECT_THROW(bridge.CallStatic("Tool", "GetLanguage"), Error);
    // Calls that throw are counted too: one refused before the class was open plus one answered
    // makes 2, and the unscripted GetLanguage makes 1.
    EXPECT_EQ(f.Calls("GetAndroidId"), 2);
    EXPECT_EQ(f.Calls("GetLanguage"), 1);
    EXPECT_EQ(f.opens["Tool"], 1);
    // Reset brings the desktop bridge back, so the tests here can run in either order.
    Service<AndroidBridge>::Reset();
    EXPECT_FALSE(Service<AndroidBridge>::Get().IsAndroid());
}

}  // namespace
}  // namespace qv::test
