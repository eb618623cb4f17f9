// The score dialogs of the main menu: the upload window and its message types, the leaderboard
// label, sending the best score, opening the keyboard, and the scene structure they need.
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphics.h"
#include "localisation/Lang.h"
#include "menu/Menu2D.h"
#include "menu/Sys.h"
#include "services/VarnokGlobals.h"
#include "tests/menu/DialogFixture.h"

namespace qv::test {
namespace {

// The expected text colours. Alpha is part of the comparison, so a change of opacity alone fails a
// test as well.
const Color kGreen{0.4f, 0.95f, 0.36f, 0.6f};
const Color kOrange{1, 0.39f, 0, 0.7f};
const Color kWhite{1, 1, 1, 0.8f};

class MenuDialogs : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        Resources::SetRoots({std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets", QUORVEL_BUILD_ASSETS});
        canvas = E().CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        SceneObject* menuObject = E().CreateObject("Menu");
        // The menu goes on before the settings record, which looks for it on the same object.
        menu = menuObject->AddComponent<Menu2D>();
        menuObject->AddComponent<VarnokGlobals>();

        SceneObject* kbObject = Rect("Keyboard", canvas);
        kbObject->GetComponent<RectTransform>()->sizeDelta = {800, 300};
        kb = kbObject->AddComponent<Keyboard>();
        kb->keyboard = Rect("Keys", kbObject);
        kb->blocker = Rect("Blocker", canvas);
        kb->inputField = Rect("Input", canvas)->AddComponent<InputField>();
        // The link matters for the fault check: a keyboard that is not the one held here is
        // reported as a fault.
        menu->keyboard = kb;

        SceneObject* window = Rect("UploadWindow", canvas);
        menu->uploadWindow = window->AddComponent<UploadWindow>();
        // Children are found by index, so the order of creation is part of the structure. The
        // panel must be child 0 of the window, and inside it the text is 0, the ok part 1 and the
        // fail part 2.
        panel = Rect("Panel", window);
        message = Rect("Message", panel)->AddComponent<Text>();
        ok = Rect("Ok", panel);
        fail = Rect("Fail", panel);

        SceneObject* area = Rect("ScoreArea", canvas);
        // The menu holds the board, but the label is reached as child 1 of their common parent, so
        // it has to be made second.
        menu->leaderboard = Rect("Board", area);
        board = Rect("BoardLabel", area)->AddComponent<Text>();
        // m_MoreGame is left empty, and the fault check in the last test accepts that.
        menu->m_Score = Screen("Score");
        menu->m_Quit = Screen("Quit");
        menu->m_RateGame = Screen("Rate");
        menu->btnSend = Rect("Send", canvas)->AddComponent<Button>();
        menu->btnSend->interactable = false;
        // The keyboard and the window get one frame while they are active, and only then are they
        // switched off as in a closed menu.
        Steps(1);
        kbObject->SetActive(false);
        window->SetActive(false);
    }
    SceneObject* Rect(const std::string& name, SceneObject* parent) {
        SceneObject* o = E().CreateObject(name, parent);
        o->AddComponent<RectTransform>();
        return o;
    }
    // The group is there for the fade, which works on its alpha.
    UiElement* Screen(const std::string& name) {
        SceneObject* o = Rect(name, canvas);
        o->AddComponent<CanvasGroup>();
        return o->AddComponent<UiElement>();
    }
    float PanelScale() const { return panel->LocalScale().x; }

    SceneObject* canvas = nullptr;
    Menu2D* menu = nullptr;
    Keyboard* kb = nullptr;
    SceneObject* panel = nullptr;
    Text* message = nullptr;
    SceneObject* ok = nullptr;
    SceneObject* fail = nullptr;
    Text* board = nullptr;
};

TEST_F(MenuDialogs, TheUploadWindowGrowsShowsEachMessageTypeAndShrinksClosed) {
    menu->UploadConfirmShow();
    EXPECT_TRUE(menu->uploadWindow->Owner().ActiveSelf());
    // The first part of the growth runs inside the call, so the panel is at 0 before any frame.
    EXPECT_FLOAT_EQ(PanelScale(), 0);
    Steps(9);  // 0.15 s
    EXPECT_FLOAT_EQ(PanelScale(), 1);

    struct Case {
        int type;
        Color color;
        bool okActive, failActive;
    };
    // Types 0 and 1 share a colour and differ in the part shown; 2 is orange with the fail part.
    // Other numbers, 5 and -1 here, fall back to white with the ok part. Type 0 comes again after
    // 2 to show that each message sets both parts and nothing is left over from the one before.
    const Case cases[] = {{0, kGreen, true, false}, {1, kGreen, false, true}, {2, kOrange, false, true},
                          {0, kGreen, true, false}, {5, kWhite, true, false}, {-1, kWhite, true, false}};
    for (const Case& c : cases) {
        menu->UploadConfirmMessage("message " + std::to_string(c.type), c.type);
        EXPECT_EQ(message->text, "message " + std::to_string(c.type));
        EXPECT_EQ(message->color, c.color) << c.type;
        EXPECT_EQ(ok->ActiveSelf(), c.okActive) << c.type;
        EXPECT_EQ(fail->ActiveSelf(), c.failActive) << c.type;
    }

    menu->leaderboardState = 0;  // no refresh is asked for, and the window still closes
    menu->UploadConfirmHide();
    // 8 frames are 0.133 s, enough for the shrinking and for the extra frame that switches the
    // panel and the window off.
    Steps(8);
    EXPECT_FLOAT_EQ(PanelScale(), 0);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(menu->uploadWindow->Owner().ActiveSelf());
}

TEST_F(MenuDialogs, APostErrorIsAnOrangeMessageAndAnOfflineHideTellsTheLeaderboard) {
    Lang::strUploadFiled = "";
    // The outcome is that of message type 2: orange, with the fail part shown.
    menu->ShowPostError();
    EXPECT_EQ(message->text, "");
    EXPECT_EQ(message->color, kOrange);
    EXPECT_TRUE(fail->ActiveSelf());
    EXPECT_FALSE(ok->ActiveSelf());

    Lang::strConnectionFiled = "no connection";
    VarnokGlobals::ch = 1;
    menu->UploadConfirmHide();
    // Put back at once, because a static value outlives this test. The label is already written by
    // then, inside the call and without a frame.
    VarnokGlobals::ch = 0;
    EXPECT_EQ(board->text, "no connection");
    EXPECT_EQ(board->color, kOrange);
    Steps(8);
    EXPECT_FALSE(menu->uploadWindow->Owner().ActiveSelf());

    menu->LeaderboardInfo("fine", 0);
    EXPECT_EQ(board->color, kGreen);
    // The label has no fallback colour like the window's white: a type it does not know, such as
    // 7, is green just like 0.
    menu->LeaderboardInfo("fine", 7);
    EXPECT_EQ(board->color, kGreen);
}

TEST_F(MenuDialogs, SendingTheBestScoreKeepsTheButtonOffUntilTheScoreGrows) {
    Prefs::Get().SetInt("Gold", 500);
    menu->ShowScore();
    EXPECT_TRUE(menu->btnSend->interactable);
    // Sending has to switch the button off itself, since ShowScore never does. It also raises the
    // last sent score to 500, so the next ShowScore compares 500 with 500 and leaves the button
    // off.
    menu->SendScore();
    EXPECT_FALSE(menu->btnSend->interactable);
    EXPECT_EQ(VarnokGlobals::lastSendedScore, 500);
    // The value is kept in the preferences as well as in the static field.
    EXPECT_EQ(Prefs::Get().GetInt("PlayerLastSendedScore"), 500);
    menu->HideScore();
    // 30 frames, half a second, let the hide finish before the screen is opened again.
    Steps(30);
    menu->ShowScore();
    EXPECT_FALSE(menu->btnSend->interactable);
}

TEST_F(MenuDialogs, ShowKeyboardActivatesItAndItsBackspaceRunsOnTheMenusKeyboard) {
    menu->ShowKeyboard();
    EXPECT_TRUE(kb->Owner().ActiveSelf());
    Steps(20);
    EXPECT_TRUE(kb->isVisible);
    Keyboard::keyboardString = "ab";
    E().PendingInput().PointerDown({1, 1});
    Steps(1);
    // The last character goes within the call, with no frame between it and the check. The repeat
    // is started on the keyboard the menu holds, so it would be an error without that link.
    EXPECT_NO_THROW(kb->BackspacePressUI(true));
    EXPECT_EQ(Keyboard::keyboardString, "a");
}

TEST_F(MenuDialogs, MissingChildrenAreHookErrorsNamingThePartAndCheckFaults) {
    std::vector<FieldFault> faults;
    ClassRegistry::Get().Find("Menu2D")->CollectFieldFaults(*menu, faults);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(faults.empty()) << faults.front().cause;
    ClassRegistry::Get().Find("Keyboard")->CollectFieldFaults(*kb, faults);
    EXPECT_TRUE(faults.empty()) << faults.front().cause;

    // Immediate destruction takes the child away without a frame. Type 1 then fails as well as
    // type 2, since each message switches both parts.
    E().DestroyImmediate(fail);
    EXPECT_THROW(menu->UploadConfirmMessage("x", 1), Error);
    try {
        menu->UploadConfirmMessage("x", 2);
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("'Panel' has no child 2"), std::string::npos) << e.what();
    }
    // Without the panel the window has no child 0, so neither opening nor closing it can find
    // anything to scale.
    E().DestroyImmediate(panel);
    EXPECT_THROW(menu->UploadConfirmShow(), Error);
    EXPECT_THROW(menu->UploadConfirmHide(), Error);
    E().DestroyImmediate(&board->Owner());
    EXPECT_THROW(menu->LeaderboardInfo("x", 1), Error);

    ClassRegistry::Get().Find("Menu2D")->CollectFieldFaults(*menu, faults);
    // An assertion and not an expectation, because the lines below index the list. It was empty
    // until here, so both entries come from this check, one for each broken hierarchy.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0].field, "uploadWindow");
    EXPECT_NE(faults[0].cause.find("no child 0"), std::string::npos) << faults[0].cause;
    EXPECT_EQ(faults[1].field, "leaderboard");
    EXPECT_NE(faults[1].cause.find("no child 1"), std::string::npos) << faults[1].cause;

    // A second keyboard that no menu holds could not run its backspace repeat.
    SceneObject* other = Rect("OtherKeyboard", canvas);
    auto* stray = other->AddComponent<Keyboard>();
    stray->keyboard = Rect("OtherKeys", other);
    // The two faults of the menu are dropped so that the count below is the stray keyboard's
    // alone. Its keys are set, which leaves the missing link to the menu as its one fault.
    faults.clear();
    ClassRegistry::Get().Find("Keyboard")->CollectFieldFaults(*stray, faults);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].cause.find("not the keyboard of the main menu"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
