// The in-game input gate: registration, the real-time click delay and the HUD type.
#include "engine/ClassRegistry.h"
#include "engine/ui/Ui.h"
#include "interface/InGameScript.h"
#include "interface/InterfaceClasses.h"
#include "localisation/LocalisationClasses.h"
#include "services/ServicesClasses.h"
#include "tests/gameplay/GameplayFixture.h"

namespace qv::test {
namespace {

class InputGateTest : public GameplayTest {
  protected:
    InGameScript* MakeHud() {
        LogCapture quiet;  // the localisation tables are not part of these tests
        return E().CreateObject("InGameHUD")->AddComponent<InGameScript>();
    }
    /// A HUD screen: an interface element with a canvas group, on a canvas.
    UiElement* MakeScreen(const std::string& name) {
        RegisterUiClasses(ClassRegistry::Get());
        RegisterLocalisationClasses(ClassRegistry::Get());
        RegisterServicesClasses(ClassRegistry::Get());
        RegisterInterfaceClasses(ClassRegistry::Get());
        if (!canvas_) (canvas_ = E().CreateObject("Canvas"))->AddComponent<Canvas>();
        SceneObject* o = E().CreateObject(name, canvas_);
        o->AddComponent<RectTransform>();
        o->AddComponent<CanvasGroup>();
        return o->AddComponent<UiElement>();
    }
    SceneObject* canvas_ = nullptr;
};

TEST_F(InputGateTest, ClosedWithoutAHud) {
    Steps(30);
    EXPECT_FALSE(InGameScript::CanClick());
}

TEST_F(InputGateTest, OpensOnTheFirstFrameAfterTheDelayOfAScreenChange) {
    std::vector<double> times;
    for (int i = 1; i <= 100; ++i) times.push_back(i * 0.1);  // 0.1 ... 10.0
    for (double t : {10.1, 10.2, 10.29, 10.3, 10.31, 10.4}) times.push_back(t);
    E().SetClock(std::make_unique<ScriptedClock>(times));
    InGameScript* hud = MakeHud();
    UiElement* screen = MakeScreen("play");
    Steps(100);
    ASSERT_DOUBLE_EQ(E().Time().realtimeSinceStartup, 10.0);
    ASSERT_TRUE(InGameScript::CanClick());
    hud->ShowScreen(screen);
    EXPECT_FALSE(InGameScript::CanClick());
    for (double t : {10.1, 10.2, 10.29, 10.3}) {
        Steps(1);
        ASSERT_EQ(E().Time().realtimeSinceStartup, t);
        EXPECT_FALSE(InGameScript::CanClick()) << "at real time " << t;
    }
    Steps(1);
    EXPECT_TRUE(InGameScript::CanClick()) << "at real time 10.31";
}

TEST_F(InputGateTest, DelayRunsOnRealTimeWhilePausedButPauseKeepsItClosed) {
    InGameScript* hud = MakeHud();
    UiElement* pause = MakeScreen("pause");
    Steps(1);
    hud->ShowScreen(pause);
    hud->SetHudType(InGameScript::PauseHud);
    E().SetTimeScale(0);
    Steps(30);
    EXPECT_TRUE(hud->clickable);
    EXPECT_FALSE(InGameScript::CanClick());
    hud->HideScreen(pause);
    hud->SetHudType(InGameScript::PlayHud);
    EXPECT_FALSE(InGameScript::CanClick());
    Steps(16);
    EXPECT_TRUE(InGameScript::CanClick());
}

TEST_F(InputGateTest, ScreenOfNoneLeavesTheGateAlone) {
    InGameScript* hud = MakeHud();
    Steps(20);
    ASSERT_TRUE(InGameScript::CanClick());
    hud->ShowScreen(nullptr);
    hud->HideScreen(nullptr);
    EXPECT_TRUE(InGameScript::CanClick());
}

TEST_F(InputGateTest, DestroyedHudClosesTheGate) {
    InGameScript* hud = MakeHud();
    Steps(20);
    ASSERT_TRUE(InGameScript::CanClick());
    E().DestroyImmediate(&hud->Owner());
    EXPECT_FALSE(InGameScript::CanClick());
}

}  // namespace
}  // namespace qv::test
