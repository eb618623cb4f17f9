// The HUD's pause, resume and main-menu buttons with a knight running under them.
#include "engine/ClassRegistry.h"
#include "engine/SceneObject.h"
#include "interface/InGameScript.h"
#include "tests/gameplay/GameplayFixture.h"

namespace qv::test {
namespace {

/// Counts the knight's contacts.
struct ContactProbe : Behaviour {
    int contacts = 0;
    void OnControllerColliderHit(const ControllerHit&) override { ++contacts; }
};

// Loads a small level with a floor, a knight that counts its contacts and a HUD with two screens,
// then presses the HUD's buttons by calling their handlers. The level builder fills in the member
// pointers, so they are valid once level 1 is loaded and belong to that level. Time scale and real
// time are checked against each other: the world must stop while fades and the click delay go on.
class HudPauseTest : public GameplayTest {
  protected:
    void SetUp() override {
        GameplayTest::SetUp();
        // Setup runs before each test, so the probe is registered just when the registry accepts
        // the module name.
        if (ClassRegistry::Get().BeginModule("test:ContactProbe"))
            ClassRegistry::Get().Register<ContactProbe>("ContactProbe");
        AddLevel(0, "opening", [] {});
        AddLevel(1, "level1", [this] { Level(); });
        LogCapture quiet;  // the text tables are not part of these tests
        Load(1);
        Steps(1);
    }
    void Level() {
        Engine& e = Engine::Get();
        SceneObject* floor = e.CreateObject("Floor");
        // The box is 1 high and centred at -0.5, which puts its top at y = 0, where the knight
        // stands; it reaches 50 to either side, far beyond the distance run here.
        floor->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {100, 1, 2};
        knight_ = MakeKnight();
        knight_->GetComponent<CharacterController>()->center = {0, 1, 0};
        probe_ = knight_->AddComponent<ContactProbe>();
        SceneObject* hud = e.CreateObject("InGameHUD");
        hud->AddComponent<Canvas>();
        hud_ = hud->AddComponent<InGameScript>();
        hud_->inGameHud = Screen("PlayScreen", hud);
        hud_->pauseHud = Screen("PauseScreen", hud);
    }
    static UiElement* Screen(const std::string& name, SceneObject* hud) {
        SceneObject* o = Engine::Get().CreateObject(name, hud);
        o->AddComponent<RectTransform>();
        // Starts transparent and inactive, so a later alpha of 1 proves that the HUD showed the
        // screen and ran its fade.
        o->AddComponent<CanvasGroup>()->alpha = 0;
        auto* screen = o->AddComponent<UiElement>();
        o->SetActive(false);
        return screen;
    }
    float Alpha(const UiElement* screen) { return screen->Owner().GetComponent<CanvasGroup>()->alpha; }

    SceneObject* knight_ = nullptr;
    ContactProbe* probe_ = nullptr;
    InGameScript* hud_ = nullptr;
};

TEST_F(HudPauseTest, PauseFreezesTheRunUnderAFadingScreenAndResumeWaitsForTheGate) {
    E().PendingInput().SetHeldForever(true);
    // The knight does not run for the whole 0.6 s: the HUD's click delay shuts out the held
    // pointer for about the first half, leaving some 0.3 units of run.
    Steps(30);
    const float ran = knight_->Position().x;
    ASSERT_GT(ran, 0.2f) << "the knight runs before the pause";

    hud_->OnPauseClicked();
    EXPECT_EQ(E().Time().timeScale, 0);
    EXPECT_FALSE(InGameScript::CanClick());
    // Taken after the click and before any step, so even one paused frame that moved the knight or
    // reported a contact would show.
    const int contacts = probe_->contacts;
    const Vec3 at = knight_->Position();
    Steps(13);  // 0.26 s of real time
    EXPECT_FLOAT_EQ(Alpha(hud_->pauseHud.Get()), 1) << "the pause screen fades in on real time";
    Steps(50);
    EXPECT_FALSE(hud_->inGameHud->Owner().ActiveSelf()) << "the play screen is hidden";
    EXPECT_EQ(probe_->contacts, contacts) << "no contacts while paused";
    EXPECT_EQ(knight_->Position(), at);

    hud_->OnResumeClicked();
    EXPECT_EQ(E().Time().timeScale, 1);
    EXPECT_EQ(hud_->m_type, InGameScript::PlayHud);
    // Fifteen frames land exactly on the delay, which still counts as closed. The five after it
    // open the gate, and the pointer held since the start is enough to run again without a new
    // press.
    Steps(15);  // 0.3 s: the finger still down, the gate still closed
    EXPECT_FLOAT_EQ(knight_->Position().x, at.x);
    Steps(5);
    EXPECT_GT(knight_->Position().x, at.x) << "the run resumes once the gate opens";
    EXPECT_GT(probe_->contacts, contacts);
}

TEST_F(HudPauseTest, MainMenuFromThePauseLoadsTheOpeningAtTimeScaleOne) {
    Prefs::Get().SetInt("checkpointLevel", 1);
    hud_->OnPauseClicked();
    // The menu is chosen 0.1 s into the pause, with the gate still closed. The time scale is
    // restored within the call, but the level changes in the next step; after that the test reads
    // the engine and preferences, no longer the old level's pointers.
    Steps(5);
    hud_->MainClicked();
    EXPECT_EQ(E().Time().timeScale, 1);
    Steps(1);
    EXPECT_EQ(E().LoadedLevel().name, "opening");
    EXPECT_EQ(Prefs::Get().GetInt("checkpointLevel", 0), 1) << "the stored run stays";
    EXPECT_FALSE(Prefs::Get().HasKey("deaths"));
}

}  // namespace
}  // namespace qv::test
