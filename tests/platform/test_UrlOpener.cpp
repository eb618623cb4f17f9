// Opening addresses: only web addresses, an argument vector instead of a shell, the child reaped,
// a missing xdg-open reported once, and the recording opener of headless runs.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/Log.h"
#include "platform/UrlOpener.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

// The scheme is matched whatever its case, something must follow the slashes, and a leading space
// is not skipped. An address such as "--help" has to be refused, since a program given it would
// read it as an option.
TEST(UrlOpener, OnlyHttpAndHttpsAddressesAreWebAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"https://www.taptap.cn/app/238541", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"https://", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {" https://example.com", false},
        {"", false},
    };
    for (const auto& [address, web] : cases) EXPECT_EQ(UrlOpener::IsWebAddress(address), web) << address;
}

// Addresses are kept in the order they were opened, and one opened twice is listed twice. The
// refused one leaves no entry, only its log line.
TEST(UrlOpener, TheRecordingOpenerKeepsWebAddressesAndRefusesTheRestWithOneLine) {
    RecordingUrlOpener opener;
    LogCapture log;
    opener.Open("https://www.taptap.cn/app/1");
    opener.Open("file:///etc/passwd");
    opener.Open("https://www.taptap.cn/app/1");
    EXPECT_EQ(opener.opened,
              (std::vector<std::string>{"https://www.taptap.cn/app/1", "https://www.taptap.cn/app/1"}));
    EXPECT_EQ(log.Count("Not opening \"file:///etc/passwd\": only http and https addresses are opened"), 1);
}

// A burst of opens (a held button, a script gone wrong) opens a few and drops the rest, with
// one line for the burst.
TEST(UrlOpener, AtMostAFewAddressesOpenInASecond) {
    RecordingUrlOpener opener;
    LogCapture log;
    for (int i = 0; i < 50; ++i) opener.Open("https://example.com/" + std::to_string(i));
    EXPECT_EQ(opener.opened.size(), static_cast<size_t>(UrlOpener::kOpensPerSecond));
    EXPECT_EQ(log.Count("addresses were opened in the last second"), 1);
}

TEST(UrlOpener, TheProcessOpenerRecordsUntilReplaced) {
    auto* recording = dynamic_cast<RecordingUrlOpener*>(&Service<UrlOpener>::Get());
    ASSERT_NE(recording, nullptr);
    Service<UrlOpener>::Get().Open("https://example.com/a");
    EXPECT_EQ(recording->opened, std::vector<std::string>{"https://example.com/a"});
    Service<UrlOpener>::Emplace<XdgUrlOpener>();
    EXPECT_EQ(dynamic_cast<RecordingUrlOpener*>(&Service<UrlOpener>::Get()), nullptr);
    Service<UrlOpener>::Reset();
    EXPECT_NE(dynamic_cast<RecordingUrlOpener*>(&Service<UrlOpener>::Get()), nullptr);
}

// A folder holding a stand-in `xdg-open` that writes its arguments, one per line, to a file.
class XdgOpen : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir_ / "bin");
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
    }
    void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }
    void InstallStandIn() {
        const fs::path script = dir_ / "bin" / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                     (dir_ / "args.tmp").string() + "\"\nmv \"" +
                                     (dir_ / "args.tmp").string() + "\" \"" + (dir_ / "args").string() +
                                     "\"\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    // The stand-in's folder first (the stand-in's own `mv` comes from the system folders).
    void UseStandInFirst() { ::setenv("PATH", ((dir_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1); }
    void UseOnlyStandInFolder() { ::setenv("PATH", (dir_ / "bin").c_str(), 1); }
    std::string WaitForArgs() {
        for (int i = 0; i < 500 && !fs::exists(dir_ / "args"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(dir_ / "args");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // True once no child of this process is left, running or unreaped.
    static bool AllChildrenReaped() {
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    TempFolder folder_;
    fs::path dir_ = folder_.Path();
    std::string oldPath_;
};

TEST_F(XdgOpen, TheAddressReachesXdgOpenAsOneArgumentWithoutAShell) {
    InstallStandIn();
    UseStandInFirst();
    // Were this run through a shell, the command substitution would create the file `pwned`.
    const std::string address =
        "https://example.com/a b;c'd\"e$(touch " + (dir_ / "pwned").string() + ")&f=`g`";
    XdgUrlOpener opener;
    opener.Open(address);
    // One line equal to the whole address means exactly one argument arrived, with its space,
    // quotes, semicolon and backquotes intact.
    EXPECT_EQ(WaitForArgs(), address + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    EXPECT_TRUE(AllChildrenReaped());
}

TEST_F(XdgOpen, AnAddressThatIsNotAWebAddressStartsNothing) {
    InstallStandIn();
    UseStandInFirst();
    XdgUrlOpener opener;
    LogCapture log;
    opener.Open("-h");
    opener.Open("file:///etc/passwd");
    EXPECT_EQ(log.Count("only http and https addresses are opened"), 2);
    // Checked before the file: had a child been started, it would have ended by now, so a missing
    // `args` means that none ran.
    EXPECT_TRUE(AllChildrenReaped());
    EXPECT_FALSE(fs::exists(dir_ / "args"));
}

TEST_F(XdgOpen, AMissingXdgOpenIsOneLogLine) {
    UseOnlyStandInFolder();  // the folder is empty
    XdgUrlOpener opener;
    LogCapture log;
    opener.Open("https://example.com/");
    // Must be an ASSERT, since the next line reads the first entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Cannot open https://example.com/: xdg-open was not found (install xdg-utils)");
}

}  // namespace
}  // namespace qv::test
