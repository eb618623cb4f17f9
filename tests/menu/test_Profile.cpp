// The player profile: golden digests that pin the salt settings, load and reset, every value
// written with the digests that cover it, and a crash between the writes of one operation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/Error.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/PrefsCrashHook.h"
#include "engine/Resources.h"
#include "menu/ProfileDigest.h"
#include "menu/Sys.h"
#include "services/VarnokGlobals.h"
#include "tests/menu/MenuFixture.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;
using G = VarnokGlobals;

// Runs Sys and ProfileDigest against a real Prefs store and compares what lands there with fixed
// digests and with the copies held in VarnokGlobals. Load reads the store into those globals and
// returns 0 for a new or matching profile and 1 after a reset, while the Save calls write values
// together with the digests that cover them. A typical test therefore loads, sets a global, saves,
// and loads again to see whether the result is accepted. The derived fixtures each replace one
// part of the setup: BadSalts the resource folder, Crash the in-memory store, for a file that
// child processes write.
class Profile : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProcessStateUpTo<Classes::Menu>();
        UseGameResources();
        Prefs::OpenMemory();
    }
    // Looked up on each call, because some tests open another store in the middle of their run.
    Prefs& P() { return Prefs::Get(); }
};

// Stored digests of every player depend on these; a change of the settings file fails here first.
TEST_F(Profile, GoldenDigestsPinTheSaltSettings) {
    EXPECT_EQ(ProfileDigest::Name("Player"), "8b84f9e9fc17a286ef9e58d78313046d");
    EXPECT_EQ(ProfileDigest::BestScore(0), "74cf63c4f6a5c87917531c8aeeb2d159");
    // The arguments are the best score and then the sent score, so a digest stored for one pair
    // stops matching when either number changes.
    EXPECT_EQ(ProfileDigest::SentScore(0, 0), "a90c933171f7bc8a74cdc527e0ce969e");
    EXPECT_EQ(ProfileDigest::BestScore(120), "6d4359c46bb875d9bc592e95556ca230");
    EXPECT_EQ(ProfileDigest::SentScore(120, 120), "b1771220b3951377cb2daeab7fdea5a7");
    EXPECT_EQ(ProfileDigest::BestScore(-5), "ad309d3864556d6dd9d1c6ebd1c3c2dd");
    // The name is spelled as UTF-8 bytes, six characters in eleven bytes, so the digest does not
    // depend on the encoding the compiler assumes for this source.
    EXPECT_EQ(ProfileDigest::Name("Zo\xC3\xAB \xE9\xAA\x91\xE5\xA3\xAB"), "aa08672df9196cf5d1f7b0a18de3948a");
}

TEST_F(Profile, TheFirstLoadWritesTheDefaultsAndReturnsZeroAndTheSecondFindsThemValid) {
    EXPECT_EQ(Sys::Load(), 0);
    EXPECT_EQ(P().GetInt("counter"), 1);
    EXPECT_EQ(P().GetString("PlayerName"), "Player");
    EXPECT_EQ(P().GetString("PlayerNameHash"), "8b84f9e9fc17a286ef9e58d78313046d");
    EXPECT_EQ(P().GetInt("NameChanged"), 1);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(P().GetInt("PlayerLastSendedScore", -1), 0);
    EXPECT_EQ(P().GetInt("Gold", -1), 0);
    EXPECT_EQ(P().GetString("SystemHash2"), "74cf63c4f6a5c87917531c8aeeb2d159");
    EXPECT_EQ(P().GetString("SystemHash"), "a90c933171f7bc8a74cdc527e0ce969e");
    EXPECT_EQ(G::nameChanged, 0) << "memory keeps 0 while the store says 1";

    const auto before = P().All();
    EXPECT_EQ(Sys::Load(), 0);
    EXPECT_EQ(P().GetInt("counter"), 2);
    auto after = P().All();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // Each Load adds one to the counter, here from 1 to 2, so it is the one entry allowed to
        // differ.
        if (after[i].key == "counter") continue;
        EXPECT_EQ(Prefs::FormatEntry(after[i]), Prefs::FormatEntry(before[i]));
    }
    EXPECT_EQ(G::nameChanged, 1);
}

TEST_F(Profile, AValueOrDigestChangedOutsideTheGameResetsTheProfileAndReturnsOne) {
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"Gold", [] { Prefs::Get().SetInt("Gold", 99999); }},
        {"PlayerName", [] { Prefs::Get().SetString("PlayerName", "Mallory"); }},
        {"PlayerLastSendedScore", [] { Prefs::Get().SetInt("PlayerLastSendedScore", 5); }},
        {"PlayerNameHash",
         [] { Prefs::Get().SetString("PlayerNameHash", "8B84F9E9FC17A286EF9E58D78313046D"); }},
        {"SystemHash2 removed", [] { Prefs::Get().DeleteKey("SystemHash2"); }},
        {"SystemHash removed", [] { Prefs::Get().DeleteKey("SystemHash"); }},
    };
    for (const auto& [what, edit] : edits) {
        // A new store for each edit keeps the damage of one case out of the next.
        Prefs::OpenMemory();
        ASSERT_EQ(Sys::Load(), 0);
        G::playerName = "Ann";
        Sys::SaveName();
        Sys::SaveCoin(30);
        // Proves the saved profile valid just before the edit, so the 1 returned below can only
        // come from that edit.
        ASSERT_EQ(Sys::Load(), 0) << what;
        edit();
        EXPECT_EQ(Sys::Load(), 1) << what;
        EXPECT_EQ(G::playerName, "Player") << what;
        EXPECT_EQ(G::bestScore, 0) << what;
        EXPECT_EQ(G::lastSendedScore, 0) << what;
        EXPECT_EQ(G::nameChanged, 0) << what;
        EXPECT_EQ(P().GetInt("Gold", -1), 0) << what;
        EXPECT_EQ(P().GetInt("NameChanged"), 1) << what;
        EXPECT_EQ(Sys::Load(), 0) << what << ": the reset profile is valid";
    }
}

TEST_F(Profile, TheSentScoreStoresTheNameWithItsDigest) {
    ASSERT_EQ(Sys::Load(), 0);
    G::playerName = "Ann";  // typed in the name entry, not saved with SaveName
    G::bestScore = 120;
    // Takes the score from G::bestScore in memory; the store's Gold has not been given the 120
    // yet.
    Sys::SaveSendScore();
    EXPECT_EQ(G::lastSendedScore, 120);
    EXPECT_EQ(P().GetString("PlayerName"), "Ann");
    EXPECT_EQ(P().GetString("PlayerNameHash"), "122c69d61d8a2edf5d3544df5a1f3930");
    EXPECT_EQ(P().GetString("SystemHash"), "b1771220b3951377cb2daeab7fdea5a7");
    // SystemHash now covers 120 as the best score, so Gold has to hold 120 too before Load can
    // accept the profile.
    Sys::SaveCoin(120);
    EXPECT_EQ(Sys::Load(), 0) << "nobody tampered with this profile";
    EXPECT_EQ(G::playerName, "Ann");
    EXPECT_EQ(G::lastSendedScore, 120);
}

TEST_F(Profile, ANewBestScoreRewritesTheSentScoreDigestItIsPartOf) {
    ASSERT_EQ(Sys::Load(), 0);
    Sys::SaveCoin(-5);
    EXPECT_EQ(P().GetInt("Gold"), -5);
    EXPECT_EQ(P().GetString("SystemHash2"), "ad309d3864556d6dd9d1c6ebd1c3c2dd");
    // SystemHash covers both scores. Had SaveCoin left it at the digest for (0, 0), the Load below
    // would take the new score of -5 for tampering and reset it.
    EXPECT_EQ(P().GetString("SystemHash"), ProfileDigest::SentScore(-5, 0));
    EXPECT_EQ(Sys::Load(), 0);
    EXPECT_EQ(G::bestScore, -5);
}

TEST_F(Profile, SaveNameStoresTheUtf8NameItsDigestAndTheChangeMark) {
    ASSERT_EQ(Sys::Load(), 0);
    G::playerName = "Zo\xC3\xAB \xE9\xAA\x91\xE5\xA3\xAB";
    Sys::SaveName();
    EXPECT_EQ(P().GetString("PlayerNameHash"), "aa08672df9196cf5d1f7b0a18de3948a");
    EXPECT_EQ(G::nameChanged, 1);
    EXPECT_EQ(Sys::Load(), 0);
    EXPECT_EQ(G::playerName, "Zo\xC3\xAB \xE9\xAA\x91\xE5\xA3\xAB");
}

TEST_F(Profile, InitLineIsTheFirstRunDefault) {
    Sys::InitLine("RateCounter", "2", 0);
    // The key already holds 2, so this call must leave it alone; a player's later value survives
    // the next launch the same way.
    Sys::InitLine("RateCounter", "9", 0);
    EXPECT_EQ(P().GetInt("RateCounter"), 2);
    // Text with anything after the number, even a single space, is refused instead of being read
    // as 2.
    EXPECT_THROW(Sys::InitLine("x", "2 ", 0), Error);
}

class BadSalts : public Profile {
  protected:
    void SetUp() override {
        Profile::SetUp();
        fs::create_directories(dir_ / "resources" / "settings");
        // Comes after the base SetUp, so that the temporary folder replaces the game's own
        // resources.
        Resources::SetRoots({dir_});
    }
    void Write(const std::string& json) {
        // The temporary stream closes at the end of the statement, so the whole text is on disk
        // before the next read, and each call replaces the earlier file.
        std::ofstream(dir_ / "resources" / "settings" / "profile_digest.json") << json;
    }
    TempFolder folder_;
    // Initialised from folder_, which must therefore stay declared above it.
    fs::path dir_ = folder_.Path();
};

TEST_F(BadSalts, AMissingOrDamagedSettingChangesNoProfileValueAndNeverShowsTheSalts) {
    P().SetInt("Gold", 40);
    P().SetString("PlayerName", "Ann");
    const std::string secret = "0123456789012345678";  // 19 characters, but the score salts are short
    // The empty entry stands for no file at all, the second lacks two of the salts, and the third
    // has all three but two are too short.
    const std::vector<std::string> files = {
        "",
        "{\"nameSalt\": \"" + secret + "\"}",
        "{\"nameSalt\": \"" + secret + "\", \"bestScoreSalt\": \"short\", \"sentScoreSalt\": \"short\"}",
    };
    for (const std::string& file : files) {
        if (!file.empty()) Write(file);
        LogCapture log;
        // Caught by hand instead of with EXPECT_THROW, because the message itself has to be
        // searched for the salt.
        try {
            Sys::SaveCoin(77);
            ADD_FAILURE() << "SaveCoin went on without its salts: " << file;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
        }
        EXPECT_THROW(Sys::Load(), Error);
        EXPECT_THROW(Sys::SaveName(), Error);
        // Still 40 and not 77: the digests have to be computed before the first write, or a
        // failure would leave a score without a matching digest.
        EXPECT_EQ(P().GetInt("Gold"), 40);
        EXPECT_EQ(P().GetString("PlayerName"), "Ann");
        EXPECT_FALSE(P().HasKey("SystemHash2"));
        EXPECT_EQ(G::bestScore, 40) << "Load read the record before the digests failed";
        for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

// The store file of a crash test. The parent closes it before each child (a fork) opens it, as
// two runs of the game would; the child ends inside the operation.
class Crash : public Profile {
  protected:
    void SetUp() override {
        Profile::SetUp();
        fs::remove_all(file_.parent_path());  // the store makes its folder
    }
    // Lets go of the database file before folder_ is destroyed.
    void TearDown() override { Prefs::OpenMemory(); }
    TempFolder folder_;
    fs::path file_ = folder_ / "prefs.db";
};

TEST_F(Crash, TheHookEndsTheProcessAfterTheGivenNumberOfCommittedRows) {
    EXPECT_EXIT(
        {
            Prefs::OpenFile(file_);
            PrefsCrashHook::FailProcessAfterWrites(1);
            Prefs::Get().SetInt("first", 1);
            Prefs::Get().SetInt("second", 2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(PrefsCrashHook::kFailedProcessExitCode), "");
    Prefs::OpenFile(file_);
    EXPECT_EQ(Prefs::Get().GetInt("first"), 1);
    EXPECT_FALSE(Prefs::Get().HasKey("second"));
}

TEST_F(Crash, AnOperationEndedBetweenItsWritesLosesNothing) {
    struct Operation {
        const char* name;
        // The number of writes the operation makes. Set too high, the hook never fires and the
        // child exits with 0; set too low, the last crash points go untested.
        int rows;
        std::function<void()> run;
    };
    const Operation operations[] = {
        {"SaveName", 3,
         [] {
             G::playerName = "Zed";
             Sys::SaveName();
         }},
        {"SaveSendScore", 4,
         [] {
             G::bestScore = 45;
             Sys::SaveSendScore();
         }},
        {"SaveCoin", 3, [] { Sys::SaveCoin(70); }},
    };
    for (const Operation& op : operations) {
        // Stops the operation after each of its writes in turn, for SaveSendScore after 1, 2, 3
        // and 4. The old profile is expected even after the last one, so an operation's rows must
        // take effect together or not at all.
        for (int rows = 1; rows <= op.rows; ++rows) {
            fs::remove_all(file_.parent_path());
            Prefs::OpenFile(file_);
            ASSERT_EQ(Sys::Load(), 0);
            G::playerName = "Ann";
            Sys::SaveName();
            Sys::SaveCoin(30);
            // Records 30 as the sent score too, so all three values checked after the crash differ
            // from the defaults.
            Sys::SaveSendScore();
            Prefs::OpenMemory();

            EXPECT_EXIT(
                {
                    Prefs::OpenFile(file_);
                    PrefsCrashHook::FailProcessAfterWrites(rows);
                    op.run();
                    std::exit(0);
                },
                ::testing::ExitedWithCode(PrefsCrashHook::kFailedProcessExitCode), "")
                << op.name << " after " << rows << " rows";

            Prefs::OpenFile(file_);
            // A 0 means the digests still match; a half-written operation would show up here as a
            // reset and a 1.
            EXPECT_EQ(Sys::Load(), 0) << op.name << " after " << rows << " rows";
            EXPECT_EQ(G::playerName, "Ann") << op.name;
            EXPECT_EQ(G::bestScore, 30) << op.name;
            EXPECT_EQ(G::lastSendedScore, 30) << op.name;
            Prefs::OpenMemory();
        }
    }
}

}  // namespace
}  // namespace qv::test
