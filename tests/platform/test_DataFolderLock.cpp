// One copy of the game per data folder: a second process is refused while the first runs.
#include "platform/DataFolderLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/Error.h"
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

}  // namespace
}  // namespace qv
