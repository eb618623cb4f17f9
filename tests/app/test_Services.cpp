// The program's services: the advert server setting and `--ad-server`, no request from a
// headless run without it, `--seed`, and one analytics session per run in the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/Program.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/QuitRequest.h"
#include "sdk/DesktopAnalyticsSdk.h"
#include "services/AdsScript.h"
#include "services/VarnokGlobals.h"
#include "tests/platform/LoopbackServer.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

/// Asks for the end of the application in its third frame, as the menu's quit does.
struct QuitSoon : Behaviour {
    void Update() override {
        // The test for equality makes the request once, even if more frames were to follow. The
        // run then reports 3 frames instead of the 10 that Run asks for.
        if (++frames == 3) QuitRequest::Request();
    }
    int frames = 0;
};

/// Loads its own scene again in its third frame, once per process.
struct ReloadSoon : Behaviour {
    // Static because the reload builds a new instance whose `frames` starts at 0 again; a flag in
    // the instance would reload the scene every third frame without end. `made` is static for the
    // same reason and counts the instances across both loads.
    inline static bool done = false;
    inline static int made = 0;
    void Awake() override { ++made; }
    void Update() override {
        if (++frames == 3 && !done) {
            // Set together with the request, so the instance of the reloaded scene finds it true
            // in its own third frame.
            done = true;
            GetEngine().RequestLoad("reload");
        }
    }
    int frames = 0;
};

// Each case's runs are a new process's first: the adverts' configuration is asked once per process.
class ProgramServices : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProcessStateUpTo<Classes::Gameplay>();
        if (ClassRegistry::Get().BeginModule("test:services")) {
            ClassRegistry::Get().Register<QuitSoon>("QuitSoon");
            ClassRegistry::Get().Register<ReloadSoon>("ReloadSoon");
        }
        server_.SetBody(R"({"code":0,"data":{"showAdBar":30,"showInterstitial":40,"noAdCount":5}})");
        // The built-in server, as far as this process is concerned, is the loopback one.
        VarnokGlobals::AD_SERVER = server_.Url();
    }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(),
                    {"quorvel", "--headless", "--frames", "10", "--print-prefs", "--assets",
                     std::string(QUORVEL_TEST_FIXTURES) + "/services", "--data-dir", dir_.string()});
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        out_.str("");
        err_.str("");
        return RunProgram(static_cast<int>(argv.size()), argv.data(), out_, err_);
    }
    TempFolder folder_;
    fs::path dir_ = folder_ / "data";
    LoopbackServer server_;
    std::ostringstream out_, err_;
};

TEST_F(ProgramServices, AHeadlessRunAsksNoServerUnlessGivenOne) {
    ASSERT_EQ(Run({}), 0) << err_.str();
    // The setting points to a server that is running and would answer, so a stray request would be
    // counted and not merely fail unseen.
    EXPECT_EQ(server_.hits, 0);
    EXPECT_EQ(out_.str().find("showAdBar"), std::string::npos) << out_.str();
    // Still 101, not the 30 the server would have sent.
    EXPECT_EQ(AdsScript::s_showAdBar, 101);
}

TEST_F(ProgramServices, AdServerIsAskedOnceAndItsReplyStored) {
    VarnokGlobals::AD_SERVER = "http://127.0.0.1:9";  // the option wins over the setting
    // The address is given with a trailing slash, yet the request path below starts with a single
    // one: the join must not double it.
    ASSERT_EQ(Run({"--ad-server", server_.Url() + "/"}), 0) << err_.str();
    EXPECT_EQ(server_.hits, 1);
    EXPECT_EQ(server_.LastQuery(), "/ad/show.php?game=Quorvel&ver=1.0");
    EXPECT_NE(out_.str().find("showAdBar int 30\n"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("noAdCount int 5\n"), std::string::npos) << out_.str();
}

TEST_F(ProgramServices, BadAdServerAndSeedAreArgumentErrors) {
    // The addresses fail for another scheme than http, for no scheme at all, and for a query
    // string, which would clash with the one the request adds. A seed must be a whole number that
    // isn't negative.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--ad-server", "ftp://127.0.0.1"},
                                               {"--ad-server", "127.0.0.1:80"},
                                               {"--ad-server", "http://127.0.0.1/?x=1"},
                                               {"--seed", "-1"},
                                               {"--seed", "many"}}) {
        EXPECT_EQ(Run(args), 2) << args[1];
        EXPECT_EQ(err_.str().rfind("quorvel: ", 0), 0u) << err_.str();
    }
    EXPECT_EQ(Run({"--seed", "12345"}), 0) << err_.str();
}

TEST_F(ProgramServices, EachRunIsOneAnalyticsSessionInTheDataFolder) {
    ASSERT_EQ(Run({}), 0) << err_.str();
    // The second run uses the same data folder, so its session must be added to the log and not
    // replace the first.
    ASSERT_EQ(Run({}), 0) << err_.str();
    const auto sessions = ReadAnalyticsLog(dir_ / "analytics.jsonl");
    ASSERT_EQ(sessions.size(), 2u);
    for (const auto& s : sessions) {
        EXPECT_EQ(s.productId, "QV-TEST");
        EXPECT_EQ(s.channel, "Google");
        EXPECT_FALSE(s.accountId.empty());
        EXPECT_TRUE(s.ended);
    }
}

TEST_F(ProgramServices, AReloadedSceneAsksNoSecondTimeAndKeepsOneSession) {
    // Created before the run so that it also hears the lines logged during start-up.
    LogCapture log;
    ASSERT_EQ(Run({"--scene", "reload", "--ad-server", server_.Url()}), 0) << err_.str();
    // Checked first because the counts of one below prove nothing unless the scene really was
    // loaded again.
    EXPECT_EQ(ReloadSoon::made, 2);  // the scene was loaded twice
    EXPECT_EQ(server_.hits, 1);
    EXPECT_EQ(log.Count("start...!!!!!!!!!!"), 1);
    EXPECT_EQ(log.Count("onDestroy"), 1);
    const auto sessions = ReadAnalyticsLog(dir_ / "analytics.jsonl");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].ended);
}

TEST_F(ProgramServices, QuittingEndsTheSessionThroughTheNormalShutdown) {
    ASSERT_EQ(Run({"--scene", "quit"}), 0) << err_.str();
    // The run stopped at the quit and not at its limit of 10 frames, so the ended session below
    // comes from that path.
    EXPECT_NE(out_.str().find(": 3 frames"), std::string::npos) << out_.str();
    const auto sessions = ReadAnalyticsLog(dir_ / "analytics.jsonl");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].ended);
}

}  // namespace
}  // namespace qv::test
