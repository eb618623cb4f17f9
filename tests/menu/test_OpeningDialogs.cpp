// The opening scene's name entry, score sending and share buttons, driven by pointer clicks on a
// 1280 x 720 screen through the level data.
#include "app/Registration.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/level/AssetChecker.h"
#include "engine/level/Levels.h"
#include "interface/Keyboard.h"
#include "menu/Menu2D.h"
#include "platform/SystemLanguage.h"
#include "platform/UrlOpener.h"
#include "services/VarnokGlobals.h"
#include "tests/menu/DialogFixture.h"
#include "tests/support/Classes.h"

namespace qv::test {
namespace {

// Clicks through the opening scene at fixed points of the screen, with y counted from the bottom,
// so moving a control in the level data means changing the numbers here. SetUp puts the language,
// the URL recorder, the classes and the level module in place before it loads the scene, after
// which Menu2D::Instance reaches the dialogs. Slides and fades take frames, so the tests step
// before they click in a new dialog or expect an old one gone. The last test checks a faulty
// fixture scene instead.
class OpeningDialogs : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        Resources::SetRoots({std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets", QUORVEL_BUILD_ASSETS});
        Service<SystemLanguage>::Emplace<ChosenLanguage>("en_US");
        auto recorder = std::make_unique<RecordingUrlOpener>();
        opened = &recorder->opened;
        Service<UrlOpener>::Install(std::move(recorder));
        // The opening scene holds classes of every library (the start button is gameplay's).
        RegisterAllClasses(ClassRegistry::Get());
        InstallLevelModule();
        E().LoadNow({-1, "opening"});
        Steps(30);
    }
    void TearDown() override {
        Service<UrlOpener>::Reset();
        Service<SystemLanguage>::Reset();
        DialogTest::TearDown();
    }
    void Click(Vec2 p) {
        E().PendingInput().PointerDown(p);
        Steps(1);
        E().PendingInput().PointerUp(p);
        Steps(1);
    }
    Keyboard& Kb() { return *Menu2D::Instance->keyboard; }

    std::vector<std::string>* opened = nullptr;
};

TEST_F(OpeningDialogs, ANameTypedOnTheKeyboardIsConfirmedIntoTheProfile) {
    ASSERT_TRUE(Menu2D::Instance);
    // The string is static and could still hold what an earlier test typed.
    Keyboard::keyboardString.clear();
    Click({160, 660});  // the name button, top left
    Steps(20);
    ASSERT_TRUE(Kb().isVisible);
    Click({154, 218});  // q
    Click({262, 218});  // w
    Click({100, 74});   // shift
    Click({154, 218});  // Q
    EXPECT_EQ(Keyboard::keyboardString, "qwQ");
    // 33 steps at 60 a second are 0.55 s, long enough for the key to repeat: two letters go, "qwQ"
    // becoming "q".
    E().PendingInput().PointerDown({1180, 74});  // hold backspace 0.55 s
    Steps(33);
    E().PendingInput().PointerUp({1180, 74});
    Steps(1);
    EXPECT_EQ(Keyboard::keyboardString, "q");
    // The same point typed w before; shift is still on, so this adds W and the name becomes "qW".
    Click({262, 218});
    Click({1040, 36});  // enter: the keyboard goes, the name confirmation comes
    Steps(20);
    EXPECT_FALSE(Kb().Owner().ActiveSelf());
    ASSERT_TRUE(Menu2D::Instance->nameConfirmPanel->Owner().ActiveSelf());
    Click({480, 260});  // ok
    EXPECT_EQ(VarnokGlobals::playerName, "qW");
    EXPECT_EQ(Prefs::Get().GetString("PlayerName"), "qW");
    // The name is stored at once; the panel needs these frames to go.
    Steps(20);
    EXPECT_FALSE(Menu2D::Instance->nameConfirmPanel->Owner().ActiveSelf());
}

TEST_F(OpeningDialogs, SendingTheScoreOpensTheUploadWindowAndItsButtonClosesIt) {
    // A best score of 40 gives the profile something to send; in a fresh one the send button is
    // disabled.
    Prefs::Get().SetInt("Gold", 40);
    Click({190, 80});  // score
    Steps(20);
    ASSERT_TRUE(Menu2D::Instance->btnSend->interactable);
    Click({480, 210});  // send
    // The score now counts as sent: 40 is stored as the last one and the button is disabled.
    EXPECT_FALSE(Menu2D::Instance->btnSend->interactable);
    EXPECT_EQ(Prefs::Get().GetInt("PlayerLastSendedScore"), 40);
    SceneObject& window = Menu2D::Instance->uploadWindow->Owner();
    EXPECT_TRUE(window.ActiveSelf());
    Steps(10);
    Click({640, 310});  // the window's ok
    Steps(10);
    EXPECT_FALSE(window.ActiveSelf());
}

TEST_F(OpeningDialogs, TheThreeShareButtonsOpenTheirNetworks) {
    Click({970, 660});
    Click({1080, 660});
    Click({1190, 660});
    ASSERT_EQ(opened->size(), 3u);
    EXPECT_TRUE((*opened)[0].starts_with("https://www.facebook.com/dialog/feed?app_id="));
    EXPECT_TRUE((*opened)[1].starts_with("https://twitter.com/intent/tweet?text="));
    EXPECT_TRUE((*opened)[2].starts_with("https://vk.com/share.php?url="));
}

TEST(OpeningDialogsCheck, MissingDialogChildrenAndAKeyboardNoMenuHoldsAreReported) {
    const std::string root = std::string(QUORVEL_TEST_FIXTURES) + "/menu/check_dialogs";
    Resources::SetRoots({root});
    // No fixture runs here, so the test resets the engine itself, before registering classes and
    // the level module, and shuts it down at the end.
    Engine::Reset();
    RegisterClassesUpTo<Classes::Menu>();
    InstallLevelModule();
    const CheckReport report = CheckAssets();
    const std::string file = root + "/scenes/opening.json: ";
    const std::vector<std::string> expected = {
        file +
            "objects[0].components[0].uploadWindow: 'UploadPanel' has no child 2 (the upload window's second "
            "message element)",
        file + "objects[0].components[0].leaderboard: 'ScoreArea' has no child 1 (the leaderboard label)",
        file +
            "objects[1].children[3].components[1]: this Keyboard is not the keyboard of the main menu "
            "(Menu2D.keyboard beside VarnokGlobals): its backspace repeat would have no host"};
    // Comparing the whole list also fails on an extra problem or a change of order.
    EXPECT_EQ(report.problems, expected);
    Engine::Get().Shutdown();
}

}  // namespace
}  // namespace qv::test
