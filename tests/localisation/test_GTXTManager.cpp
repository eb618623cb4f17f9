// Loading the store once per process from the table of the system's language, and the shipped
// tables packed by the build's table tool.
#include <cctype>
#include "localisation/GTXTManager.h"

#include <gtest/gtest.h>

#include "engine/Error.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "localisation/GTXTStorageLoc.h"
#include "platform/SystemLanguage.h"
#include "tests/localisation/LocTestUtil.h"

using namespace loctest;
using ELanguage = GTXTStorageLoc::ELanguage;

namespace {

// An asset root holding one small table per language, each naming its own language.
void WriteTables(const TempDir& root) {
    // Every table has the same single id, so the text found under "which" tells which file was
    // loaded.
    for (const char* language : {"en", "zh", "zh_tw"}) {
        // The manager asks for "loc/loc_en" without folder or extension; on disk that is
        // resources/loc/loc_en plus TXT_EXTENSION under the asset root.
        root.Write(std::string("resources/loc/loc_") + language + GTXTManager::TXT_EXTENSION,
                   Table(std::string("id\ttext\nwhich\t") + language + "\n"));
    }
}

// The manager is made once per process: each case starts without one.
class GTXTManagerInit : public FreshLocalisation {};

}  // namespace

// Text code may ask for the language before anything is loaded: it gets English, while Instance
// stays null until a load succeeds.
TEST_F(GTXTManagerInit, LanguageIsEnglishBeforeTheFirstInit) {
    EXPECT_EQ(GTXTStorageLoc::GetLanguage(), ELanguage::en);
    EXPECT_EQ(GTXTStorageLoc::Instance, nullptr);
}

TEST_F(GTXTManagerInit, LoadsTheTableOnceAcrossThreeInits) {
    TempDir root;
    WriteTables(root);
    qv::Resources::SetRoots({root.Path()});
    // Has to be in place before Init, which picks the table from the system language.
    qv::Service<qv::SystemLanguage>::Emplace<qv::ChosenLanguage>("en_US.UTF-8");

    GTXTManager::GetInstance().Init();  // main menu
    // Kept to compare addresses later: a second load that built another store would change the
    // pointer even if the texts were equal.
    GTXTStorageLoc* const loaded = GTXTStorageLoc::Instance;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Get("which"), "en");

    // Were the later screens to load again, the changed language and the missing files would show.
    std::filesystem::remove_all(root.Path() / "resources");
    // On a first Init this language would select the zh table, so a repeated selection would show
    // in GetLanguage below.
    qv::Service<qv::SystemLanguage>::Emplace<qv::ChosenLanguage>("zh_CN");
    GTXTManager::GetInstance().Init();  // in-game HUD
    GTXTManager::GetInstance().Init();  // end screen
    EXPECT_EQ(GTXTStorageLoc::Instance, loaded);
    EXPECT_EQ(GTXTStorageLoc::GetLanguage(), ELanguage::en);
    // One entry for the "which" row; the header line is not counted.
    EXPECT_EQ(GTXTManager::GetInstance().mDataDic->size(), 1u);
    EXPECT_EQ(&GTXTManager::GetInstance(), &GTXTManager::GetInstance());
}

// Init throws when the table is missing, but the attempt still counts as the one load of the
// process. Later calls return quietly and leave Instance null, so callers can't rely on Init
// having succeeded just because it did not throw.
TEST_F(GTXTManagerInit, AFailedLoadIsNotRetriedAndNeverBecomesInstance) {
    TempDir root;
    qv::Resources::SetRoots({root.Path()});
    // French has no table of its own and falls back to English, which is why the error names
    // loc/loc_en.
    qv::Service<qv::SystemLanguage>::Emplace<qv::ChosenLanguage>("fr_FR");
    // Caught by hand rather than with EXPECT_THROW because the message is checked too.
    try {
        GTXTManager::GetInstance().Init();
        ADD_FAILURE() << "no error";
    } catch (const qv::Error& e) {
        EXPECT_NE(std::string(e.what()).find("loc/loc_en"), std::string::npos) << e.what();
    }
    // The tables now exist, so a retry would succeed and set Instance; the null pointer below
    // proves that none took place.
    WriteTables(root);
    EXPECT_NO_THROW(GTXTManager::GetInstance().Init());
    EXPECT_EQ(GTXTStorageLoc::Instance, nullptr);
    // The dictionary is present even after the failed load, so its presence is no sign of success;
    // Instance is.
    EXPECT_TRUE(GTXTManager::GetInstance().mDataDic.has_value());
}

// The pair holds the system's language string and the name of the language expected from it.
class ManagerLanguage : public FreshLocalisation,
                        public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(ManagerLanguage, LoadsTheTableOfTheSystemLanguage) {
    TempDir root;
    WriteTables(root);
    qv::Resources::SetRoots({root.Path()});
    qv::Service<qv::SystemLanguage>::Emplace<qv::ChosenLanguage>(GetParam().first);
    GTXTManager::GetInstance().Init();
    ASSERT_NE(GTXTStorageLoc::Instance, nullptr);
    // The text shows which file was read, and the next check that the reported language agrees
    // with it.
    EXPECT_EQ(GTXTStorageLoc::Instance->Get("which"), GetParam().second);
    EXPECT_EQ(GTXTStorageLoc::LanguageName(GTXTStorageLoc::GetLanguage()), GetParam().second);
}

// Chinese needs a region to be recognised: zh_CN gives zh and zh_TW gives zh_tw, while a bare "zh"
// falls back to English like the languages without a table.
INSTANTIATE_TEST_SUITE_P(Languages, ManagerLanguage,
                         ::testing::Values(std::pair{"zh_CN.UTF-8", "zh"}, std::pair{"zh_TW.UTF-8", "zh_tw"},
                                           std::pair{"fr_FR.UTF-8", "en"}, std::pair{"ja_JP", "en"},
                                           std::pair{"zh", "en"}),
                         [](const auto& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "zh_CN.UTF-8" becomes "zh_CN_UTF_8". New cases must
                             // remain distinct after this replacement.
                             std::string name = param.param.first;
                             for (char& c : name) {
                                 // The cast matters because isalnum is undefined for negative
                                 // values, which a plain char can hold.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// The tables the build packed with quorvel-txt from assets/loc, read back by the game.
TEST(ShippedTables, EveryLanguageHoldsTheIdsTheGameAsksFor) {
    // Two roots: the assets in the source tree and the folder with the build's output.
    qv::Resources::SetRoots({std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets", QUORVEL_BUILD_ASSETS});
    for (const char* language : {"en", "zh", "zh_tw"}) {
        SCOPED_TRACE(language);
        // A new store for each language, so a text left from the previous table can't stand in for
        // a missing one.
        GTXTStorageLoc store;
        // Loads straight into the local store, bypassing the manager with its single load and its
        // choice of language.
        g::txt::TXTFactory::ResourcesLoad(std::string("loc/loc_") + language, store,
                                          g::txt::TXTFactory::TXTloc{});
        // Starts after the load, so the check at the end of the pass covers messages from the
        // lookups alone.
        qv::LogCapture log;
        // The wording differs by language, so only the inserted number is looked for.
        EXPECT_NE(store.Get("dead_times", FormatArgs{int64_t{7}}).find('7'), std::string::npos);
        // The title is looked up first and passed in as the second argument, so the sentence must
        // contain both the score and the game's name.
        const std::string share =
            store.Get("share_desc", FormatArgs{"12,345", store.Get("title", FormatArgs{})});
        EXPECT_NE(share.find("12,345"), std::string::npos);
        EXPECT_NE(share.find("Quorvel"), std::string::npos);
        // The title is the same in all three languages.
        EXPECT_EQ(store.Get("title", FormatArgs{}), "Quorvel");
        for (const char* id : {"start",
                               "pause",
                               "resume",
                               "main_menu",
                               "quit_question",
                               "yes",
                               "no",
                               "rate_question",
                               "rate_now",
                               "rate_later",
                               "rate_never",
                               "more_games",
                               "score",
                               "best_score",
                               "send",
                               "enter_name",
                               "ok",
                               "cancel",
                               "uploading",
                               "upload_complete",
                               "upload_failed",
                               "connection_failed",
                               "tap_to_continue",
                               "loading",
                               "share"}) {
            const std::string text = store.Get(id, FormatArgs{});  // as a label asks
            EXPECT_FALSE(text.empty()) << id;
            // A carriage return would be left at the end of a text if a table with Windows line
            // ends were split at the newline alone.
            EXPECT_EQ(text.find('\r'), std::string::npos) << id;
        }
        // The first line is read only when the check fails, so front() is not called on an empty
        // log.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    }
}
