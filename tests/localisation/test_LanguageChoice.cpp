// The language choice from the system language: the locale mapping, where the system language
// comes from, and its recording by InitLanguage.
#include <gtest/gtest.h>

#include <cstdlib>

#include "localisation/GTXTStorageLoc.h"
#include "localisation/LocaleLanguage.h"
#include "platform/SystemLanguage.h"
#include "services/PluginScript.h"
#include "tests/localisation/LocTestUtil.h"

using ELanguage = GTXTStorageLoc::ELanguage;

// Each case starts from the state that FreshLocalisation sets up, because the cases change
// process-wide state: the environment, the installed SystemLanguage service and the static
// language of GTXTStorageLoc.
class LanguageChoice : public loctest::FreshLocalisation {};

TEST_F(LanguageChoice, MapsLocalesToTheThreeTableLanguages) {
    // A script tag outranks the region: zh-Hans-HK is zh although zh_HK is zh_tw. Letter case, the
    // separator and any .encoding or @modifier make no difference. A bare zh names neither script
    // nor region and falls to en, and zhx_CN shows that the language part must match as a whole.
    const std::vector<std::pair<const char*, ELanguage>> cases = {
        {"zh_CN", ELanguage::zh},
        {"zh_CN.UTF-8", ELanguage::zh},
        {"zh_SG.GB2312", ELanguage::zh},
        {"zh-Hans", ELanguage::zh},
        {"zh_Hans_CN", ELanguage::zh},
        {"zh-Hans-HK", ELanguage::zh},
        {"ZH_cn.utf8", ELanguage::zh},
        {"zh_CN.UTF-8@pinyin", ELanguage::zh},
        {"zh_TW", ELanguage::zh_tw},
        {"zh_TW.Big5", ELanguage::zh_tw},
        {"zh_HK.UTF-8", ELanguage::zh_tw},
        {"zh_MO", ELanguage::zh_tw},
        {"zh-Hant", ELanguage::zh_tw},
        {"zh_Hant_TW", ELanguage::zh_tw},
        {"zh", ELanguage::en},
        {"zh.UTF-8", ELanguage::en},
        {"C", ELanguage::en},
        {"POSIX", ELanguage::en},
        {"C.UTF-8", ELanguage::en},
        {"en_US.UTF-8", ELanguage::en},
        {"fr_FR", ELanguage::en},
        {"ja_JP.UTF-8", ELanguage::en},
        {"ko_KR", ELanguage::en},
        {"zhx_CN", ELanguage::en},
        {"", ELanguage::en},
        {"null", ELanguage::en},
    };
    for (const auto& [locale, expected] : cases) {
        EXPECT_EQ(LanguageFromLocale(locale), expected) << locale;
    }
}

// The variables are set from the weakest to the strongest, and the weaker ones stay set, so each
// new value has to win over those before it.
TEST_F(LanguageChoice, SystemLanguageFollowsTheOverrideThenLcAllLcMessagesLang) {
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    ::setenv("LC_MESSAGES", "", 1);  // empty counts as unset
    ::unsetenv("LC_ALL");
    EXPECT_EQ(qv::Service<qv::SystemLanguage>::Get().Locale(), "fr_FR.UTF-8");
    ::setenv("LC_MESSAGES", "zh_TW.UTF-8", 1);
    EXPECT_EQ(qv::Service<qv::SystemLanguage>::Get().Locale(), "zh_TW.UTF-8");
    ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
    EXPECT_EQ(qv::Service<qv::SystemLanguage>::Get().Locale(), "zh_CN.UTF-8");
    EXPECT_EQ(PluginScript::GetLanguage(), ELanguage::zh);

    // LC_ALL still says zh_CN here, so zh_HK can only come from the emplaced object.
    qv::Service<qv::SystemLanguage>::Emplace<qv::ChosenLanguage>("zh_HK");
    EXPECT_EQ(qv::Service<qv::SystemLanguage>::Get().Locale(), "zh_HK");
    EXPECT_EQ(PluginScript::GetLanguage(), ELanguage::zh_tw);
    // Reset drops the chosen language, and the lookup falls back to the environment, where LC_ALL
    // is still in force.
    qv::Service<qv::SystemLanguage>::Reset();
    EXPECT_EQ(qv::Service<qv::SystemLanguage>::Get().Locale(), "zh_CN.UTF-8");

    // With none of the three set the locale is "C", which maps to en.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) ::unsetenv(name);
    EXPECT_EQ(qv::Service<qv::SystemLanguage>::Get().Locale(), "C");
    EXPECT_EQ(PluginScript::GetLanguage(), ELanguage::en);
}

TEST_F(LanguageChoice, InitLanguageRecordsTheChoice) {
    EXPECT_EQ(GTXTStorageLoc::GetLanguage(), ELanguage::en);
    qv::Service<qv::SystemLanguage>::Emplace<qv::ChosenLanguage>("zh_SG");
    // The choice is returned and also stored: GetLanguage and the static languageType must both
    // change from en to zh.
    EXPECT_EQ(GTXTStorageLoc::InitLanguage(), ELanguage::zh);
    EXPECT_EQ(GTXTStorageLoc::GetLanguage(), ELanguage::zh);
    EXPECT_EQ(GTXTStorageLoc::languageType, ELanguage::zh);
}
