// The opening scene and the HUD as a player meets them: every control whole and reachable in
// each window shape and every dialog's controls inside its panel, dialogs that keep the taps
// from the start button, a typed name drawn and kept, keys and a controller that start and
// pause a run, the settings kept across a restart, and the score of a won run.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <functional>

#include "app/Registration.h"
#include "engine/Prefs.h"
#include "engine/level/Levels.h"
#include "engine/render/CanvasGather.h"
#include "engine/ui/UiDump.h"
#include "gameplay/RightButton.h"
#include "interface/InGameScript.h"
#include "interface/RunScore.h"
#include "interface/SettingsHost.h"
#include "interface/SettingsScreen.h"
#include "menu/ProfileDigest.h"
#include "menu/Sys.h"
#include "platform/SystemLanguage.h"
#include "tests/menu/MenuFixture.h"

namespace qv::test {
namespace {

// Plays the opening scene and the HUD of level1 through the engine's pending input, and reads the
// outcome from the listed pointer targets, the gathered canvas items, the preferences and the
// loaded level. A tap or key is queued and takes effect as frames are stepped, so a check that
// follows input must first let enough steps pass. Targets are looked up by object name at the
// moment of use, since loading a scene or opening a dialog changes them. The score tests at the
// end do without this fixture.
class FrontOfHouse : public MenuTest {
  protected:
    // The language comes first so that labels filled during the load are English on a machine with
    // another locale. Classes and the level module have to be in place before Load builds the
    // scene from its data.
    void SetUp() override {
        Service<SystemLanguage>::Emplace<ChosenLanguage>("en_US.UTF-8");
        MenuTest::SetUp();
        RegisterAllClasses(ClassRegistry::Get());
        InstallLevelModule();
        Load("opening");
    }
    // Works from a paused run too: pausing sets the time scale to 0, and the shape test loads the
    // opening scene straight after its pause check, so without the reset to 1 scaled delays would
    // stand still.
    void Load(const std::string& scene) {
        E().LoadNow({-1, scene});
        E().SetTimeScale(1);  // the run's delays (the start button's 1.6 s) are on scaled time
        Steps(20);            // slides and fades over
    }
    UiEventSystem& Ui() { return E().GetSubsystem<UiEventSystem>(); }
    std::vector<PointerTarget> Targets() { return ListPointerTargets(Ui()); }
    // The reference is to found_, which the next successful lookup overwrites, so take the rect or
    // object out before calling again. An unknown name records a failure and yields an empty
    // target instead of stopping the test.
    const PointerTarget& Target(const std::string& name) {
        static PointerTarget none;
        for (const PointerTarget& t : last_ = Targets()) {
            if (t.name == name) return found_ = t;
        }
        ADD_FAILURE() << "no pointer target " << name;
        return none;
    }
    void Tap(Vec2 p) {
        E().PendingInput().PointerDown(p);
        Steps(1);
        E().PendingInput().PointerUp(p);
        Steps(1);
    }
    void Tap(const std::string& name) { Tap(Target(name).rect.Center()); }
    void Key(const std::string& name, int settle = 1) {
        E().PendingInput().PressKey(name);
        Steps(settle);
    }
    /// Every target reachable and inside a screen of `size` pixels.
    void ExpectWholeAndReachable(Vec2 size, const std::string& where) {
        const std::vector<PointerTarget> targets = Targets();
        // Without this an empty screen would pass, as the loop below would have nothing to check.
        EXPECT_FALSE(targets.empty()) << where;
        for (const PointerTarget& t : targets) {
            const std::string what = where + " " + FormatPointerTarget(t);
            EXPECT_TRUE(t.reachable) << what;
            // Half a pixel of slack absorbs rounding in the layout: at a width of 1280 a right
            // edge at 1280.4 passes and one at 1281 fails.
            EXPECT_GE(t.rect.min.x, -0.5f) << what;
            EXPECT_GE(t.rect.min.y, -0.5f) << what;
            EXPECT_LE(t.rect.max.x, size.x + 0.5f) << what;
            EXPECT_LE(t.rect.max.y, size.y + 0.5f) << what;
        }
    }
    /// The opening scene's dialogs: how each opens, the element it shows and the panel all of
    /// its controls belong on.
    struct Dialog {
        std::string name;
        std::function<void()> open;
        std::string screen, panel;
    };
    // Each `open` looks up the menu or button when it is called, not when the list is made. The
    // list can therefore be built while level1 is up and used after the opening scene is loaded
    // again, which the loops below rely on.
    std::vector<Dialog> Dialogs() {
        return {
            {"quit", [] { Menu2D::Instance->ShowQuitConfirm(); }, "QuitScreen", "QuitPanel"},
            {"score", [] { Menu2D::Instance->ShowScore(); }, "ScoreScreen", "ScorePanel"},
            {"rate", [] { Menu2D::Instance->ShowRateMenu(); }, "RateScreen", "RatePanel"},
            {"keyboard", [this] { Tap("NameButton"); }, "Keyboard", "Keyboard"},
            {"name confirmation",
             [] { Menu2D::Instance->ShowScreen(Menu2D::Instance->nameConfirmPanel.Get()); },
             "NameConfirmScreen", "NameConfirmPanel"},
            {"upload window", [] { Menu2D::Instance->UploadConfirmShow(); }, "UploadWindow", "UploadPanel"},
            {"settings", [this] { Tap("SettingsButton"); }, "SettingsScreen", "SettingsPanel"},
            {"reset confirmation",
             [this] {
                 Tap("SettingsButton");
                 Steps(20);
                 Tap("ResetButton");
             },
             "ResetConfirm", "ResetPanel"},
        };
    }
    /// Every control of the open dialog is reachable and lies inside its panel, and the panel on
    /// a screen of `size` pixels.
    void ExpectControlsInsidePanel(const Dialog& d, Vec2 size, const std::string& where) {
        const SceneObject* shown = E().Find(d.screen);
        const SceneObject* back = E().Find(d.panel);
        ASSERT_TRUE(shown && back) << where;
        const std::optional<ScreenRect> box = UiLayout(size).RectOf(*back);
        ASSERT_TRUE(box) << where;
        EXPECT_GE(box->min.x, -0.5f) << where;
        EXPECT_GE(box->min.y, -0.5f) << where;
        EXPECT_LE(box->max.x, size.x + 0.5f) << where;
        EXPECT_LE(box->max.y, size.y + 0.5f) << where;
        int controls = 0;
        for (const PointerTarget& t : Targets()) {
            // Climbs from the target towards the root: meeting `shown` means the control belongs
            // to the dialog, while running out of parents means it is part of the screen behind
            // and is skipped.
            const SceneObject* o = t.object;
            while (o && o != shown) o = o->Parent();
            if (!o) continue;
            ++controls;
            const std::string what = where + " " + FormatPointerTarget(t);
            EXPECT_TRUE(t.reachable) << what;
            EXPECT_GE(t.rect.min.x, box->min.x - 0.5f) << what;
            EXPECT_GE(t.rect.min.y, box->min.y - 0.5f) << what;
            EXPECT_LE(t.rect.max.x, box->max.x + 0.5f) << what;
            EXPECT_LE(t.rect.max.y, box->max.y + 0.5f) << what;
        }
        EXPECT_GT(controls, 0) << where << ": no control of the dialog is up";
    }
    std::vector<PointerTarget> last_;
    PointerTarget found_;
};

TEST_F(FrontOfHouse, EveryControlIsWholeAndReachableInEveryWindowShape) {
    for (const Vec2 size :
         {Vec2{1024, 768}, Vec2{1280, 720}, Vec2{1280, 800}, Vec2{2560, 1080}, Vec2{540, 960}}) {
        const std::string shape = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
        Ui().SetScreenSize(size);
        Load("opening");
        ExpectWholeAndReachable(size, shape + " opening");
        Load("level1");
        ExpectWholeAndReachable(size, shape + " HUD");
        Key("escape", 20);
        ExpectWholeAndReachable(size, shape + " pause");
        for (const Dialog& d : Dialogs()) {
            Load("opening");
            d.open();
            Steps(20);
            ExpectControlsInsidePanel(d, size, shape + " " + d.name);
        }
    }
}

TEST_F(FrontOfHouse, WithEachDialogOpenATapOnTheStartButtonLoadsNothing) {
    for (const Dialog& d : Dialogs()) {
        Load("opening");
        // Measured before the dialog opens, because the tap must go to this point on the screen
        // whatever lies over it by then.
        const Vec2 start = Target("StartButton").rect.Center();
        d.open();
        Steps(20);
        Tap(start);
        // At 60 steps a second 100 steps are 1.67 s, so a tap that did get through would have
        // loaded the level by now.
        Steps(100);  // past the start button's 1.6 s
        EXPECT_EQ(E().LoadedLevel().name, "opening") << d.name;
        EXPECT_FALSE(E().FindObjectsOfType<RightButton>().front()->pressed) << d.name;
    }
    // The counter-check: the same wait with nothing in the way does load level1, so the silence
    // above is the dialogs' doing.
    Load("opening");
    Tap("StartButton");
    Steps(100);
    EXPECT_EQ(E().LoadedLevel().name, "level1") << "with no dialog up the tap starts the run";
}

TEST_F(FrontOfHouse, ATypedNameIsDrawnInTheFieldAndThenOnTheNameButton) {
    // Reads the text the canvas would draw and not the component's field, so a label that holds
    // the right string but is not drawn fails. No match gives an empty item, whose text then
    // differs from the expected one.
    const auto drawn = [this](const std::string& object) {
        std::vector<CanvasItem> items;
        GatherCanvas(Ui().ScreenSize(), items);
        for (const CanvasItem& i : items) {
            if (i.object == object && i.kind == CanvasItem::Kind::Text) return i;
        }
        return CanvasItem{};
    };
    EXPECT_EQ(drawn("NameButtonLabel").text, "Enter your name");
    Tap("NameButton");
    Steps(10);
    // Shift stays on until it is tapped again: on for Q, off for the rest, which gives "Quix".
    for (const char* key : {"Shift", "Q", "Shift", "U", "I", "X"}) Tap(key);
    const CanvasItem field = drawn("NameInput");
    EXPECT_EQ(field.text, "Quix");
    EXPECT_TRUE(field.caret);
    EXPECT_EQ(drawn("Text").text.empty(), false) << "the keys keep their letters";
    Tap("Enter");
    Steps(20);
    EXPECT_EQ(drawn("NameConfirmQuestion").text, "Keep the name \"Quix\"?");
    Tap("NameConfirmYesButton");
    Steps(20);
    EXPECT_EQ(drawn("NameButtonLabel").text, "Quix");
    EXPECT_EQ(Prefs::Get().GetString("PlayerName"), "Quix");
    EXPECT_EQ(Menu2D::Instance->menuState, 0);
}

TEST_F(FrontOfHouse, KeysAloneAndAControllerAloneStartARunAndPauseIt) {
    for (const auto& keys : {std::vector<std::string>{"down", "return", "escape"},
                             std::vector<std::string>{"pad_down", "pad_a", "pad_start"}}) {
        Load("opening");
        Key(keys[0]);
        EXPECT_EQ(Ui().Focused(), Target("StartButton").object)
            << "the first arrow focuses the button nearest the centre";
        Key(keys[1], 100);
        ASSERT_EQ(E().LoadedLevel().name, "level1") << keys[1];
        Steps(20);
        // Fetched anew in each round, as the scenes are loaded again and a pointer from the round
        // before may be stale.
        InGameScript* hud = InGameScript::Instance.Get();
        ASSERT_NE(hud, nullptr);
        Key(keys[2]);
        EXPECT_EQ(hud->m_type, InGameScript::PauseHud);
        EXPECT_EQ(E().Time().timeScale, 0);
        Key(keys[2]);
        EXPECT_EQ(hud->m_type, InGameScript::PlayHud);
        EXPECT_EQ(E().Time().timeScale, 1);
    }
}

TEST_F(FrontOfHouse, EscapeClosesTheTopDialogAndTheFocusStaysInIt) {
    Key("escape", 20);  // the main screen's back is the quit button
    EXPECT_EQ(Menu2D::Instance->menuState, 1);
    // The quit dialog lies over the main screen's buttons, so the first focus move must pick one
    // of its two answers and not a button beneath.
    Key("down");
    const SceneObject* focused = Ui().Focused();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused->Name() == "QuitYesButton" || focused->Name() == "QuitNoButton") << focused->Name();
    Key("escape", 20);
    EXPECT_EQ(Menu2D::Instance->menuState, 0);
    EXPECT_FALSE(QuitRequest::Requested());
}

TEST_F(FrontOfHouse, TheSettingsAreKeptAcrossARestartAndTheLanguageAppliesAtOnce) {
    // The process id in the name keeps test processes running side by side off each other's file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("quorvel-settings-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    Prefs::OpenFile(file);
    SettingsScreen& s = *E().FindObjectsOfType<SettingsHost>().front()->instance;
    s.Open();
    // Different numbers of presses, one and two, show below that the two volumes are stored apart:
    // music 0.7, effects 0.8.
    s.MusicDown();
    s.EffectsDown();
    s.EffectsDown();
    s.ToggleMute();
    s.ToggleFullscreen();
    s.ToggleFocusPause();
    s.NextLanguage();  // English
    s.NextLanguage();  // Simplified Chinese
    Steps(1);
    EXPECT_EQ(Target("StartButton").text, "开始");
    EXPECT_EQ(s.languageLabel->text, "语言：简体中文");
    // Closing and opening the file again stands for the restart, so the values below come from
    // what was written to disk.
    Prefs::Close();
    Prefs::OpenFile(file);
    const Prefs& p = Prefs::Get();
    EXPECT_FLOAT_EQ(p.GetFloat(SettingsScreen::kMusicKey), 0.7f);
    EXPECT_FLOAT_EQ(p.GetFloat(SettingsScreen::kEffectsKey), 0.8f);
    EXPECT_EQ(p.GetInt(SettingsScreen::kMutedKey), 1);
    EXPECT_EQ(p.GetInt(SettingsScreen::kFullscreenKey), 1);
    EXPECT_EQ(p.GetInt(SettingsScreen::kFocusKey), 0);
    // Back to English first, so that zh_CN afterwards can come from nothing but the stored choice.
    Service<SystemLanguage>::Emplace<ChosenLanguage>("en_US.UTF-8");
    SettingsScreen::ApplyStoredLanguage();
    EXPECT_EQ(Service<SystemLanguage>::Get().Locale(), "zh_CN");
    Prefs::Close();
    std::filesystem::remove(file);
}

TEST_F(FrontOfHouse, ResetProgressAsksFirstThenClearsTheRunAndKeepsTheProfile) {
    Prefs& p = Prefs::Get();
    p.SetInt("checkpointLevel", 7);
    p.SetInt("deaths", 3);
    p.SetFloat(RunScore::kSecondsKey, 90);
    Sys::SaveCoin(1234);
    Tap("SettingsButton");
    Steps(20);
    Tap("ResetButton");
    Steps(20);
    EXPECT_EQ(p.GetInt("checkpointLevel"), 7) << "only asked so far";
    Key("escape", 20);  // no
    EXPECT_EQ(p.GetInt("deaths"), 3);
    Tap("ResetButton");
    Steps(20);
    Tap("ResetYesButton");
    EXPECT_EQ(p.GetInt("checkpointLevel"), 0);
    EXPECT_EQ(p.GetInt("deaths"), 0);
    EXPECT_EQ(p.GetFloat(RunScore::kSecondsKey), 0);
    // The best score belongs to the profile and must survive, which rules out clearing the whole
    // store.
    EXPECT_EQ(p.GetInt("Gold"), 1234);
}

TEST(RunScore, ABetterRunAlwaysScoresHigher) {
    EXPECT_EQ(RunScore::Compute(0, 0), 166667);
    EXPECT_GT(RunScore::Compute(150, 0), RunScore::Compute(150, 1));
    EXPECT_GT(RunScore::Compute(150, 1), RunScore::Compute(151, 1));
    EXPECT_GT(RunScore::Compute(400, 0), RunScore::Compute(400, 1));
    EXPECT_GT(RunScore::Compute(1e6, 1000), 0);
}

class ScoreRecord : public MenuTest {};

TEST_F(ScoreRecord, AWonRunRaisesTheBestScoreOnceWithItsDigestAndAWorseOneLeavesIt) {
    BuildMenu();
    Prefs& p = Prefs::Get();
    // 0 means the profile was accepted, so the second Load further down tests the digests
    // TakeRunScore left behind.
    ASSERT_EQ(Sys::Load(), 0);
    p.SetInt(RunScore::kScoreKey, 500);
    EXPECT_TRUE(Sys::TakeRunScore());
    EXPECT_EQ(p.GetInt("Gold"), 500);
    EXPECT_EQ(p.GetString("SystemHash2"), ProfileDigest::BestScore(500));
    EXPECT_FALSE(p.HasKey(RunScore::kScoreKey)) << "taken once";
    EXPECT_FALSE(Sys::TakeRunScore());
    p.SetInt(RunScore::kScoreKey, 300);
    EXPECT_FALSE(Sys::TakeRunScore());
    EXPECT_EQ(p.GetInt("Gold"), 500);
    EXPECT_EQ(Sys::Load(), 0) << "the profile's digests still hold";
    EXPECT_EQ(VarnokGlobals::bestScore, 500);
    // The score screen opens Send for the new best.
    menu->ShowScore();
    EXPECT_TRUE(sendButton->interactable);
}

}  // namespace
}  // namespace qv::test
