// One copy of the game per data folder: a second process is refused while the first runs.
#include "platform/DataFolderLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Error.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

// Tests DataFolderLock against real processes, in a temporary folder made for each test.
// AnotherProcessMayLock forks a child that tries the lock and answers by exit code: 0 for taken, 1
// for refused with Error, 2 for a lock built but not held. The child leaves through _exit, so it
// never returns into the test or runs the fixture's TearDown on the shared folder.
class DataFolderLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep runs at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("quorvel-lock-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Whether another process may take the folder's lock right now.
    bool AnotherProcessMayLock() {
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                DataFolderLock lock(dir);
                ::_exit(lock.Held() ? 0 : 2);
            } catch (const Error&) {
                ::_exit(1);
            }
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child killed by a signal has no exit code to read.
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 2);
        return WEXITSTATUS(status) == 0;
    }
    fs::path dir;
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
    const pid_t holder = ::fork();
    if (holder == 0) {
        DataFolderLock lock(dir);
        char c = 'x';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    // Waits for the byte the child writes once it holds the lock; otherwise the check below could
    // run too early.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_FALSE(AnotherProcessMayLock());
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // SIGKILL runs no destructors, so the lock has to vanish with the process. The wait above
    // makes sure that the process has ended.
    EXPECT_TRUE(AnotherProcessMayLock());
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
}  // namespace qv
