// The preferences store at its edges: a store with a few bad rows, a store that is a link, and
// a disk that fills up while the game saves.
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

class PrefsEdges : public ::testing::Test {
  protected:
    void TearDown() override { Prefs::OpenMemory(); }
    // Runs `sql` on the closed store file, as another program would.
    void Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    test::TempFolder folder_;
    fs::path dir = folder_.Path(), file = dir / "prefs.db";
};

TEST_F(PrefsEdges, ADamagedStoreKeepsEveryRowThatReadsWell) {
    Prefs::OpenFile(file);
    Prefs& p = Prefs::Get();
    p.SetInt("deaths", 41);
    p.SetString("PlayerName", "Ada");
    p.SetFloat("volume", 0.5f);
    Prefs::Close();
    // An int beyond an int's range, a kind nobody writes, text where a number belongs.
    Sql("INSERT INTO prefs VALUES('big', 'int', 9999999999), ('odd', 'blob', 1), ('Gold', 'int', 'many')");

    LogCapture log;
    Prefs::OpenFile(file);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Preferences store damaged (bad row for key '"), std::string::npos)
        << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("and 2 more"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("starting a fresh store with the 3 values that read well"),
              std::string::npos)
        << log.Lines()[0];
    EXPECT_EQ(p.GetInt("deaths"), 41);
    EXPECT_EQ(p.GetString("PlayerName"), "Ada");
    EXPECT_FLOAT_EQ(p.GetFloat("volume"), 0.5f);
    EXPECT_FALSE(p.HasKey("big"));
    EXPECT_FALSE(p.HasKey("Gold"));

    // The original is kept aside as found; the fresh store holds the good rows on disk.
    size_t aside = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        aside += name.starts_with("prefs.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm");
    }
    EXPECT_EQ(aside, 1u);
    Prefs::Close();
    Prefs::OpenFile(file);
    EXPECT_EQ(p.GetInt("deaths"), 41);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(PrefsEdges, AStoreThatIsASymbolicLinkIsNeverFollowed) {
    fs::create_directories(dir / "outside");
    const fs::path victim = dir / "outside" / "notes.txt";
    std::ofstream(victim) << "the player's own file\n";
    struct Case {
        const char* what;
        fs::path link;  // which of the store's files is the link
        fs::path target;
    };
    const Case cases[] = {
        {"a dangling link", file, dir / "outside" / "new.db"},
        {"a link to an outside file", file, victim},
        {"a link for the log", fs::path(file.native() + "-wal"), dir / "outside" / "wal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        fs::remove(file.native() + "-wal");
        fs::create_symlink(c.target, c.link);
        LogCapture log;
        Prefs::OpenFile(file);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("is a symbolic link, which the store does not follow"),
                  std::string::npos)
            << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find("in-memory"), std::string::npos) << log.Lines()[0];
        EXPECT_TRUE(Prefs::Get().File().empty());
        Prefs::Get().SetInt("deaths", 1);  // still works, in memory
        EXPECT_EQ(Prefs::Get().GetInt("deaths"), 1);
        Prefs::Close();
        EXPECT_FALSE(fs::exists(dir / "outside" / "new.db"));
        EXPECT_FALSE(fs::exists(dir / "outside" / "wal"));
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the player's own file\n");
        fs::remove(c.link);
    }
}

// ---- a full disk, on a small tmpfs of our own (in a child process with its own mount namespace) ----

// In the child: a private mount namespace with a tmpfs of `bytes` at `at`. False where the
// machine does not allow it (no privileges, no user namespaces).
bool MountSmallTmpfs(const fs::path& at, size_t bytes, std::string& why) {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why = std::string("unshare: ") + std::strerror(errno);
            return false;
        }
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("mount --make-rprivate /: ") + std::strerror(errno);
        return false;
    }
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why = std::string("mount tmpfs: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Fills the file system of `filler` to the last byte, then gives `leave` bytes back.
void FillDisk(const fs::path& filler, size_t leave) {
    {
        std::FILE* f = std::fopen(filler.c_str(), "wb");
        const std::string block(4096, 'x');
        while (f && std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        if (f) std::fclose(f);
    }
    std::error_code ec;
    const auto size = fs::file_size(filler, ec);
    fs::resize_file(filler, size > leave ? size - leave : 0, ec);
}

constexpr int kSkip = 77;

#define CHILD_EXPECT(cond)                                                          \
    do {                                                                            \
        if (!(cond)) {                                                              \
            std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
            failed = true;                                                          \
        }                                                                           \
    } while (0)

// Runs `body` in a child with a tmpfs of `bytes` mounted on `at`; skips where it cannot mount.
template <class Body>
void OnSmallDisk(const fs::path& at, size_t bytes, Body body) {
    const test::ProcessResult child = test::Process::Fork([&] {
                                          std::string why;
                                          if (!MountSmallTmpfs(at, bytes, why)) {
                                              std::fprintf(stderr, "%s\n", why.c_str());
                                              return kSkip;
                                          }
                                          bool failed = false;
                                          body(failed);
                                          Prefs::OpenMemory();
                                          return failed ? 1 : 0;
                                      }).Wait();
    ASSERT_EQ(child.signal, 0) << "the child died of signal " << child.signal;
    if (child.exitCode == kSkip) GTEST_SKIP() << "cannot mount a small tmpfs on this machine (see above)";
    EXPECT_EQ(child.exitCode, 0) << "see the child's lines above";
}

TEST_F(PrefsEdges, ANearlyFullDiskLosesNoDeath) {
    OnSmallDisk(dir, 512 * 1024, [&](bool& failed) {
        LogCapture log;
        Prefs::OpenFile(file);
        Prefs& p = Prefs::Get();
        p.SetInt("deaths", 0);
        p.SetString("PlayerName", "Ada");
        Prefs::Close();  // a store the game has used before: its pages are in the main file
        Prefs::OpenFile(file);
        FillDisk(dir / "filler", 48 * 1024);  // a dozen commits' worth of log
        for (int death = 1; death <= 2000; ++death) p.SetInt("deaths", death);
        CHILD_EXPECT(p.GetInt("deaths") == 2000);
        Prefs::Close();
        Prefs::OpenFile(file);
        CHILD_EXPECT(p.GetInt("deaths") == 2000);
        CHILD_EXPECT(p.GetString("PlayerName") == "Ada");
        CHILD_EXPECT(log.Count("could not save") == 0);
        for (const auto& line : log.Lines()) std::fprintf(stderr, "log: %s\n", line.c_str());
    });
}

TEST_F(PrefsEdges, WhatAFullDiskCouldNotTakeIsSavedAtCloseOrNamedAsLost) {
    OnSmallDisk(dir, 512 * 1024, [&](bool& failed) {
        LogCapture log;
        Prefs::OpenFile(file);
        Prefs& p = Prefs::Get();
        p.SetInt("deaths", 1);
        Prefs::Close();
        Prefs::OpenFile(file);
        FillDisk(dir / "filler", 0);
        for (int death = 2; death <= 50; ++death) p.SetInt("deaths", death);
        p.SetString("PlayerName", "Ada");
        CHILD_EXPECT(log.Count("could not save") == 1);  // one line, not one per write
        // Space comes back before the game ends (another program's file went away).
        fs::remove(dir / "filler");
        Prefs::Close();
        CHILD_EXPECT(log.Count("the changes that could not be saved earlier are saved") == 1);
        Prefs::OpenFile(file);
        CHILD_EXPECT(p.GetInt("deaths") == 50);
        CHILD_EXPECT(p.GetString("PlayerName") == "Ada");

        // No space at all until the end: the closing line names what is lost.
        FillDisk(dir / "filler", 0);
        log.Clear();
        for (int death = 51; death <= 60; ++death) p.SetInt("deaths", death);
        Prefs::Close();
        CHILD_EXPECT(log.Count("could not save at exit") == 1);
        CHILD_EXPECT(log.Count("lost: deaths") == 1);
        for (const auto& line : log.Lines()) std::fprintf(stderr, "log: %s\n", line.c_str());
    });
}

// A fresh store on a small disk: its log is folded before it can take the room the main file
// needs, so every value is kept and the log stays small.
TEST_F(PrefsEdges, AFreshStoreOnASmallDiskKeepsEveryValue) {
    OnSmallDisk(dir, 3 << 20, [&](bool& failed) {
        LogCapture log;
        Prefs::OpenFile(file);
        Prefs& p = Prefs::Get();
        std::uintmax_t largestLog = 0;
        for (int death = 1; death <= 4000; ++death) {
            p.SetInt("deaths", death);
            p.SetString("level" + std::to_string(death % 50), std::string(100, 'a' + death % 26));
            std::error_code ec;
            largestLog = std::max(largestLog, fs::file_size(file.native() + "-wal", ec));
        }
        CHILD_EXPECT(largestLog < (1u << 20));
        Prefs::Close();
        Prefs::OpenFile(file);
        CHILD_EXPECT(p.GetInt("deaths") == 4000);
        CHILD_EXPECT(p.GetString("level0") == std::string(100, 'a' + 4000 % 26));
        CHILD_EXPECT(log.Count("could not save") == 0);
        for (const auto& line : log.Lines()) std::fprintf(stderr, "log: %s\n", line.c_str());
    });
}

// A disk already full when the game starts: the store is read all the same, and the run says
// that nothing will be saved.
TEST_F(PrefsEdges, AStoreOnADiskFullAtStartIsReadWithSavingOff) {
    OnSmallDisk(dir, 512 * 1024, [&](bool& failed) {
        Prefs::OpenFile(file);
        Prefs& p = Prefs::Get();
        p.SetInt("deaths", 12);
        p.SetString("PlayerName", "Ada");
        Prefs::Close();
        FillDisk(dir / "filler", 0);
        LogCapture log;
        Prefs::OpenFile(file);
        CHILD_EXPECT(p.GetInt("deaths") == 12);
        CHILD_EXPECT(p.GetString("PlayerName") == "Ada");
        CHILD_EXPECT(log.Count("saving is off") == 1);
        p.SetInt("deaths", 13);  // kept in memory for the run
        CHILD_EXPECT(p.GetInt("deaths") == 13);
        for (const auto& line : log.Lines()) std::fprintf(stderr, "log: %s\n", line.c_str());
    });
}

}  // namespace
}  // namespace qv
