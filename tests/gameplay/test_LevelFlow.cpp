// The level flow around the run: the start button, level exits, the goal and the victory with its
// end screen, the music across scenes, and the HUD's pause meeting a level load.
#include <filesystem>

#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Trace.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "gameplay/Death.h"
#include "gameplay/MusicManager.h"
#include "gameplay/NextLevel.h"
#include "gameplay/Persistency.h"
#include "gameplay/Quorvel.h"
#include "gameplay/RightButton.h"
#include "interface/EndGame.h"
#include "interface/InGameScript.h"
#include "localisation/GTXTManager.h"
#include "localisation/GTXTStorageLoc.h"
#include "platform/SystemLanguage.h"
#include "tests/gameplay/GameplayFixture.h"

namespace qv::test {
namespace {

// The base of the tests below. Its level builders run when a level is loaded, and the opening and
// the last level leave pointers to their objects in the members at the end. Such a pointer is null
// until its level has been loaded and belongs to that load's objects, so fetch it again after
// another load.
class LevelFlowTest : public GameplayTest {
  protected:
    void SetUp() override {
        GameplayTest::SetUp();
        AddTemplate("Particles", [] { return Engine::Get().CreateObject("Particles"); });
        AddTemplate("Particles_implode", [] { return Engine::Get().CreateObject("Particles_implode"); });
        AddTemplate("Knight", [] { return Engine::Get().CreateObject("Knight"); });
        // The position in the build list matters: the tests compare these indices with the stored
        // "checkpointLevel" and with the recorded loads. Opening and LastLevel need `this` because
        // they store pointers; Plain is static and stores none.
        AddLevel(0, "opening", [this] { Opening(); });
        AddLevel(1, "level1", [] { Plain(); });
        AddLevel(2, "level2", [] { Plain(); });
        AddLevel(3, "level3", [this] { LastLevel(); });
    }

    /// The opening scene: the start button, starting "level1".
    void Opening() {
        SceneObject* o = E().CreateObject("StartButton");
        o->AddComponent<AudioSource>()->playOnAwake = false;
        start_ = o->AddComponent<RightButton>();
        start_->firstLevel = "level1";
    }
    /// A level with its run state, a statue and an exit to the next level.
    static void Plain() {
        Engine& e = Engine::Get();
        e.CreateObject("Persistency")->AddComponent<Persistency>();
        e.CreateObject("Checkpoint")->SetPosition({-3, 0, 0});
        // Both plain levels lead to level3 by default. A test that wants to pass through level2
        // first renames the exit of level1 after loading it.
        e.CreateObject("Exit")->AddComponent<NextLevel>()->nextLevelName = "level3";
    }
    /// The last level: a knight on a floor, the goal, the labels and the end screen.
    void LastLevel() {
        Engine& e = Engine::Get();
        e.CreateObject("Persistency")->AddComponent<Persistency>();
        e.CreateObject("Checkpoint")->SetPosition({-3, 0, 0});
        SceneObject* floor = e.CreateObject("Floor");
        // A box 1 high centred at -0.5 has its top at y = 0, the height at which the knight is
        // placed.
        floor->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {40, 1, 2};
        goal_ = Volume<Quorvel>("Goal", {2, 1, 0});
        SceneObject* ending = e.CreateObject("EndingText");
        // Nothing but the win may start this clip, otherwise the check that "ending_text" is
        // playing would prove nothing.
        ending->AddComponent<Animation>()->playAutomatically = false;
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "ending_text";
        clip->length = 1;
        ending->GetComponent<Animation>()->clip = clip;
        SceneObject* canvas = e.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        for (const char* name : {"DeathText", "DeathTextShadow"}) {
            SceneObject* label = e.CreateObject(name, canvas);
            label->AddComponent<RectTransform>();
            label->AddComponent<Text>();
        }
        SceneObject* screen = e.CreateObject("GameEnd", canvas);
        screen->AddComponent<RectTransform>();
        screen->AddComponent<CanvasGroup>()->alpha = 0;
        // The behaviour sits on the canvas, which stays active, while the screen it shows is a
        // child that starts switched off.
        end_ = canvas->AddComponent<EndGame>();
        end_->m_GameEnd = screen->AddComponent<UiElement>();
        screen->SetActive(false);
        knight_ = MakeKnight({0, 0, 0});
        // At 4 units a second the run is short: the goal's near face is at 2 - 0.25 = 1.75 and the
        // capsule's radius is 0.3, so contact comes after about 1.45 units, or 0.36 s.
        Mover().speed = 4;
        // The centre is half of the height 1.6, which puts the capsule's foot at the knight's own
        // origin and so on the floor.
        knight_->GetComponent<CharacterController>()->center = {0, 0.8f, 0};
        knight_->GetComponent<CharacterController>()->radius = 0.3f;
        knight_->GetComponent<CharacterController>()->height = 1.6f;
    }
    // Makes a trigger box centred on `at` that carries the behaviour T. It reaches 0.25 to either
    // side in x and 1 up and down, so at y = 1 it covers heights 0 to 2, the whole of the standing
    // knight.
    template <class T>
    static SceneObject* Volume(const std::string& name, Vec3 at) {
        SceneObject* v = Engine::Get().CreateObject(name);
        v->SetPosition(at);
        auto* box = v->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {0.5f, 2, 2};
        v->AddComponent<T>();
        return v;
    }
    CharacterMover& Mover() { return *knight_->GetComponent<CharacterMover>(); }
    std::string Label(const char* name) { return E().Find(name)->GetComponent<Text>()->text; }

    /// The packed text tables of the build, in `language`.
    void UseTables(const std::string& language) {
        // The language and the asset root are both in place before Init, and the tests' expected
        // label texts depend on them. Call this before loading the level whose labels are checked.
        Service<SystemLanguage>::Emplace<ChosenLanguage>(language);
        Resources::SetRoots({std::filesystem::path(QUORVEL_BUILD_DIR) / "assets"});
        GTXTManager::GetInstance().Init();
        // A failed ASSERT returns from this helper only, not from the calling test, and it needs a
        // function that returns void.
        ASSERT_NE(GTXTStorageLoc::Instance, nullptr);
    }
    /// Loads the last level and runs the knight into the goal; returns the scaled time of the win.
    double WinLastLevel() {
        Load(3);
        // The axis stays at 1 after the return, so the tests that follow a win still have run
        // input pending.
        E().PendingInput().SetAxis(1);
        // The limit of 3 s of scaled time ends the loop if the goal is missed; it relies on a time
        // scale above zero.
        const double end = E().Time().time + 3;
        while (!Mover().victory && E().Time().time < end) E().Step();
        // EXPECT rather than ASSERT, because this function returns a value.
        EXPECT_TRUE(Mover().victory);
        return E().Time().time;
    }
    // The press is seen by the frame stepped here, but the release is still pending on return.
    // Callers step one more frame before they look at the result.
    void Tap() {
        E().PendingInput().PointerDown({640, 360});
        Steps(1);
        E().PendingInput().PointerUp({640, 360});
    }

    RightButton* start_ = nullptr;
    SceneObject* goal_ = nullptr;
    SceneObject* knight_ = nullptr;
    EndGame* end_ = nullptr;
};

// An empty `stored` leaves the key unset, which is a different start from a stored zero although
// both lead to level1.
struct StartCase {
    const char* name;
    std::optional<int> stored;  ///< the stored "checkpointLevel", or none
    int loads;                  ///< the build index the button loads
    bool logs;                  ///< one line about a stored level that is no level
};

class StartButton : public LevelFlowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartButton, LoadsTheStoredLevelOrTheFirstLevelOnce) {
    const StartCase& c = GetParam();
    if (c.stored) Prefs::Get().SetInt("checkpointLevel", *c.stored);
    Load(0);
    Steps(1);
    // Capturing starts after the scene is up, so lines logged while it loads don't count against
    // the button.
    LogCapture log;
    start_->PlayClick();
    Run(1.0);
    start_->PlayClick();  // a second press within the 1.6 s
    Run(0.58);
    // The single entry 0 is the test's own load of the opening scene.
    EXPECT_EQ(levels_->loads, std::vector<int>{0}) << "nothing before 1.6 s";
    Run(0.04);
    EXPECT_EQ(levels_->loads, (std::vector<int>{0, c.loads}));
    Run(2);
    EXPECT_EQ(levels_->loads.size(), 2u) << "one load for two presses";
    EXPECT_EQ(log.Lines().size(), c.logs ? 1u : 0u);
    if (c.logs) {
        EXPECT_NE(log.Lines()[0].find("starting level1"), std::string::npos) << log.Lines()[0];
    }
    // The default -7 is none of the stored values, so a deleted key would fail here too.
    if (c.stored) {
        EXPECT_EQ(Prefs::Get().GetInt("checkpointLevel", -7), *c.stored) << "the stored value stays";
    }
}

// Zero is a valid index, but it is the opening scene itself, so the button takes level1 without
// logging. 99 and -2 match no level, and they take level1 with one line in the log.
INSTANTIATE_TEST_SUITE_P(Stored, StartButton,
                         ::testing::Values(StartCase{"Three", 3, 3, false}, StartCase{"Zero", 0, 1, false},
                                           StartCase{"Absent", std::nullopt, 1, false},
                                           StartCase{"OutsideTheBuildList", 99, 1, true},
                                           StartCase{"Negative", -2, 1, true}),
                         [](const ::testing::TestParamInfo<StartCase>& i) {
                             return std::string(i.param.name);
                         });

// The exits are triggered by calling the handler directly, without physics. The load happens in
// the next step, after which the exit has to be looked up again in the new level. Levels 2 and 3
// also build a Persistency, yet the checkpoint must stay 1 and must not be written to the
// preferences.
TEST_F(LevelFlowTest, ExitsChainTheLevelsAndKeepTheCheckpoint) {
    Load(1);
    Steps(1);
    EXPECT_EQ(Persistency::checkpointLevel, 1);
    SceneObject* exit = E().Find("Exit");
    exit->GetComponent<NextLevel>()->nextLevelName = "level2";
    SceneObject* knight = MakeKnight();
    exit->GetComponent<NextLevel>()->OnTriggerEnter(*knight->GetComponent<CharacterController>());
    Steps(1);
    EXPECT_EQ(E().LoadedLevel().name, "level2");
    E().Find("Exit")->GetComponent<NextLevel>()->OnTriggerEnter(
        *MakeKnight()->GetComponent<CharacterController>());
    Steps(1);
    EXPECT_EQ(E().LoadedLevel().name, "level3");
    EXPECT_EQ(Persistency::checkpointLevel, 1);
    EXPECT_FALSE(Prefs::Get().HasKey("checkpointLevel"));
}

class VictoryText : public LevelFlowTest,
                    public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(VictoryText, TheKnightStopsAndTheDeathTextShowsTheStoredCount) {
    const auto [language, text] = GetParam();
    UseTables(language);
    // Stored before the level is loaded, so the run state of that level can pick it up.
    Prefs::Get().SetInt("deaths", 7);
    WinLastLevel();
    EXPECT_EQ(Persistency::deaths, 7);
    EXPECT_EQ(Label("DeathText"), text);
    EXPECT_EQ(Label("DeathTextShadow"), text);
    EXPECT_TRUE(knight_->GetComponent<Animation>()->IsPlaying("ending"));
    EXPECT_TRUE(E().Find("EndingText")->GetComponent<Animation>()->IsPlaying("ending_text"));
    const Vec3 at = knight_->Position();
    // The axis is still at 1 from the run to the goal; the held pointer adds the second kind of
    // run input.
    E().PendingInput().SetHeldForever(true);
    Run(2);
    EXPECT_EQ(knight_->Position(), at) << "frozen whatever the input";
}

INSTANTIATE_TEST_SUITE_P(Languages, VictoryText,
                         ::testing::Values(std::pair{"en", "Deaths on the way: 7"},
                                           std::pair{"zh_CN", "一路上死亡次数：7"}),
                         [](const auto& i) { return std::string(i.param.first); });

TEST_F(LevelFlowTest, TheEndScreenComesSixSecondsAfterTheWinAndItsTapEndsTheRun) {
    UseTables("en");
    Prefs::Get().SetInt("deaths", 2);
    Prefs::Get().SetInt("checkpointLevel", 3);
    const double won = WinLastLevel();
    Run(5.9);
    EXPECT_FALSE(end_->canMove);
    EXPECT_FALSE(end_->m_GameEnd->Owner().ActiveSelf());
    // Stepping frame by frame stops at the first frame in which the end screen accepts input, so
    // the time measured below is exact to one frame of 0.02 s. The 20 frames reach about 6.3 s and
    // bound the wait.
    for (int i = 0; i < 20 && !end_->canMove; ++i) E().Step();
    ASSERT_TRUE(end_->canMove);
    EXPECT_NEAR(E().Time().time - won, 6.0, 0.021);
    EXPECT_TRUE(end_->m_GameEnd->Owner().ActiveSelf());

    // Tap steps a frame itself, so 0.28 s plus 0.02 s places the press at 0.3 s. This early tap
    // must have no effect, then or later.
    Run(0.28);
    Tap();  // +0.3 s: inside the end screen's delay
    Steps(1);
    EXPECT_EQ(E().LoadedLevel().name, "level3");
    Run(0.28);
    Tap();  // +0.6 s
    Steps(1);
    EXPECT_EQ(E().LoadedLevel().name, "opening");
    // The default -1 tells a written zero from a missing key; the counts started at 2 and 3.
    EXPECT_EQ(Prefs::Get().GetInt("deaths", -1), 0);
    EXPECT_EQ(Prefs::Get().GetInt("checkpointLevel", -1), 0);
    EXPECT_EQ(Persistency::checkpointLevel, 0) << "the checkpoint is forgotten too";
}

TEST_F(LevelFlowTest, AHazardOverTheGoalAfterTheWinCountsNoDeath) {
    UseTables("en");
    WinLastLevel();
    LogCapture log;
    // Centred 1 above the knight's foot, the box overlaps its capsule from the first frame.
    Volume<Death>("Spike", knight_->Position() + Vec3{0, 1, 0});  // switched on over the frozen knight
    Mover().Attack();
    // The reference turns null if the knight is destroyed, so it can be tested before Mover()
    // dereferences the raw pointer.
    const Ref<SceneObject> knight = knight_;
    Steps(2);
    ASSERT_TRUE(knight && knight->ActiveSelf()) << "the hazard killed the knight";
    // Long enough for both a death's 2 s delay before it is counted and the end screen's 6 s.
    Run(7);
    ASSERT_TRUE(knight && knight->ActiveSelf());
    EXPECT_FALSE(Mover().attacking);
    EXPECT_FALSE(Prefs::Get().HasKey("deaths"));
    EXPECT_TRUE(end_->canMove) << "the end screen still comes";
    // The streamed message is evaluated only on failure, when there is a first line to read.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(LevelFlowTest, TheEndScreensTapAfterAPauseLoadsTheOpeningAtTimeScaleOne) {
    UseTables("en");
    WinLastLevel();
    Run(6.1);
    ASSERT_TRUE(end_->canMove);
    // Lets the end screen's own input delay pass while time still runs, so that the tap below is
    // accepted.
    Steps(30);
    E().SetTimeScale(0);  // the HUD's pause
    Tap();
    Steps(1);
    EXPECT_EQ(E().LoadedLevel().name, "opening");
    // The start button's 1.6 s delay could not elapse with the time scale left at zero, which is
    // why the press and the wait follow this check.
    ASSERT_EQ(E().Time().timeScale, 1);
    start_->PlayClick();
    Run(1.7);
    EXPECT_EQ(E().LoadedLevel().name, "level1") << "the start button's call runs";
}

/// A level's "Music" object: a looping track of `file` that its music behaviour plays.
std::function<void()> MusicObject(const std::string& file) {
    // The name is captured by value because the builder runs at a later load, when the parameter
    // is gone.
    return [file] {
        SceneObject* o = Engine::Get().CreateObject("Music");
        auto* source = o->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->loop = true;
        auto clip = std::make_shared<AudioClip>();
        // Longer than the roughly 3 s the next test but one plays, so the loop does not come round
        // there and a smaller playing time can only mean a restart.
        clip->length = 8;
        clip->file = file;
        source->clip = clip;
        o->AddComponent<MusicManager>();
    };
}

TEST_F(LevelFlowTest, OneMusicAcrossThreeLoadsTheCopiesRemoveThemselves) {
    LogCapture quiet;  // no text tables for the opening scene's button here
    const auto music = MusicObject("");
    AddLevel(4, "withMusic", music);
    AddLevel(5, "alsoMusic", music);
    Load(4);
    Steps(1);
    MusicManager* first = MusicManager::Instance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Owner().GetComponent<AudioSource>()->IsPlaying());
    // A different scene with its own copy, the first scene again, and a scene without any music
    // object.
    for (int index : {5, 4, 0}) {
        Load(index);
        Steps(2);
        EXPECT_EQ(MusicManager::Instance.Get(), first);
        int copies = 0;
        for (MusicManager* m : E().FindObjectsOfType<MusicManager>()) copies += m != nullptr;
        EXPECT_EQ(copies, 1) << "after loading " << index;
        EXPECT_TRUE(first->Owner().GetComponent<AudioSource>()->IsPlaying());
    }
}

// One music runs through the whole game: a later scene's copy removes itself whatever its clip,
// and the first track plays on unbroken, never restarted nor replaced.
TEST_F(LevelFlowTest, TheFirstTrackPlaysOnWhateverClipALaterSceneCarries) {
    LogCapture quiet;
    const auto music = MusicObject;
    AddLevel(4, "menu", music("clips/music_menu.wav"));
    AddLevel(5, "levelA", music("clips/music_theme.wav"));
    AddLevel(6, "levelB", music("clips/music_theme.wav"));
    Load(4);
    Steps(1);
    MusicManager* first = MusicManager::Instance.Get();
    ASSERT_NE(first, nullptr);
    AudioSource* player = first->Owner().GetComponent<AudioSource>();
    double into = 0;
    // The last load returns to the scene whose copy carries the very clip that is playing; that
    // must not restart it either.
    for (int index : {5, 6, 4}) {
        Run(1.0);
        EXPECT_GT(player->MainTime(), into);
        // Taken just before the load, so the comparison after it spans the scene change.
        into = player->MainTime();
        Load(index);
        Steps(2);
        EXPECT_EQ(MusicManager::Instance.Get(), first);
        EXPECT_EQ(player->clip->file, "clips/music_menu.wav") << "after loading " << index;
        EXPECT_GE(player->MainTime(), into) << "the track is not restarted";
        EXPECT_TRUE(player->IsPlaying());
    }
    int copies = 0;
    for (MusicManager* m : E().FindObjectsOfType<MusicManager>()) copies += m != nullptr;
    EXPECT_EQ(copies, 1);
}

// A pause in the frame that also loads a level: the new level's HUD starts in Playing.
TEST_F(LevelFlowTest, APauseInTheFrameOfALoadDoesNotCarryIntoTheNextLevel) {
    LogCapture quiet;  // no text tables here
    AddLevel(4, "hud", [] { Engine::Get().CreateObject("InGameHUD")->AddComponent<InGameScript>(); });
    Load(4);
    Steps(1);
    // The pause sets the time scale to zero at once, while the load waits for the next step. The
    // instance is read again at the end because the loaded level builds its own HUD.
    InGameScript::Instance->OnPauseClicked();
    E().RequestLoad(4);  // an exit reached in the same frame
    ASSERT_EQ(E().Time().timeScale, 0);
    Steps(2);
    EXPECT_EQ(E().Time().timeScale, 1);
    EXPECT_EQ(InGameScript::Instance->m_type, InGameScript::PlayHud);
}

}  // namespace
}  // namespace qv::test
