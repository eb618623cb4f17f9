// The opening scene of the game's assets: the menu's references, localised labels, the rate
// prompt and the quit confirmation clicked through; and the check of a menu that lacks its
// required references.
#include <gtest/gtest.h>

#include "app/Registration.h"
#include "engine/level/AssetChecker.h"
#include "engine/level/Levels.h"
#include "localisation/LocalisationClasses.h"
#include "menu/MoreGameIcon.h"
#include "menu/RateGameIcon.h"
#include "platform/SystemLanguage.h"
#include "tests/menu/MenuFixture.h"

namespace qv::test {
namespace {

class OpeningScene : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        Service<SystemLanguage>::Emplace<ChosenLanguage>("en_US.UTF-8");
        // The opening scene holds classes of every library (the start button is gameplay's).
        RegisterAllClasses(ClassRegistry::Get());
        InstallLevelModule();
        E().LoadNow({-1, "opening"});
        Steps(1);
        menu = Menu2D::Instance.Get();
        ASSERT_NE(menu, nullptr);
    }
    void Click(Vec2 p) {
        E().PendingInput().PointerDown(p);
        Steps(1);
        E().PendingInput().PointerUp(p);
        Steps(1);
    }
    SceneObject* Object(const std::string& path) {
        SceneObject* o = E().Find("MenuCanvas")->FindChild(path);
        if (!o) ADD_FAILURE() << path;
        return o;
    }
    std::string TextOf(const std::string& path) { return Object(path)->GetComponent<Text>()->text; }
};

TEST_F(OpeningScene, TheMenuIsWiredAndItsLabelsAreLocalised) {
    EXPECT_EQ(VarnokGlobals::menu.Get(), menu);
    EXPECT_EQ(menu->m_Score->Owner().Name(), "ScoreScreen");
    EXPECT_EQ(menu->m_Quit->Owner().Name(), "QuitScreen");
    EXPECT_EQ(menu->m_RateGame->Owner().Name(), "RateScreen");
    EXPECT_EQ(menu->btnSend->Owner().Name(), "ScoreSendButton");
    EXPECT_FALSE(menu->btnSend->interactable) << "nothing to send in a fresh profile";
    EXPECT_EQ(TextOf("MainScreen/Title"), "Quorvel");
    EXPECT_EQ(TextOf("MainScreen/QuitButton/QuitButtonLabel"), "Quit");
    EXPECT_EQ(TextOf("MainScreen/RateButton/RateButtonLabel"), "Rate");
    EXPECT_NE(Object("MainScreen/StartButtonPlace"), nullptr);
    EXPECT_TRUE(Object("MainScreen/RateButton/RateBadge")->ActiveSelf());
    EXPECT_EQ(Prefs::Get().GetInt("SystemCounter"), 2);
    // A screen's labels fill themselves when it is first shown.
    menu->ShowQuitConfirm();
    menu->ShowRateMenu();
    Steps(1);
    EXPECT_EQ(TextOf("QuitScreen/QuitPanel/QuitQuestion"), "Do you really want to quit?");
    EXPECT_EQ(TextOf("QuitScreen/QuitYesButton/QuitYesButtonLabel"), "Yes");
    EXPECT_EQ(TextOf("RateScreen/RatePanel/RateQuestion"),
              "Enjoying Quorvel?\nPlease take a moment to rate it!");
}

TEST_F(OpeningScene, TheRatePromptOpensAndRateNowClosesItOpensTheStoreAndHidesTheBadge) {
    SceneObject* rateScreen = Object("RateScreen");
    Click({640 - 150, 360 - 280});  // the rate button
    EXPECT_TRUE(rateScreen->ActiveSelf());
    EXPECT_EQ(menu->menuState, 4);
    Click({640 - 150, 360 - 280});  // the main menu's buttons sit under the prompt now
    Steps(10);
    EXPECT_TRUE(Opened().opened.empty());
    Click({640 - 300, 360 - 120});  // rate now
    EXPECT_EQ(Opened().opened, std::vector<std::string>{"https://www.taptap.cn/app/238541"});
    EXPECT_EQ(Prefs::Get().GetInt("RateCounter"), -1);
    EXPECT_EQ(menu->menuState, 0);
    EXPECT_FALSE(Object("MainScreen/RateButton/RateBadge")->ActiveSelf());
    Steps(6);
    EXPECT_FALSE(rateScreen->ActiveSelf());
}

TEST_F(OpeningScene, TheQuitConfirmationsNoReturnsToTheMenuAndYesAsksToQuit) {
    Click({640 + 450, 360 - 280});
    EXPECT_EQ(menu->menuState, 1);
    Steps(10);
    Click({640 + 160, 360 - 100});  // no
    EXPECT_EQ(menu->menuState, 0);
    EXPECT_FALSE(QuitRequest::Requested());
    Steps(10);
    EXPECT_FALSE(Object("QuitScreen")->ActiveSelf());
    Click({640 + 450, 360 - 280});
    Steps(10);
    Click({640 - 160, 360 - 100});  // yes
    EXPECT_TRUE(QuitRequest::Requested());
}

TEST_F(OpeningScene, TheMoreGamesButtonOpensTheMakersPage) {
    Click({640 + 150, 360 - 280});
    EXPECT_EQ(Opened().opened, std::vector<std::string>{VarnokGlobals::TAPTAP_DEVELOPER_URL});
    EXPECT_FALSE(Object("MainScreen/MoreGamesButton/MoreGamesBadge")->ActiveSelf());
    EXPECT_EQ(menu->menuState, 0);
}

TEST(OpeningSceneCheck, AMenuWithoutItsRequiredReferencesIsReported) {
    Resources::SetRoots({std::string(QUORVEL_TEST_FIXTURES) + "/menu/check_missing"});
    Engine::Reset();
    // The opening scene holds classes of every library (the start button is gameplay's).
    RegisterAllClasses(ClassRegistry::Get());
    InstallLevelModule();
    const CheckReport report = CheckAssets();
    std::vector<std::string> expected;
    for (const char* field : {"m_Quit", "btnSend", "m_RateGame"})
        expected.push_back(std::string(QUORVEL_TEST_FIXTURES) + "/menu/check_missing/scenes/opening.json: " +
                           "objects[0].components[0]." + field + ": required reference is not set");
    EXPECT_EQ(report.problems, expected);
    Engine::Get().Shutdown();
}

TEST(OpeningSceneCheck, TheGamesOwnAssetsPass) {
    UseGameResources();
    Engine::Reset();
    // The opening scene holds classes of every library (the start button is gameplay's).
    RegisterAllClasses(ClassRegistry::Get());
    InstallLevelModule();
    const CheckReport report = CheckAssets();
    for (const std::string& p : report.problems) {
        if (p.find("opening.json") != std::string::npos) ADD_FAILURE() << p;
    }
    Engine::Get().Shutdown();
}

}  // namespace
}  // namespace qv::test
