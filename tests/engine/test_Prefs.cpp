/*
 * Tests the preferences store reached through Prefs::Get(), kept in memory or in an SQLite file.
 * OpenFile and OpenMemory close the current store and put another in its place, so a test fetches
 * Prefs::Get() again after opening. The value tests run against both kinds of store; others close,
 * kill or damage the file between two opens and check what the second open reads, logs and moves
 * aside. The fixture goes back to memory before its folder is removed, so no connection outlives
 * its file.
 */
#include "engine/Prefs.h"

#include "engine/Log.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace qv {
namespace {
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content; the stream closes on return, so the bytes are written out before
// Prefs opens the file.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files in `dir` whose name starts with `prefix`, not counting SQLite's -wal and -shm companions.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const bool companion = name.ends_with("-wal") || name.ends_with("-shm");
        if (name.starts_with(prefix) && !companion) found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

class PrefsTest : public ::testing::Test {
  protected:
    void TearDown() override {
        Prefs::OpenMemory();  // closes the file before its folder goes
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    }

    // A real store file holding a few keys, closed (its log folded into the main file).
    void MakeStore(int keys = 50) {
        Prefs::OpenFile(file);
        for (int i = 0; i < keys; ++i)
            Prefs::Get().SetString("key" + std::to_string(i), std::string(40, 'v'));
        // SQLite folds the write-ahead log into the main file when the last connection closes.
        // Damage applied afterwards then hits the real data, as no -wal is left to supply good
        // pages.
        Prefs::OpenMemory();
        ASSERT_FALSE(fs::exists(file.native() + "-wal"));
    }

    // Declared first: dir and file are built from it in this order, and it is destroyed after
    // them.
    test::TempFolder folder_;
    fs::path dir = folder_.Path();
    fs::path file = dir / "prefs.db";
};

// ---- values, kinds, deletion: the same contract for the memory and the file store ----

class PrefsValues : public PrefsTest, public ::testing::WithParamInterface<bool> {
  protected:
    // The parameter picks the store. For false nothing is opened and the test uses the memory
    // store; TearDown leaves an empty one behind. For true the File() check stops a fallback to
    // memory from passing unnoticed.
    void SetUp() override {
        PrefsTest::SetUp();
        if (GetParam()) {
            Prefs::OpenFile(file);
            ASSERT_EQ(Prefs::Get().File(), file);
        }
    }
};

TEST_P(PrefsValues, AbsentKeysGiveTheDefault) {
    Prefs& p = Prefs::Get();
    EXPECT_FALSE(p.HasKey("deaths"));
    EXPECT_EQ(p.GetInt("deaths"), 0);
    EXPECT_EQ(p.GetInt("deaths", 7), 7);
    EXPECT_EQ(p.GetFloat("volume"), 0.0f);
    EXPECT_EQ(p.GetFloat("volume", 0.5f), 0.5f);
    EXPECT_EQ(p.GetString("PlayerName"), "");
    EXPECT_EQ(p.GetString("PlayerName", "Player"), "Player");
    EXPECT_TRUE(p.All().empty());
}

TEST_P(PrefsValues, EachKindReadsBackExactly) {
    Prefs& p = Prefs::Get();
    // The length is given because the text has a NUL in it: 3 + 1 + 6 + 1 + 11 = 22 characters.
    // Without it the string would end at "nul".
    const std::string odd("nul\0inside\nand newline", 22);
    p.SetInt("min", INT_MIN);
    p.SetInt("max", INT_MAX);
    p.SetFloat("tenth", 0.1f);
    p.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    p.SetFloat("inf", -std::numeric_limits<float>::infinity());
    p.SetFloat("nan", std::nanf(""));
    p.SetString("odd", odd);
    p.SetString("empty", "");
    p.SetString("", "empty key");

    EXPECT_EQ(p.GetInt("min"), INT_MIN);
    EXPECT_EQ(p.GetInt("max"), INT_MAX);
    EXPECT_EQ(p.GetFloat("tenth"), 0.1f);
    EXPECT_EQ(p.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(p.GetFloat("inf"), -std::numeric_limits<float>::infinity());
    // NaN equals nothing, itself included, hence isnan. The default of 1 makes a lost value show
    // as 1.
    EXPECT_TRUE(std::isnan(p.GetFloat("nan", 1)));
    EXPECT_EQ(p.GetString("odd"), odd);
    EXPECT_TRUE(p.HasKey("empty"));
    EXPECT_EQ(p.GetString("empty", "def"), "");
    EXPECT_EQ(p.GetString(""), "empty key");
}

TEST_P(PrefsValues, OtherKindReadsAsDefaultAndAWriteReplacesTheKind) {
    Prefs& p = Prefs::Get();
    p.SetInt("k", 5);
    // Kinds are not converted: the stored 5 reads as neither 5.0 nor "5".
    EXPECT_EQ(p.GetFloat("k", 1.5f), 1.5f);
    EXPECT_EQ(p.GetString("k", "d"), "d");
    p.SetString("k", "now text");
    EXPECT_TRUE(p.HasKey("k"));
    EXPECT_EQ(p.GetInt("k", -1), -1);
    EXPECT_EQ(p.GetString("k"), "now text");
    p.SetFloat("k", 2.5f);
    EXPECT_EQ(p.GetString("k", "d"), "d");
    EXPECT_EQ(p.GetFloat("k"), 2.5f);
    // Three writes of three kinds leave one entry, since a key has one value whatever its kind.
    ASSERT_EQ(p.All().size(), 1u);
}

TEST_P(PrefsValues, DeleteOneAndAll) {
    Prefs& p = Prefs::Get();
    p.SetInt("a", 1);
    p.SetFloat("b", 2);
    p.SetString("c", "3");
    p.DeleteKey("b");
    p.DeleteKey("never there");
    EXPECT_FALSE(p.HasKey("b"));
    EXPECT_EQ(p.GetFloat("b", 9), 9);
    EXPECT_TRUE(p.HasKey("a"));
    EXPECT_TRUE(p.HasKey("c"));
    p.DeleteAll();
    EXPECT_TRUE(p.All().empty());
    EXPECT_FALSE(p.HasKey("a"));
    p.SetInt("a", 4);  // the store still takes writes after a wipe
    EXPECT_EQ(p.GetInt("a"), 4);
}

INSTANTIATE_TEST_SUITE_P(Stores, PrefsValues, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "File" : "Memory"; });

TEST_F(PrefsTest, AllIsSortedAndEachEntryFormatsAsOneLine) {
    Prefs& p = Prefs::Get();
    // Written out of order to show the sort by key. Formatting turns a newline into \n and doubles
    // a backslash, which keeps an entry on one line, and prints 0.1f as 0.1, not 0.100000001.
    p.SetString("c", "two\nlines \\ here");
    p.SetFloat("b", 0.1f);
    p.SetInt("a", -3);
    p.SetFloat("d", 1e20f);
    std::vector<std::string> lines;
    for (const auto& e : p.All()) lines.push_back(Prefs::FormatEntry(e));
    EXPECT_EQ(lines, (std::vector<std::string>{"a int -3", "b float 0.1", "c text two\\nlines \\\\ here",
                                               "d float 1e+20"}));
}

TEST_F(PrefsTest, MemoryStoreIsFreshAfterOpenMemory) {
    Prefs::Get().SetInt("x", 1);
    Prefs::OpenMemory();
    EXPECT_FALSE(Prefs::Get().HasKey("x"));
    EXPECT_TRUE(Prefs::Get().File().empty());
}

// ---- persistence ----

TEST_F(PrefsTest, ValuesSurviveClosingAndReopening) {
    // None of these folders exists yet; OpenFile has to create them.
    const fs::path nested = dir / "not" / "yet" / "there" / "prefs.db";
    Prefs::OpenFile(nested);
    Prefs& p = Prefs::Get();
    p.SetInt("deaths", 12);
    p.SetInt("gone", 1);
    p.SetFloat("volume", 0.3f);
    p.SetFloat("nan", std::nanf(""));
    p.SetString("PlayerName", std::string("Kn\0ight\n", 8));
    p.SetInt("deaths", 13);
    p.DeleteKey("gone");
    // A copy, so it stays valid when the store it came from is closed.
    const auto before = p.All();

    LogCapture log;
    Prefs::OpenFile(nested);  // reopening closes the first connection
    Prefs::OpenMemory();
    Prefs::OpenFile(nested);
    EXPECT_TRUE(log.Lines().empty());
    const auto after = Prefs::Get().All();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // Compared as formatted lines because the NaN entry would differ from itself by value.
        EXPECT_EQ(Prefs::FormatEntry(after[i]), Prefs::FormatEntry(before[i]));
    }
    EXPECT_EQ(Prefs::Get().GetInt("deaths"), 13);
    EXPECT_FALSE(Prefs::Get().HasKey("gone"));
    EXPECT_EQ(Prefs::Get().GetString("PlayerName"), std::string("Kn\0ight\n", 8));
    EXPECT_TRUE(std::isnan(Prefs::Get().GetFloat("nan")));
}

TEST_F(PrefsTest, KilledWriterLeavesEveryAcknowledgedWrite) {
    // The child sends an index down this pipe once its SetInt has returned, so an index the parent
    // reads stands for a write that must survive the kill.
    int ack[2];
    ASSERT_EQ(pipe(ack), 0);
    test::Process child = test::Process::Fork([&] {
        close(ack[0]);
        Prefs::OpenFile(file);
        // Enough writes to pass SQLite's automatic checkpoint, so the kill may land inside one.
        for (int i = 0;; ++i) {
            Prefs::Get().SetInt(std::string("k").append(std::to_string(i)), i);
            if (write(ack[1], &i, sizeof i) != sizeof i) return 1;
        }
    });
    // The parent's own write end has to go: while it stays open the last read loop would never see
    // the end of the pipe and would hang.
    close(ack[1]);
    int last = -1;
    int i = 0;
    while (last < 2500 && read(ack[0], &i, sizeof i) == sizeof i) last = i;
    child.Kill(SIGKILL);
    // A nonzero signal proves the child was killed and did not finish. The pipe may still hold
    // indexes sent before the kill, so the loop below empties it to bring last up to date.
    ASSERT_NE(child.Wait().signal, 0) << "the writer stopped on its own before the kill";
    while (read(ack[0], &i, sizeof i) == sizeof i) last = i;  // acknowledged before it died
    close(ack[0]);
    ASSERT_GE(last, 2500);

    LogCapture log;
    Prefs::OpenFile(file);
    // A log left by a killed writer is normal recovery for SQLite and must not be taken for
    // damage.
    EXPECT_TRUE(log.Lines().empty());
    ASSERT_EQ(Prefs::Get().File(), file);
    const auto all = Prefs::Get().All();
    // Every acknowledged write, plus at most the one in flight; nothing after a gap.
    ASSERT_GE(all.size(), static_cast<size_t>(last) + 1);
    // With last = 2600 the keys k0 to k2600 make 2601 entries; a kill between a finished write and
    // its index on the pipe makes 2602.
    ASSERT_LE(all.size(), static_cast<size_t>(last) + 2);
    // Keys must run from 0 without a gap; a missing one reads as -1 and fails.
    for (int k = 0; k < static_cast<int>(all.size()); ++k) {
        ASSERT_EQ(Prefs::Get().GetInt(std::string("k").append(std::to_string(k)), -1), k);
    }
}

// ---- damaged and unusable files ----

struct Damage {
    const char* name;
    bool realStore;  // damage a real store rather than write the file from scratch
    // A plain function pointer, so the lambdas in the table can capture nothing.
    void (*apply)(const fs::path& file);
};

void PatchBytes(const fs::path& file, size_t offset, const std::string& bytes) {
    // Opening for in and out keeps the content, where out alone would truncate it; the patch
    // overwrites in place.
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const Damage kDamages[] = {
    {"Garbage", false,
     [](const fs::path& f) {
         std::string junk(5000, '\0');
         // A formula instead of random bytes, so the junk is the same in each run: 7, 138, 13 and
         // so on.
         for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 131 + 7);
         WriteBytes(f, junk);
         WriteBytes(f.native() + "-wal", junk.substr(0, 999));  // a stale companion goes with it
     }},
    {"Truncated", true, [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
    {"TruncatedInsideTheHeader", true, [](const fs::path& f) { fs::resize_file(f, 50); }},
    {"CorruptedPage", true, [](const fs::path& f) { PatchBytes(f, 4096 + 10, std::string(200, '\x5a')); }},
    {"ForeignSchemaVersion", true,
     [](const fs::path& f) { PatchBytes(f, 60, std::string("\0\0\0\x07", 4)); }},
    {"WrongColumns", true,
     [](const fs::path& f) {
         // Rename a column inside the stored table definition, as another program's table would.
         std::string bytes = ReadBytes(f);
         // SQLite stores the text of the table definition in the file. "kine" is as long as
         // "kind", so no other byte moves.
         const auto at = bytes.find("kind TEXT");
         ASSERT_NE(at, std::string::npos);
         PatchBytes(f, at, "kine");
     }},
};

class PrefsDamage : public PrefsTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(PrefsDamage, FileIsMovedAsideWithOneLogLineAndAFreshStoreWorks) {
    if (GetParam().realStore) MakeStore();
    GetParam().apply(file);
    // Read before the open, since afterwards a fresh store stands at this path.
    const std::string damagedBytes = ReadBytes(file);
    const bool hadWal = fs::exists(file.native() + "-wal");
    const std::string walBytes = hadWal ? ReadBytes(file.native() + "-wal") : "";

    LogCapture log;
    Prefs::OpenFile(file);
    ASSERT_EQ(log.Lines().size(), 1u) << (log.Lines().empty() ? "" : log.Lines()[0]);
    const auto moved = FilesStartingWith(dir, "prefs.db.damaged-");
    ASSERT_EQ(moved.size(), 1u);
    const std::string& line = log.Lines()[0];
    EXPECT_NE(line.find("Preferences store damaged"), std::string::npos) << line;
    EXPECT_NE(line.find("moved " + file.string() + " to " + moved[0].string()), std::string::npos) << line;
    EXPECT_EQ(ReadBytes(moved[0]), damagedBytes);
    if (hadWal) {
        EXPECT_EQ(ReadBytes(moved[0].native() + "-wal"), walBytes);
    }

    Prefs& p = Prefs::Get();
    EXPECT_EQ(p.File(), file);
    EXPECT_TRUE(p.All().empty());
    p.SetInt("deaths", 3);
    // The replacement must reopen as a sound store: the value is back and the log still has its
    // one line.
    Prefs::OpenFile(file);
    EXPECT_EQ(Prefs::Get().GetInt("deaths"), 3);
    EXPECT_EQ(log.Lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrefsDamage, ::testing::ValuesIn(kDamages),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PrefsTest, SecondDamagedFileDoesNotOverwriteTheFirst) {
    WriteBytes(file, std::string(3000, 'A'));
    Prefs::OpenFile(file);
    // Closes the fresh store before its file is overwritten with the second kind of junk.
    Prefs::OpenMemory();
    WriteBytes(file, std::string(3000, 'B'));
    LogCapture log;
    Prefs::OpenFile(file);
    EXPECT_EQ(log.Count("Preferences store damaged"), 1);
    const auto moved = FilesStartingWith(dir, "prefs.db.damaged-");
    ASSERT_EQ(moved.size(), 2u);
    std::vector<std::string> contents{ReadBytes(moved[0]), ReadBytes(moved[1])};
    // The names of the moved files need not sort by age, so the contents are put in a fixed order
    // before comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{std::string(3000, 'A'), std::string(3000, 'B')}));
}

TEST_F(PrefsTest, UnusableLocationFallsBackToMemoryWithALogLine) {
    WriteBytes(dir / "plain-file", "x");
    fs::create_directories(dir / "a-folder");
    fs::create_directories(dir / "locked");
    // No write permission, so a new file cannot be made inside.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* what;
        fs::path file;
    };
    std::vector<Case> cases{
        {"parent is a file", dir / "plain-file" / "prefs.db"},
        {"path is a folder", dir / "a-folder"},
    };
    // Root writes into read-only folders anyway; the case only means something for a user.
    if (geteuid() != 0) cases.push_back({"read-only folder", dir / "locked" / "prefs.db"});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Prefs::OpenFile(c.file);
        // One line names the path and says the store is in-memory; the write that follows works
        // and adds no more.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(c.file.string()), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find("in-memory"), std::string::npos) << log.Lines()[0];
        Prefs& p = Prefs::Get();
        EXPECT_TRUE(p.File().empty());
        p.SetInt("deaths", 2);
        EXPECT_EQ(p.GetInt("deaths"), 2);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    EXPECT_TRUE(FilesStartingWith(dir / "a-folder", "").empty());
}

}  // namespace
}  // namespace qv
