// The HTTP client against a loopback server: replies, failures that end in an error text,
// bounded waits, the size cap, refused protocols, cancellation, and the network switch.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/HttpClient.h"
#include "tests/platform/LoopbackServer.h"

namespace qv::test {
namespace {
using namespace std::chrono_literals;

// Each test gets its own server and its own client, with timeouts short enough that a stalled
// transfer ends in about a second. Members are destroyed in reverse order of declaration, so the
// client goes before the server it may still be talking to.
class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        client_.SetNetworkEnabled(true);
        HttpLimits quick;
        quick.connectTimeout = 500ms;
        quick.totalTimeout = 1000ms;
        client_.SetLimits(quick);
    }
    // Sends the request, blocks until it has ended and hands the reply back by value, so it
    // outlives the local request. After Wait, the object that Done() gives out must agree that the
    // request is over.
    HttpReply Fetch(const std::string& url) {
        HttpRequest r = client_.Get(url);
        r.Wait();
        EXPECT_TRUE(r.Done()->Done());
        return r.Reply();
    }
    LoopbackServer server_;
    HttpClient client_;
};

TEST_F(HttpClientTest, GoodReplyGivesItsBodyAndNoError) {
    server_.SetBody(R"({"code":0})");
    const HttpReply r = Fetch(server_.Url("/ad/show.php?game=Quorvel&ver=1.0"));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"code":0})");
    EXPECT_EQ(server_.LastQuery(), "/ad/show.php?game=Quorvel&ver=1.0");
}

// Each row pairs an address with a piece of the error it must give. Some pieces leave off their
// first letter, so "imed out" matches both "Timed out" and "timed out".
TEST_F(HttpClientTest, EveryFailureEndsInAnErrorTextWithinItsTimeout) {
    SilentPort silent;
    const struct {
        std::string url;
        std::string errorHas;
    } cases[] = {
        {server_.Url("/status/500"), "HTTP status 500"},
        {server_.Url("/status/404"), "HTTP status 404"},
        {server_.Url("/huge"), "reply larger than 65536 bytes"},
        {server_.Url("/slow"), "imed out"},
        {silent.Url() + "/ad/show.php", "imed out"},
        {ClosedPortUrl() + "/ad/show.php", "onnect"},
        {server_.Url("/to-file"), "file"},
        {"file:///etc/hostname", "file"},
        {"ftp://127.0.0.1/x", "ftp"},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const HttpReply r = Fetch(c.url);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << c.url << ": " << r.error;
        // A failure carries no body, even where the server did send bytes, as with an error status
        // or the oversized reply.
        EXPECT_EQ(r.body, "") << c.url;
        // The bound sits well above the total timeout of 1 s from SetUp, which leaves room for a
        // busy machine.
        EXPECT_LT(took, 3s) << c.url;
    }
}

// The cap is inclusive: with a limit of 10, a body of 10 bytes arrives whole, and an eleventh byte
// turns the reply into an error.
TEST_F(HttpClientTest, AReplyWithinTheCapIsWhole) {
    HttpLimits limits;
    limits.maxReplyBytes = 10;
    client_.SetLimits(limits);
    server_.SetBody("0123456789");
    EXPECT_EQ(Fetch(server_.Url("/ad/show.php")).body, "0123456789");
    server_.SetBody("0123456789A");
    EXPECT_EQ(Fetch(server_.Url("/ad/show.php")).error, "reply larger than 10 bytes");
}

TEST_F(HttpClientTest, CancellingEndsAStalledTransferAtOnce) {
    HttpLimits patient;
    // A timeout of 60 s cannot be what ends the transfer within this test, so a quick end must
    // come from the cancellation.
    patient.totalTimeout = 60s;
    client_.SetLimits(patient);
    SilentPort silent;
    HttpRequest r = client_.Get(silent.Url());
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(r.Finished());
    const auto start = std::chrono::steady_clock::now();
    // CancelAll has to leave the request finished by the time it returns: the checks below read
    // the reply without calling Wait.
    client_.CancelAll();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    ASSERT_TRUE(r.Finished());
    EXPECT_EQ(r.Reply().error, "cancelled");
    EXPECT_EQ(client_.Running(), 0u);
}

TEST_F(HttpClientTest, DroppingTheRequestCancelsIt) {
    HttpLimits patient;
    patient.totalTimeout = 60s;
    client_.SetLimits(patient);
    SilentPort silent;
    { HttpRequest r = client_.Get(silent.Url()); }
    const auto start = std::chrono::steady_clock::now();
    // The request went out of scope above, and its end may take a moment to show in Running(). The
    // loop gives it 5 s, far less than the 60 s timeout.
    while (client_.Running() > 0 && std::chrono::steady_clock::now() - start < 5s) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(client_.Running(), 0u);
}

// With the switch off, Get still returns a request, already finished and with an error text, so
// callers can treat it like another failed transfer. The hit count shows that the server was not
// contacted.
TEST_F(HttpClientTest, WithTheNetworkOffNothingIsAsked) {
    client_.SetNetworkEnabled(false);
    HttpRequest r = client_.Get(server_.Url("/ad/show.php"));
    EXPECT_TRUE(r.Finished());
    EXPECT_FALSE(r.Reply().error.empty());
    EXPECT_EQ(server_.hits, 0);
}

TEST_F(HttpClientTest, FinishBeforeReturnHandsBackAFinishedRequest) {
    client_.SetFinishBeforeReturn(true);
    // The server's delay of 200 ms stays under the total timeout of 1000 ms, so the request
    // succeeds. It is finished without a Wait because Get itself blocked.
    server_.slowMillis = 200;
    HttpRequest r = client_.Get(server_.Url("/slow"));
    EXPECT_TRUE(r.Finished());
    EXPECT_EQ(r.Reply().error, "");
}

TEST(EscapeQueryValue, KeepsUnreservedBytesAndEscapesTheRest) {
    EXPECT_EQ(EscapeQueryValue("Quorvel"), "Quorvel");
    EXPECT_EQ(EscapeQueryValue("1.0"), "1.0");
    EXPECT_EQ(EscapeQueryValue("a-b_c.d~e"), "a-b_c.d~e");
    // Characters that have a meaning inside an address are escaped, so a value cannot start
    // another parameter: `&` becomes %26, `=` becomes %3D, and the percent sign itself %25.
    EXPECT_EQ(EscapeQueryValue("Q&ver=2 #/?%"), "Q%26ver%3D2%20%23%2F%3F%25");
    // Escaping works byte by byte, with two uppercase digits each: byte E9 gives %E9, and the
    // newline gives %0A with its leading zero.
    EXPECT_EQ(EscapeQueryValue("\xE9\n"), "%E9%0A");
}

}  // namespace
}  // namespace qv::test
