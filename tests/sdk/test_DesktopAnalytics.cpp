// The desktop analytics stand-in's files in the data folder: the device id is checked before it
// is used, and neither file is followed out of the folder by a link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Log.h"
#include "sdk/DesktopAnalyticsSdk.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

// Checks how the desktop analytics SDK treats files that are already in its data folder. Each test
// gets a temporary folder holding data and, beside it, a text file the SDK must leave alone. The
// tests plant bad ids or links in data, run the SDK over them, and compare the results through
// Read and IsDeviceId.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool IsDeviceId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class DesktopAnalytics : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep runs in parallel out of each other's folders.
        dir = fs::temp_directory_path() / ("quorvel-analytics-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        std::ofstream(dir / "outside.txt") << "secret first line\n";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(DesktopAnalytics, ADeviceIdThatIsNotOneIsReplaced) {
    const fs::path file = dir / "data" / "analytics-device-id";
    // In turn: an empty file, a path, the right length with one capital letter, and a text that is
    // too short.
    for (const char* text : {"", "../../etc/passwd\n", "0123456789abcdef0123456789abcdeF\n", "x\n"}) {
        // Opening for output truncates, so the good id stored in the round before is gone.
        std::ofstream(file) << text;
        LogCapture quiet;
        DesktopAnalyticsSdk sdk(dir / "data");
        const std::string id = sdk.DeviceId();
        EXPECT_TRUE(IsDeviceId(id)) << id;
        EXPECT_EQ(Read(file), id + "\n");
        // A second SDK object has only the file to go by, so an equal id proves it was read back.
        EXPECT_EQ(DesktopAnalyticsSdk(dir / "data").DeviceId(), id) << "kept for the next run";
    }
}

TEST_F(DesktopAnalytics, LinksUnderItsNamesAreNotFollowed) {
    fs::create_symlink(dir / "outside.txt", dir / "data" / "analytics-device-id");
    fs::create_symlink(dir / "outside.txt", dir / "data" / "analytics.jsonl");
    LogCapture log;
    DesktopAnalyticsSdk sdk(dir / "data");
    EXPECT_TRUE(IsDeviceId(sdk.DeviceId()));
    sdk.StartSession("app", "channel");
    sdk.EndSession();
    EXPECT_EQ(Read(dir / "outside.txt"), "secret first line\n");
    // The link itself must also stay, not be replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(dir / "data" / "analytics-device-id"));
    EXPECT_EQ(log.Count("a symbolic link"), 3) << "one line for each refusal";
}

}  // namespace
}  // namespace qv::test
