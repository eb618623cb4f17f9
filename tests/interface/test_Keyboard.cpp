// The on-screen keyboard: typing in the shift state's case, the 15-letter limit counted in code
// points, the backspace repeat on game time, and the panel's slides on real time.
#include "engine/ui/Graphics.h"
#include "interface/Keyboard.h"
#include "interface/Utf8Text.h"
#include "tests/interface/InterfaceFixture.h"

namespace qv::test {
namespace {

/// The keyboard the main menu names as its own; the menu lives in a library above this one.
Ref<Keyboard> hostOf;

/// Stands in for the main menu: it answers the keyboard's broadcast with `hostOf`.
class MenuStandIn final : public Behaviour {
  public:
    // Gives null while `hostOf` is empty, which is how a test plays a menu without a keyboard.
    Keyboard* MainMenuKeyboard() { return hostOf.Get(); }
    static void Describe(ClassInfo<MenuStandIn>& c) {
        c.Method("MainMenuKeyboard", &MenuStandIn::MainMenuKeyboard);
    }
};

// One panel with three keys, a blocker and an input field, plus a menu that names this keyboard as
// its own. Tests type through PrintSymbol and read the static string, the field or the panel's
// height.
class KeyboardTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        // At 60 frames a second the quarter-second slide takes 15 frames and the half-second wait
        // before the repeat 30.
        SetFrame(1.0 / 60);
        // The base fixture leaves the game paused, but the backspace repeat needs game time to
        // pass.
        E().SetTimeScale(1);
        // The typed text is static and would otherwise carry over from the previous test.
        Keyboard::keyboardString.clear();
        SceneObject* panel = MakeRect("Keyboard", nullptr, {0, -150});
        // The height of 300 is also the slide's length: from -150 hidden to 150 shown.
        panel->GetComponent<RectTransform>()->sizeDelta = {800, 300};
        kb = panel->AddComponent<Keyboard>();
        kb->blocker = MakeRect("Blocker", nullptr, {0, 0});
        kb->blocker->SetActive(false);
        kb->inputField = MakeRect("Input", nullptr, {0, 0})->AddComponent<InputField>();
        kb->keyboard = MakeRect("Keys", panel, {0, 0});
        letter = Key("A", "a");
        mixed = Key("Name", "Ab");
        shiftLabel = Key("Shift", "Shift");
        // Child 2 is the Shift key, the third one created, so the order of the Key calls above
        // matters.
        shiftPicture = MakeRect("Picture", kb->keyboard->Child(2), {0, 0})->AddComponent<Image>();
        hostOf = kb;
        if (ClassRegistry::Get().BeginModule("test:MenuStandIn"))
            ClassRegistry::Get().Register<MenuStandIn>("MenuStandIn");
        E().CreateObject("Menu")->AddComponent<MenuStandIn>();
        // The first frame starts the keyboard, which rewrites the labels for shift being off. The
        // keys have to exist by then.
        Steps(1);
    }
    void TearDown() override {
        // `hostOf` outlives the test object, so it is emptied before the scene is taken down.
        hostOf = nullptr;
        InterfaceTest::TearDown();
    }
    Text* Key(const std::string& name, const std::string& label) {
        SceneObject* key = MakeRect(name, kb->keyboard.Get(), {0, 0});
        Text* t = MakeRect("Text", key, {0, 0})->AddComponent<Text>();
        t->text = label;
        return t;
    }
    float PanelY() const { return kb->Owner().GetComponent<RectTransform>()->anchoredPosition.y; }
    void Type(const std::string& s, int times = 1) {
        for (int i = 0; i < times; ++i) kb->PrintSymbol(s);
    }
    // The repeat goes on only while a pointer is down, so tests press it first and give the input
    // a frame to arrive.
    void HoldPointer() {
        E().PendingInput().PointerDown({5, 5});
        Steps(1);
    }

    Keyboard* kb = nullptr;
    Text* letter = nullptr;
    Text* mixed = nullptr;
    Text* shiftLabel = nullptr;
    Image* shiftPicture = nullptr;
};

TEST_F(KeyboardTest, ShiftInvertsTheCaseOfLabelsTypedSymbolsAndThePictureColour) {
    // Started with shift off: every label is forced to small letters.
    EXPECT_EQ(letter->text, "a");
    // "Ab" turning into "ab" shows that labels really are rewritten, since "a" was small to begin
    // with.
    EXPECT_EQ(mixed->text, "ab");
    EXPECT_EQ(shiftLabel->text, "shift");
    EXPECT_EQ(shiftPicture->color, Keyboard::kNormalColor);
    Type("Q");
    EXPECT_EQ(Keyboard::keyboardString, "q");

    kb->ShiftPress();
    EXPECT_EQ(letter->text, "A");
    EXPECT_EQ(mixed->text, "AB");
    EXPECT_EQ(shiftLabel->text, "SHIFT");
    EXPECT_EQ(shiftPicture->color, Keyboard::kPressedColor);
    Type("q");
    Type("é");
    // Only new symbols take the new case: the "q" typed before the shift stays small, and the
    // accented letter is raised as well.
    EXPECT_EQ(Keyboard::keyboardString, "qQÉ");
    EXPECT_EQ(kb->inputField->text, "qQÉ");

    kb->ShiftPress();
    EXPECT_EQ(mixed->text, "ab");
    EXPECT_EQ(shiftPicture->color, Color::FromBytes(128, 128, 128, 255));
}

TEST_F(KeyboardTest, BackspaceInAnyCaseDeletesOneCodePointAndAnEmptyTextStaysEmpty) {
    Type("a");
    Type("名");
    kb->ShiftPress();
    // The command is recognised whatever its case and whatever the shift state, and removes all
    // three bytes of the Chinese letter at once.
    Type("BackSpace");
    EXPECT_EQ(Keyboard::keyboardString, "a");
    Type("backspace");
    Type("BACKSPACE");
    EXPECT_EQ(Keyboard::keyboardString, "");
    // The field is rewritten from the typed text even when there is nothing to delete.
    kb->inputField->text = "stale";
    Type("backspace");
    EXPECT_EQ(kb->inputField->text, "");
}

TEST_F(KeyboardTest, TheTextKeepsFifteenCodePointsWhateverTheirBytes) {
    struct Case {
        const char* letter;
        const char* symbol;
        bool shift;
        const char* lastTwo;  // what the 14th and 15th code points are
    };
    const Case cases[] = {
        {"a", "xyz", false, "xy"},        // a symbol of three typed after 13 keeps its first two
        {"é", "ñöü", false, "ñö"},        // two bytes each
        {"名", "字字字", false, "字字"},  // three bytes each
        {"a", "ß", true, "SS"},           // the capital is longer than the small letter: cut after it
    };
    for (const Case& c : cases) {
        Keyboard::keyboardString.clear();
        // The shift state carries over from the previous case, so it is toggled only when it
        // differs.
        if (kb->isShiftPressed != c.shift) kb->ShiftPress();
        // 13 letters leave room for two code points: "xyz" is cut to "xy", while "ß" with shift on
        // becomes "SS" and fills both places.
        Type(c.letter, 13);
        Type(c.symbol);
        // The text is full by now, so nothing of this may be added.
        Type("more");
        const std::string s = Keyboard::keyboardString;
        EXPECT_EQ(Utf8Text::CodePoints(s), 15u) << c.letter;
        // A letter cut in the middle of its bytes should not survive the trip to capitals and back
        // unchanged.
        EXPECT_EQ(Utf8Text::Lower(Utf8Text::Upper(s)), Utf8Text::Lower(s)) << "not valid UTF-8: " << c.letter;
        EXPECT_EQ(s.find("\xEF\xBF\xBD"), std::string::npos) << c.letter;  // no replacement character
        EXPECT_TRUE(s.ends_with(c.lastTwo)) << c.letter << " -> " << s;
    }
}

TEST_F(KeyboardTest, AChineseNameCutAtFifteenStaysWholeAndBackspaceRemovesWholeLetters) {
    Type("名", 20);
    // 15 letters of three bytes each; the last five of the 20 are dropped.
    EXPECT_EQ(Keyboard::keyboardString.size(), 45u);
    EXPECT_EQ(Utf8Text::CodePoints(Keyboard::keyboardString), 15u);
    Type("backspace");
    EXPECT_EQ(Keyboard::keyboardString.size(), 42u);
    EXPECT_EQ(kb->inputField->text, Keyboard::keyboardString);
}

TEST_F(KeyboardTest, HoldingBackspaceDeletesAtThePressAfterHalfASecondAndThenEverySixtiethPlus) {
    struct Case {
        int frames;
        size_t deleted;
    };
    // 12 frames are 0.2 s, so only the press itself deletes. 33 frames are 0.55 s, past the
    // half-second wait, which adds the first repeat; 36 and 40 frames add one more each.
    for (const Case c : {Case{12, 1}, Case{33, 2}, Case{36, 3}, Case{40, 4}}) {
        Keyboard::keyboardString = "abcdefghij";
        HoldPointer();
        kb->BackspacePressUI(true);
        Steps(c.frames);
        kb->BackspacePressUI(false);
        EXPECT_EQ(Keyboard::keyboardString.size(), 10 - c.deleted) << c.frames << " frames";
        // Another half second with the pointer still down, so only the release call can have ended
        // the repeat.
        Steps(30);
        EXPECT_EQ(Keyboard::keyboardString.size(), 10 - c.deleted) << "the release stops it";
        // Lifts the pointer so that the next case begins with a fresh press.
        E().PendingInput().PointerUp({5, 5});
        Steps(1);
    }
}

TEST_F(KeyboardTest, AtTimeScaleZeroBackspaceDeletesOnceWhileTheSlideStillRuns) {
    E().SetTimeScale(0);
    Keyboard::keyboardString = "abc";
    HoldPointer();
    kb->Show();
    kb->BackspacePressUI(true);
    // 40 frames are 0.67 s of real time, enough for the slide and for the half-second wait, but
    // game time stands still and no repeat comes.
    Steps(40);
    EXPECT_EQ(Keyboard::keyboardString, "ab");
    EXPECT_FLOAT_EQ(PanelY(), 150);
    EXPECT_TRUE(kb->isVisible);
}

TEST_F(KeyboardTest, ALostReleaseStopsTheRepeatOnceThePointerIsUp) {
    Keyboard::keyboardString = "abcdefghij";
    HoldPointer();
    kb->BackspacePressUI(true);
    Steps(5);
    // 5 frames in, the wait before the first repeat is still running. Once it is over the pointer
    // is up, so only the delete at the press remains.
    E().PendingInput().PointerUp({5, 5});  // the key went away: no release event comes
    Steps(120);
    EXPECT_EQ(Keyboard::keyboardString, "abcdefghi");
}

TEST_F(KeyboardTest, BackspaceWithoutTheMenusKeyboardIsAHookErrorAfterTheOneDelete) {
    Keyboard::keyboardString = "abc";
    HoldPointer();
    hostOf = nullptr;
    try {
        // The delete comes before the menu is asked for its keyboard, so the text is already
        // shortened when the error is thrown.
        kb->BackspacePressUI(true);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("no main menu keyboard"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Keyboard::keyboardString, "ab");
    EXPECT_NO_THROW(kb->BackspacePressUI(false));

    SceneObject* other = MakeRect("OtherKeyboard", nullptr, {0, 0});
    Keyboard* otherKeyboard = other->AddComponent<Keyboard>();
    otherKeyboard->keyboard = MakeRect("OtherKeys", other, {0, 0});
    // Naming a different keyboard fails in the same way: one delete, from "ab" to "a", and then
    // the error.
    hostOf = otherKeyboard;
    EXPECT_THROW(kb->BackspacePressUI(true), Error);
    // A full second with the pointer still down shows that neither failed press left a repeat
    // running.
    Steps(60);
    EXPECT_EQ(Keyboard::keyboardString, "a");
}

TEST_F(KeyboardTest, ShowAndHideSlideByTheHeightInAQuarterSecondOfRealTime) {
    kb->Show();
    EXPECT_TRUE(kb->blocker->ActiveSelf());
    // Show itself does not move the panel; the slide begins with the next frame.
    EXPECT_FLOAT_EQ(PanelY(), -150);
    Steps(8);  // 0.133 s
    EXPECT_GT(PanelY(), -150);
    EXPECT_LT(PanelY(), 150);
    // isVisible is set only when the slide has arrived, so it stays false on the way up.
    EXPECT_FALSE(kb->isVisible);
    Steps(8);
    EXPECT_FLOAT_EQ(PanelY(), 150);
    EXPECT_TRUE(kb->isVisible);
    // The blocker is up while the panel slides in and goes away once it stands.
    EXPECT_FALSE(kb->blocker->ActiveSelf());

    kb->Hide();
    // Hiding clears isVisible at once, not at the end of the slide.
    EXPECT_FALSE(kb->isVisible);
    EXPECT_TRUE(kb->blocker->ActiveSelf());
    Steps(17);
    EXPECT_FLOAT_EQ(PanelY(), -150);
    // The hide ends by switching the panel's own object off.
    EXPECT_FALSE(kb->Owner().ActiveSelf());
    EXPECT_TRUE(kb->blocker->ActiveSelf());  // a hide leaves the blocker up
}

TEST_F(KeyboardTest, AShowSoonAfterAHideEndsShownAndAHideDuringAShowEndsHidden) {
    kb->Show();
    Steps(20);
    kb->Hide();
    Steps(5);
    // Only 5 of the hide's 15 frames have run. If it were not stopped, it would go on to switch
    // off the panel now being shown.
    kb->Show();
    Steps(30);
    EXPECT_TRUE(kb->Owner().ActiveSelf());
    EXPECT_TRUE(kb->isVisible);
    // A slide that begins partway still ends exactly at its fixed position, not 300 further on.
    EXPECT_FLOAT_EQ(PanelY(), 150);

    kb->Hide();
    Steps(20);
    kb->Owner().SetActive(true);  // as the menu does before a show
    kb->Show();
    Steps(5);
    kb->Hide();
    Steps(30);
    EXPECT_FALSE(kb->Owner().ActiveSelf());
    EXPECT_FALSE(kb->isVisible);
    EXPECT_FLOAT_EQ(PanelY(), -150);
}

TEST_F(KeyboardTest, ReleasingBackspaceDuringASlideStopsTheSlideWhereItIs) {
    kb->Show();
    HoldPointer();
    kb->BackspacePressUI(true);
    Steps(5);
    const float y = PanelY();
    // The release ends the slide together with the repeat, so the panel stays partway up and
    // isVisible is never set.
    kb->BackspacePressUI(false);
    Steps(30);
    EXPECT_FLOAT_EQ(PanelY(), y);
    EXPECT_FALSE(kb->isVisible);
}

TEST_F(KeyboardTest, SetKeybordStringLeavesTheInputFieldUntilTheNextSymbol) {
    kb->inputField->text = "old";
    Text* name = MakeRect("Name", nullptr, {0, 0})->AddComponent<Text>();
    name->text = "Knight";
    kb->SetKeybordString(name);
    EXPECT_EQ(Keyboard::keyboardString, "Knight");
    // Only the static string is replaced. The field keeps its old text until PrintSymbol copies
    // the whole string into it.
    EXPECT_EQ(kb->inputField->text, "old");
    Type("x");
    EXPECT_EQ(kb->inputField->text, "Knightx");
    EXPECT_EQ(Keyboard::GetString("Rook"), "Rook");
}

}  // namespace
}  // namespace qv::test
