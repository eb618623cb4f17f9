// The advert configuration: each kind of server answer ends in the right thresholds (the
// reply's, the cached ones, or the current ones), at most one log line, and no hang.
#include <gtest/gtest.h>

#include "tests/platform/LoopbackServer.h"
#include "tests/services/ServicesFixture.h"

namespace qv::test {
namespace {
using Mode = LoopbackServer::Mode;

struct Thresholds {
    int bar, interstitial, noAd;
    bool operator==(const Thresholds&) const = default;
};
// The thresholds in force now. They are static members of AdsScript, so they outlast the object
// that set them and go back to the defaults only through NewRun.
Thresholds Current() {
    return {AdsScript::s_showAdBar, AdsScript::s_showInterstitial, AdsScript::s_noAdCount};
}
// The thresholds in the preferences store. -999 stands for a missing key, as no test here uses it
// as a threshold.
Thresholds Stored() {
    return {Prefs::Get().GetInt("showAdBar", -999), Prefs::Get().GetInt("showInterstitial", -999),
            Prefs::Get().GetInt("noAdCount", -999)};
}

// AD_SERVER is global and the fixture does not reset it, so each test sets it before it makes the
// adverts object.
class AdsConfig : public ServicesTest {
  protected:
    LoopbackServer server_;
};

TEST_F(AdsConfig, EveryAnswerEndsInTheRightThresholds) {
    // Reply: the server's numbers are used and stored. Cache: the stored numbers are used.
    // Unchanged: the defaults 101, 101, 3 stay in force, although the store holds other ones.
    enum class Outcome { Reply, Cache, Unchanged };
    // Differs from the defaults and from the numbers in the replies below, so a wrong source shows
    // up in the comparison.
    const Thresholds cached{7, 8, 9};
    SilentPort silent;
    const std::string closed = ClosedPortUrl();
    const struct Case {
        const char* what;
        Mode mode;
        int status;
        std::string body;
        std::string server;  // empty: the loopback server
        Outcome outcome;
        // A good reply logs its thresholds and an unusable body in a 200 reply logs one complaint.
        // Another code, an error status or a failed transfer adds no line.
        int logLines;
    } cases[] = {
        {"good reply", Mode::Body, 200,
         R"({"code":0,"data":{"showAdBar":-1,"showInterstitial":50,"noAdCount":2}})", "", Outcome::Reply, 1},
        {"code 1", Mode::Body, 200, R"({"code":1})", "", Outcome::Unchanged, 0},
        {"missing threshold", Mode::Body, 200, R"({"code":0,"data":{"showAdBar":1,"showInterstitial":2}})",
         "", Outcome::Cache, 1},
        {"code as text", Mode::Body, 200,
         R"({"code":"0","data":{"showAdBar":1,"showInterstitial":2,"noAdCount":3}})", "", Outcome::Cache, 1},
        {"threshold true", Mode::Body, 200,
         R"({"code":0,"data":{"showAdBar":true,"showInterstitial":2,"noAdCount":3}})", "", Outcome::Cache, 1},
        {"threshold 5.0", Mode::Body, 200,
         R"({"code":0,"data":{"showAdBar":1,"showInterstitial":5.0,"noAdCount":3}})", "", Outcome::Cache, 1},
        {"threshold beyond int", Mode::Body, 200,
         R"({"code":0,"data":{"showAdBar":1,"showInterstitial":2,"noAdCount":4294967301}})", "",
         Outcome::Cache, 1},
        {"data an array", Mode::Body, 200, R"({"code":0,"data":[1,2,3]})", "", Outcome::Cache, 1},
        {"not JSON", Mode::Body, 200, "<html>busy</html>", "", Outcome::Cache, 1},
        {"status 500, good body", Mode::Body, 500,
         R"({"code":0,"data":{"showAdBar":1,"showInterstitial":2,"noAdCount":3}})", "", Outcome::Cache, 0},
        {"404", Mode::Body, 404, "", "", Outcome::Cache, 0},
        {"10 MiB chunked", Mode::Huge, 200, "", "", Outcome::Cache, 0},
        {"slower than the timeout", Mode::Slow, 200, "", "", Outcome::Cache, 0},
        {"accepts, never answers", Mode::Body, 200, "", silent.Url(), Outcome::Cache, 0},
        {"closed port", Mode::Body, 200, "", closed, Outcome::Cache, 0},
        {"redirect to file://", Mode::ToFile, 200, "", "", Outcome::Cache, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewRun();
        // NewRun keeps the store, so a new empty one is opened here, before the cached thresholds
        // go in. Otherwise the good reply stored by the first row would reach the next.
        Prefs::OpenMemory();
        CacheThresholds(cached.bar, cached.interstitial, cached.noAd);
        server_.mode = c.mode;
        server_.status = c.status;
        server_.SetBody(c.body);
        VarnokGlobals::AD_SERVER = c.server.empty() ? server_.Url() : c.server;
        LogCapture log;
        MakeAds();
        // A fixed number of frames is enough even for the slow servers, because the fixture's
        // client finishes each request before Get returns.
        Steps(3);  // start and request; the next frame's sequences see the outcome
        const Thresholds expected = c.outcome == Outcome::Reply   ? Thresholds{-1, 50, 2}
                                    : c.outcome == Outcome::Cache ? cached
                                                                  : Thresholds{101, 101, 3};
        EXPECT_EQ(Current(), expected);
        // Only a good reply may write to the store; each other outcome must leave 7, 8, 9 in place
        // for a later run.
        EXPECT_EQ(Stored(), c.outcome == Outcome::Reply ? expected : cached);
        EXPECT_EQ(static_cast<int>(log.Lines().size()), c.logLines);
        if (c.logLines == 1 && c.outcome == Outcome::Reply) {
            EXPECT_EQ(log.Lines()[0], "showAdBar = -1, showInterstitial = 50, noAdCount = 2");
        }
        // The banner is asked for once the sequence ends: -1 never draws one, 101 always does.
        if (c.outcome == Outcome::Reply) {
            EXPECT_TRUE(ads_->banners.empty());
        } else if (c.outcome == Outcome::Unchanged) {
            // Rows that end in Cache are not checked here: a threshold of 7 leaves the banner to
            // the random draw.
            EXPECT_EQ(ads_->banners.size(), 1u);
        }
    }
}

TEST_F(AdsConfig, AFailedReplyIsLoggedOnceQuotedShortWithControlBytesEscaped) {
    VarnokGlobals::AD_SERVER = server_.Url();
    // An escape sequence that would clear a terminal, followed by filler: 504 bytes in all, so a
    // log line under 300 characters must have cut the quote.
    server_.SetBody("\x1b[2J" + std::string(500, 'x'));
    LogCapture log;
    MakeAds();
    Steps(3);
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines()[0];
    EXPECT_NE(line.find("not JSON"), std::string::npos) << line;
    EXPECT_NE(line.find("\\x1b[2J"), std::string::npos) << line;
    // The raw escape byte must not reach the log, where a terminal would act on it; only its
    // written form may.
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_LT(line.size(), 300u);
}

// Three runs share one store, since NewRun resets the engine and the static thresholds but keeps
// the preferences, as a new process would find them.
TEST_F(AdsConfig, FirstRunUnreachableKeepsTheDefaultsAndALaterRunUsesTheLastReply) {
    VarnokGlobals::AD_SERVER = ClosedPortUrl();
    MakeAds();
    Steps(3);
    EXPECT_EQ(Current(), (Thresholds{101, 101, 3}));
    // The failed run must not store the defaults, or a later run would take them for a server's
    // answer.
    EXPECT_FALSE(Prefs::Get().HasKey("showAdBar"));

    NewRun();  // a run that reaches the server
    VarnokGlobals::AD_SERVER = server_.Url();
    server_.SetBody(R"({"code":0,"data":{"showAdBar":30,"showInterstitial":40,"noAdCount":5}})");
    MakeAds();
    Steps(3);
    EXPECT_EQ(Current(), (Thresholds{30, 40, 5}));

    NewRun();  // and a later one that does not
    VarnokGlobals::AD_SERVER = ClosedPortUrl();
    MakeAds();
    Steps(3);
    // NewRun had put 101, 101, 3 back, so these numbers can only have come from the store.
    EXPECT_EQ(Current(), (Thresholds{30, 40, 5}));
}

TEST_F(AdsConfig, APaidBuildUnreachableKeepsFiveAndMarksItselfPaid) {
    VarnokGlobals::AD_SERVER = ClosedPortUrl();
    MakeAds(/*paid=*/true);
    Steps(3);
    EXPECT_EQ(Prefs::Get().GetInt("isPaidVersion", 0), 1);
    // Nothing is cached here, so these are the numbers a paid build starts with: 5 for both advert
    // thresholds, while noAdCount keeps its default of 3.
    EXPECT_EQ(Current(), (Thresholds{5, 5, 3}));
}

TEST_F(AdsConfig, TheRequestCarriesTitleAndVersionEscaped) {
    VarnokGlobals::AD_SERVER = server_.Url();
    MakeAds();
    Steps(2);
    EXPECT_EQ(server_.LastQuery(), "/ad/show.php?game=Quorvel&ver=1.0");

    NewRun();
    // Unescaped, this title would end at the `&` and add a second `ver` parameter. Escaped, it
    // stays one value: Q%26ver%3D9%20x.
    VarnokGlobals::GameTitle = "Q&ver=9 x";
    MakeAds();
    Steps(2);
    // Put back by hand, because NewRun does not reset the title and later tests would otherwise
    // send this one.
    VarnokGlobals::GameTitle = "Quorvel";
    EXPECT_EQ(server_.LastQuery(), "/ad/show.php?game=Q%26ver%3D9%20x&ver=1.0");
}

TEST_F(AdsConfig, AReloadedSceneMakesNoSecondRequest) {
    VarnokGlobals::AD_SERVER = server_.Url();
    AdsScript* first = MakeAds();
    Steps(3);
    EXPECT_EQ(server_.hits, 1);
    // No NewRun in between: the second object meets the first one still alive, as when a scene is
    // loaded again in the same process.
    AdsScript* copy = MakeAds();
    Steps(3);
    EXPECT_EQ(server_.hits, 1);
    // The first object stays the instance and the one found by name, and the SDK is not
    // initialised a second time. The copy is not touched after the steps, as it may be gone.
    EXPECT_EQ(AdsScript::Instance.Get(), first);
    EXPECT_EQ(E().Find("Ads"), &first->Owner());
    EXPECT_EQ(ads_->initialized.size(), 1u);
    (void)copy;
}

TEST_F(AdsConfig, NoNetworkIsTheFailurePathWithoutAnyRequest) {
    Http().SetNetworkEnabled(false);
    VarnokGlobals::AD_SERVER = server_.Url();
    // Stored numbers that differ from the defaults, to show that a switched-off network ends in
    // the cache just like a failed transfer.
    CacheThresholds(11, 12, 13);
    MakeAds();
    Steps(3);
    EXPECT_EQ(server_.hits, 0);
    EXPECT_EQ(Current(), (Thresholds{11, 12, 13}));
}

TEST_F(AdsConfig, ShuttingDownWithAStalledServerEndsAtOnce) {
    // The desktop's way: the request runs beside the frames, with the shipped 15 s timeout.
    Http().SetFinishBeforeReturn(false);
    // Replaces the fixture's short timeouts with the defaults, so the request is still waiting
    // when the shutdown begins.
    Http().SetLimits(HttpLimits{});
    SilentPort silent;
    VarnokGlobals::AD_SERVER = silent.Url();
    MakeAds();
    // 30 frames of 0.02 s are 0.6 s on the simulated clock, which do not wait for the request in
    // real time.
    Steps(30);
    EXPECT_EQ(Http().Running(), 1u);
    EXPECT_TRUE(ads_->banners.empty());  // still waiting: the game goes on meanwhile
    const auto start = std::chrono::steady_clock::now();
    // The engine goes first and the requests after it, the same order as in the fixture's
    // TearDown.
    E().Shutdown();
    Http().CancelAll();
    // Ending within 1 s, against a timeout of 15 s, shows that the cancellation ended the request.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Http().Running(), 0u);
}

}  // namespace
}  // namespace qv::test
