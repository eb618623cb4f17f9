// One copy of the game per data folder: a second process is refused while the first runs.
#include "platform/DataFolderLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/Error.h"
#include "engine/Log.h"
#include "platform/DataFolder.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

class DataFolderLockTest : public ::testing::Test {
  protected:
    // Whether another process may take the folder's lock right now.
    bool AnotherProcessMayLock() {
        const test::ProcessResult result = test::Process::Fork([this] {
                                               try {
                                                   DataFolderLock lock(dir);
                                                   return lock.Held() ? 0 : 2;
                                               } catch (const Error&) {
                                                   return 1;
                                               }
                                           }).Wait();
        EXPECT_EQ(result.signal, 0);
        EXPECT_NE(result.exitCode, 2);
        return result.exitCode == 0;
    }
    test::TempFolder folder_;
    fs::path dir = folder_ / "data";  // the lock makes it
};

TEST_F(DataFolderLockTest, ASecondProcessIsRefusedUntilTheFirstLetsGo) {
    {
        DataFolderLock first(dir);  // makes the folder too
        ASSERT_TRUE(first.Held());
        EXPECT_TRUE(fs::exists(dir / DataFolderLock::kFileName));
        EXPECT_FALSE(AnotherProcessMayLock());
        try {
            DataFolderLock second(dir);  // a second open file in this process is refused too
            ADD_FAILURE() << "two locks";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "the game is already running with the data folder " + dir.string());
        }
    }
    // The first lock went out of scope with the block above.
    EXPECT_TRUE(AnotherProcessMayLock());
}

TEST_F(DataFolderLockTest, AKilledHolderLeavesNoStaleLock) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    test::Process holder = test::Process::Fork([&] {
        DataFolderLock lock(dir);
        char c = 'x';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        return 0;
    });
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_FALSE(AnotherProcessMayLock());
    holder.Kill(SIGKILL);
    holder.Wait();
    EXPECT_TRUE(AnotherProcessMayLock());
    ::close(ready[0]);
    ::close(ready[1]);
}

// A lock file removed while the game runs would let a second copy in: opening the store checks
// it again and locks the file that is there now.
TEST_F(DataFolderLockTest, ARemovedLockFileIsTakenAgainWhenChecked) {
    LogCapture log;
    DataFolderLock first(dir);
    fs::remove(dir / DataFolderLock::kFileName);
    EXPECT_TRUE(AnotherProcessMayLock()) << "the deleted file locks nothing";
    first.CheckAgain();
    EXPECT_TRUE(first.Held());
    EXPECT_FALSE(AnotherProcessMayLock());
    EXPECT_EQ(log.Count("the lock file was removed or replaced"), 1);
    first.CheckAgain();  // the same file: nothing to do
    EXPECT_EQ(log.Count("the lock file was removed or replaced"), 1);
}

// The XDG rules: a base folder given as a relative path is ignored.
TEST(DefaultDataFolder, ARelativeHomeOrXdgPathIsIgnored) {
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    struct Case {
        const char *xdg, *home;
        fs::path folder;
    };
    const Case cases[] = {
        {"/x/data", "/home/a", "/x/data/quorvel"},
        {"x/data", "/home/a", "/home/a/.local/share/quorvel"},
        {"", "home/a", ""},
        {nullptr, "/home/a", "/home/a/.local/share/quorvel"},
        {nullptr, ".", ""},
    };
    for (const Case& c : cases) {
        c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(DefaultDataFolder(), c.folder) << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
    }
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace qv
