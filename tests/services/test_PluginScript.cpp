// The plugin bridge's cached calls: fixed answers off Android without touching the plugin, one
// plugin call per cache on Android, a failed call retried, the package name asked every time.
// Each case starts with nothing cached, as a new process does.
#include <gtest/gtest.h>

#include "engine/Error.h"
#include "services/PluginScript.h"
#include "tests/support/FakeAndroidBridge.h"
#include "tests/support/FreshProcess.h"

namespace qv::test {
namespace {

// Tests the answers PluginScript gives and how often it asks the Android plugin for them. Install
// puts a counting fake behind the AndroidBridge service, told whether to pose as Android, and the
// tests compare PluginScript's results with the fake's counts. The cached answers are static, so
// process state is reset both before and after each test.
class Plugin : public ::testing::Test {
  protected:
    void SetUp() override { ResetProcessStateUpTo<Classes::Services>(); }
    FakeAndroidBridge& Install(bool android) {
        auto fake = std::make_unique<FakeAndroidBridge>();
        // Taken before the move, since the service owns the fake afterwards. The reference is good
        // until TearDown resets the service.
        FakeAndroidBridge& f = *fake;
        f.android = android;
        Service<AndroidBridge>::Install(std::move(fake));
        return f;
    }
    void TearDown() override {
        Service<AndroidBridge>::Reset();
        ResetProcessStateUpTo<Classes::Services>();
    }
};

TEST_F(Plugin, OffAndroidTheAnswersAreFixedAndThePluginIsNeverCalled) {
    FakeAndroidBridge& f = Install(false);
    EXPECT_EQ(PluginScript::GetUUID(), "android");
    EXPECT_EQ(PluginScript::_GetLanguage(), "null");
    EXPECT_EQ(PluginScript::_GetPackageName(), "");
    EXPECT_EQ(PluginScript::GetUUID(), "android");
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(f.opens.empty());
}

TEST_F(Plugin, TheDesktopBridgeGivesTheSameFixedAnswers) {
    // Nothing is installed here, so these answers come through the service's default bridge.
    EXPECT_EQ(PluginScript::GetUUID(), "android");
    EXPECT_EQ(PluginScript::_GetLanguage(), "null");
    EXPECT_EQ(PluginScript::_GetPackageName(), "");
}

TEST_F(Plugin, OnAndroidEachCacheAsksThePluginOnceAndTheClassOpensOnce) {
    FakeAndroidBridge& f = Install(true);
    f.answers = {
        {"GetAndroidId", "9774d56d682e549c"}, {"GetLanguage", "zh_CN"}, {"GetPackageName", "com.a.b"}};
    EXPECT_EQ(PluginScript::GetUUID(), "9774d56d682e549c");
    EXPECT_EQ(PluginScript::GetUUID(), "9774d56d682e549c");
    // GetUUID and _GetAndroidId rest on the same plugin method, so these three calls reach it
    // once.
    EXPECT_EQ(PluginScript::_GetAndroidId(), "9774d56d682e549c");
    EXPECT_EQ(PluginScript::_GetLanguage(), "zh_CN");
    EXPECT_EQ(PluginScript::_GetLanguage(), "zh_CN");
    EXPECT_EQ(PluginScript::_GetPackageName(), "com.a.b");
    EXPECT_EQ(PluginScript::_GetPackageName(), "com.a.b");
    EXPECT_EQ(f.Calls("GetAndroidId"), 1);
    EXPECT_EQ(f.Calls("GetLanguage"), 1);
    EXPECT_EQ(f.Calls("GetPackageName"), 2) << "the package name is not cached";
    // Four plugin calls over three methods share a single opening of the class.
    EXPECT_EQ(f.opens[PluginScript::kPluginClass], 1);
    EXPECT_EQ(f.opens.size(), 1u);
}

TEST_F(Plugin, AFailedPluginCallLeavesTheCacheEmptySoTheNextCallAsksAgain) {
    FakeAndroidBridge& f = Install(true);
    // The fake has no answer for GetAndroidId yet, which makes the plugin call fail.
    EXPECT_THROW(PluginScript::GetUUID(), Error);
    // An empty string means not asked yet, so both caches must still be empty for the retry to
    // happen.
    EXPECT_EQ(PluginScript::uuid, "");
    EXPECT_EQ(PluginScript::_AndroidId, "");
    f.answers["GetAndroidId"] = "id-2";
    EXPECT_EQ(PluginScript::GetUUID(), "id-2");
    EXPECT_EQ(f.Calls("GetAndroidId"), 2);
}

}  // namespace
}  // namespace qv::test
