// The analytics session: one start and one end per run, the device id as account, duplicates
// that remove themselves without a trace, and the desktop stand-in's log file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sdk/DesktopAnalyticsSdk.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

// Follows the analytics component from creation to engine shutdown. The first tests read the calls
// recorded by a fake SDK; the later ones install the desktop SDK, play one or more runs and parse
// the log file they leave. AnalyticsScript::Instance is shared by the whole process and decides
// which copy owns the session, so the tests depend on when it is set and cleared.
class Analytics : public ServicesTest {
  protected:
    AnalyticsScript* MakeAnalytics() {
        // The batch stays open until the function returns, so productId is set before it ends and
        // the start call carries QV-1.
        Engine::CreationBatch batch(E());
        auto* a = E().CreateObject("Analytics")->AddComponent<AnalyticsScript>();
        a->productId = "QV-1";
        return a;
    }
};

TEST_F(Analytics, TheOwnerStartsOneSessionWithTheDeviceIdAsAccountAndEndsItAtShutdown) {
    analytics_->deviceId = "dev-7";
    LogCapture log;
    MakeAnalytics();
    Steps(3);
    // The session is started first; only then is the device id asked for and handed back as the
    // account.
    EXPECT_EQ(analytics_->calls,
              (std::vector<std::string>{"start QV-1 Google", "deviceId", "account dev-7"}));
    E().Shutdown();
    EXPECT_EQ(analytics_->calls.back(), "end");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"start...!!!!!!!!!!", "onDestroy"}));
}

TEST_F(Analytics, ADuplicateInAReloadedSceneRemovesItselfAndTouchesNothing) {
    AnalyticsScript* owner = MakeAnalytics();
    Steps(2);
    const auto calls = analytics_->calls;
    LogCapture log;
    AnalyticsScript* copy = MakeAnalytics();
    // With canDestory false, the copy's destroyed hook does not end the session that the owner
    // still has open. Run uses the same flag to imitate a killed process.
    EXPECT_FALSE(copy->canDestory);
    Steps(3);
    EXPECT_EQ(analytics_->calls, calls);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(AnalyticsScript::Instance.Get(), owner);
    // The owner outlives scene loads, which is how a reloaded scene comes to hold a second copy.
    EXPECT_TRUE(owner->Owner().SurvivesLoads());
}

TEST_F(Analytics, ACopyMadeAfterTheOwnerIsGoneOpensANewSession) {
    AnalyticsScript* owner = MakeAnalytics();
    Steps(2);
    E().Destroy(&owner->Owner());
    // One step lets the destruction finish before the next copy is made, so that copy finds no
    // owner.
    Steps(1);
    MakeAnalytics();
    Steps(2);
    // Two starts but one end, because the second session is still open here.
    EXPECT_EQ(std::count(analytics_->calls.begin(), analytics_->calls.end(), "start QV-1 Google"), 2);
    EXPECT_EQ(std::count(analytics_->calls.begin(), analytics_->calls.end(), "end"), 1);
}

class DesktopAnalytics : public Analytics {
  protected:
    /// One run of the game with the stand-in writing to `dir_`.
    void Run(const std::string& productId, bool killed = false) {
        // Must come before the Install below: NewRun installs a fresh fake and would replace the
        // desktop SDK.
        NewRun();
        Service<AnalyticsSdk>::Install(std::make_shared<DesktopAnalyticsSdk>(dir_));
        MakeAnalytics()->productId = productId;
        Steps(3);
        if (killed) {
            // A killed process runs no destroyed hook: forget the owner without one.
            AnalyticsScript::Instance = nullptr;
            for (auto* a : E().FindObjectsOfType<AnalyticsScript>()) a->canDestory = false;
        }
        E().Shutdown();
    }
    TempFolder folder_;
    // Built from folder_, so it has to be declared after it.
    fs::path dir_ = folder_ / "analytics";
};

TEST_F(DesktopAnalytics, EachRunWritesOneStartAndOneEnd) {
    Run("QV-1");
    Run("QV-1");
    const auto sessions = ReadAnalyticsLog(dir_ / "analytics.jsonl");
    ASSERT_EQ(sessions.size(), 2u);
    for (const auto& s : sessions) {
        EXPECT_EQ(s.productId, "QV-1");
        EXPECT_EQ(s.channel, "Google");
        EXPECT_TRUE(s.ended);
        EXPECT_EQ(s.accountId.size(), 32u);
        EXPECT_EQ(s.accountId, sessions[0].accountId);  // the device keeps its id
    }
}

TEST_F(DesktopAnalytics, InvalidUtf8InAnIdIsWrittenAndTheSessionStillEnds) {
    // The bytes 0xff and 0xfe cannot occur in valid UTF-8.
    Run("bad\xff\xfe id");
    const auto sessions = ReadAnalyticsLog(dir_ / "analytics.jsonl");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].ended);
    // Each bad byte becomes its own replacement character (EF BF BD), so two bytes give two of
    // them and the text around them is kept.
    EXPECT_EQ(sessions[0].productId, "bad\xEF\xBF\xBD\xEF\xBF\xBD id");
}

TEST_F(DesktopAnalytics, TheReaderToleratesAKilledRunAndACutLine) {
    Run("QV-1", /*killed=*/true);
    // Ends without a newline, as a write cut short would. The next run's first line must not be
    // lost by being joined to it.
    std::ofstream(dir_ / "analytics.jsonl", std::ios::app) << "{\"event\":\"session_st";
    Run("QV-2");
    const auto sessions = ReadAnalyticsLog(dir_ / "analytics.jsonl");
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_FALSE(sessions[0].ended);
    EXPECT_EQ(sessions[1].productId, "QV-2");  // the cut line is skipped, the next one kept
    EXPECT_TRUE(sessions[1].ended);
}

}  // namespace
}  // namespace qv::test
