// The settings record: its first values, the launch counters once per process, first-run
// defaults written only when absent and read without the locale, and the local data folder.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>

#include "engine/Error.h"
#include "engine/Prefs.h"
#include "platform/DataFolder.h"
#include "services/PreferenceDefaults.h"
#include "services/VarnokGlobals.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/Classes.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

// Tests the static settings record, the stored preferences that feed it and the local data folder.
// Launch cases add a VarnokGlobals component, whose creation updates the counters in both the
// store and the static fields. InitLine cases write defaults straight into an in-memory store, and
// LocalData cases point the persistent folder at a temporary one. Record and folder setting belong
// to the process, so the fixtures that change them put them back.
TEST(VarnokGlobals, TheRecordHoldsItsFirstValuesBeforeAnySceneRuns) {
    EXPECT_EQ(VarnokGlobals::playerName, "Player");
    EXPECT_EQ(VarnokGlobals::version, "1.0");
    EXPECT_EQ(VarnokGlobals::GameTitle, "Quorvel");
    EXPECT_EQ(VarnokGlobals::APPLE_URL, "https://apps.apple.com/us/app/id" + VarnokGlobals::APPLE_ID);
    EXPECT_FALSE(VarnokGlobals::menu);
    EXPECT_FALSE(VarnokGlobals::bRateChecked);
    EXPECT_FALSE(VarnokGlobals::isTestAd);
    for (int v : {VarnokGlobals::ch, VarnokGlobals::bestScore, VarnokGlobals::lastSendedScore,
                  VarnokGlobals::nameChanged, VarnokGlobals::rateCounter, VarnokGlobals::launchCounter})
        EXPECT_EQ(v, 0);
}

// Each case is a first launch in its process: the counters are done once per process. The
// record is left with its first values for the cases after.
class Launch : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Without this, a case run after another in the same process would find its launch already
        // counted.
        ResetProcessStateUpTo<Classes::Services>();
        Prefs::OpenMemory();
        RegisterClassesUpTo<Classes::Services>();
    }
    void TearDown() override {
        EngineTest::TearDown();
        ResetProcessStateUpTo<Classes::Services>();
    }
    void CreateSettings() {
        SceneObject* o = E().CreateObject("Menu");
        // Adding the component is enough to run the launch code; the tests check the results
        // without stepping the engine.
        o->AddComponent<VarnokGlobals>();
    }
};

TEST_F(Launch, TheFirstLaunchStoresTwoAndTwoAndASecondCreationChangesNothing) {
    CreateSettings();
    // With nothing stored, both counters come out as 2, not 1.
    EXPECT_EQ(Prefs::Get().GetInt("SystemCounter"), 2);
    EXPECT_EQ(Prefs::Get().GetInt("RateCounter"), 2);
    EXPECT_EQ(VarnokGlobals::launchCounter, 2);
    EXPECT_EQ(VarnokGlobals::rateCounter, 2);
    EXPECT_TRUE(VarnokGlobals::bRateChecked);
    CreateSettings();  // back to the main menu in the same run
    EXPECT_EQ(Prefs::Get().GetInt("SystemCounter"), 2);
    EXPECT_EQ(VarnokGlobals::launchCounter, 2);
    // The launch writes these two keys and no others.
    EXPECT_EQ(Prefs::Get().All().size(), 2u);
}

TEST_F(Launch, ALaterLaunchAddsOneAndKeepsTheRateCounter) {
    Prefs::Get().SetInt("SystemCounter", 7);
    // A negative value shows that whatever is stored is kept: the 2 of a first launch replaces
    // only a missing key.
    Prefs::Get().SetInt("RateCounter", -1);
    CreateSettings();
    EXPECT_EQ(Prefs::Get().GetInt("SystemCounter"), 8);
    EXPECT_EQ(Prefs::Get().GetInt("RateCounter"), -1);
    EXPECT_EQ(VarnokGlobals::rateCounter, -1);
}

TEST_F(Launch, WithoutTheMenuLibraryNoMenuIsLinkedAndNoProfileLoaded) {
    CreateSettings();
    EXPECT_FALSE(VarnokGlobals::menu);
    EXPECT_FALSE(Prefs::Get().HasKey("counter"));
}

class InitLine : public ::testing::Test {
  protected:
    void SetUp() override { Prefs::OpenMemory(); }
};

// The last argument picks the kind: 0 an integer, 1 a float, 2 the text as it is. Another number,
// such as the 7 here, stores integer 0 whatever the text says.
TEST_F(InitLine, EachKindIsStoredOnlyWhenTheKeyIsAbsent) {
    PreferenceDefaults::InitLine("i", "-42", 0);
    PreferenceDefaults::InitLine("f", "2.5", 1);
    PreferenceDefaults::InitLine("t", "12abc", 2);
    PreferenceDefaults::InitLine("o", "whatever", 7);
    const auto all = Prefs::Get().All();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(Prefs::Get().GetInt("i"), -42);
    EXPECT_EQ(Prefs::Get().GetFloat("f"), 2.5f);
    EXPECT_EQ(Prefs::Get().GetString("t"), "12abc");
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::Get().GetInt("o", -1), 0);
    PreferenceDefaults::InitLine("i", "5", 0);
    EXPECT_EQ(Prefs::Get().GetInt("i"), -42);
}

TEST_F(InitLine, AKeyOfAnotherKindIsKept) {
    Prefs::Get().SetString("RateCounter", "text");
    PreferenceDefaults::InitLine("RateCounter", "2", 0);
    EXPECT_EQ(Prefs::Get().GetString("RateCounter"), "text");
    // Read as an integer, the stored text does not count, so the caller's fallback of -9 comes
    // back.
    EXPECT_EQ(Prefs::Get().GetInt("RateCounter", -9), -9);
}

TEST_F(InitLine, TextsThatAreNotOneNumberOfTheKindFailAndStoreNothing) {
    // Whole numbers refuse trailing text, an empty text, a leading space, a fraction and a value
    // too large for an int (the limit is 2147483647). Floats refuse a decimal comma, trailing text
    // and an empty text.
    const std::pair<const char*, int> cases[] = {{"12abc", 0},       {"", 0},    {" 1", 0},   {"1.5", 0},
                                                 {"99999999999", 0}, {"1,5", 1}, {"2.5x", 1}, {"", 1}};
    for (const auto& [val, type] : cases) {
        EXPECT_THROW(PreferenceDefaults::InitLine("k", val, type), Error) << '"' << val << "\" type " << type;
        // All cases share one key, so a single value stored by mistake would fail this check.
        EXPECT_FALSE(Prefs::Get().HasKey("k")) << val;
    }
}

TEST_F(InitLine, NumbersDoNotDependOnTheLocale) {
    // A locale whose decimal mark is a comma, when the system has one.
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");
    // setlocale returns null for a locale the system lacks and changes nothing, so the test still
    // runs there but proves less.
    PreferenceDefaults::InitLine("f", "0.25", 1);
    EXPECT_THROW(PreferenceDefaults::InitLine("g", "0,25", 1), Error);
    // The locale belongs to the process, so it is put back before later tests run.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(Prefs::Get().GetFloat("f"), 0.25f) << (comma ? "under a comma locale" : "no comma locale here");
}

class LocalData : public ::testing::Test {
  protected:
    void SetUp() override { SetPersistentDataFolder(dir_ / "persistent"); }
    // Clears the process-wide setting, which would otherwise go on naming a temporary folder after
    // this test.
    void TearDown() override { SetPersistentDataFolder({}); }
    TempFolder folder_;
    fs::path dir_ = folder_.Path();
};

TEST_F(LocalData, TheFolderIsInsideThePersistentDataFolderAndMadeOnce) {
    const std::string path = VarnokGlobals::GetLocalDataPath();
    // The closing slash is part of the result, so a name can be appended directly, as done below
    // with "keep".
    EXPECT_EQ(path, (dir_ / "persistent").string() + "/quorvel.data/");
    EXPECT_TRUE(fs::is_directory(path));
    fs::create_directories(path + "keep");
    EXPECT_EQ(VarnokGlobals::GetLocalDataPath(), path);
    EXPECT_TRUE(fs::is_directory(path + "keep")) << "the second call leaves the folder as it is";
}

TEST_F(LocalData, APlaceThatCannotBeAFolderIsAnErrorForTheCaller) {
    fs::create_directories(dir_);
    // A regular file now stands where the parent folder is needed, so the data folder cannot be
    // created. The temporary stream is closed at the end of this statement, before the call.
    std::ofstream(dir_ / "persistent") << "a file";
    EXPECT_ANY_THROW(VarnokGlobals::GetLocalDataPath());
}

}  // namespace
}  // namespace qv::test
