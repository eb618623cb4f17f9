// The main menu: its states as a table, the send button on the score screen, the click gate,
// CanClick, the weak link from the settings record, and the panel scaling.
#include <cmath>
#include <functional>

#include "engine/Log.h"
#include "menu/MenuType.h"
#include "tests/menu/MenuFixture.h"

namespace qv::test {
namespace {

class MainMenu : public MenuTest {};

TEST_F(MainMenu, TheStateFollowsTheOperationsInEveryState) {
    BuildMenu();
    struct Case {
        const char* name;
        int from;
        std::function<void(Menu2D&)> op;
        int to;
    };
    // Hiding one of the menu's own screens leads to state 0 whatever the state was, even from 31,
    // while an element the menu does not hold leaves the state alone. None counts as such an
    // element as long as all four screens are set.
    const Case cases[] = {
        {"ShowScore", 0, [](Menu2D& m) { m.ShowScore(); }, 3},
        {"HideScore", 3, [](Menu2D& m) { m.HideScore(); }, 0},
        {"ShowQuitConfirm", 4, [](Menu2D& m) { m.ShowQuitConfirm(); }, 1},
        {"ShowRateMenu", 31, [](Menu2D& m) { m.ShowRateMenu(); }, 4},
        {"ShowElements(true)", 4, [](Menu2D& m) { m.ShowElements(true); }, 0},
        {"ShowElements(false)", 4, [](Menu2D& m) { m.ShowElements(false); }, 4},
        {"SetMenuState(31)", 0, [](Menu2D& m) { m.SetMenuState(31); }, 31},
        {"SetMenuState(2)", 3, [](Menu2D& m) { m.SetMenuState(2); }, 2},
        {"HideScreen(m_Score) from 31", 31, [](Menu2D& m) { m.HideScreen(m.m_Score.Get()); }, 0},
        {"HideScreen(m_MoreGame)", 2, [](Menu2D& m) { m.HideScreen(m.m_MoreGame.Get()); }, 0},
        {"HideScreen(m_Quit)", 1, [](Menu2D& m) { m.HideScreen(m.m_Quit.Get()); }, 0},
        {"HideScreen(another element) from 31", 31, [this](Menu2D& m) { m.HideScreen(other); }, 31},
        {"HideScreen(another element) from 3", 3, [this](Menu2D& m) { m.HideScreen(other); }, 3},
        {"HideScreen(none) with every screen set", 1, [](Menu2D& m) { m.HideScreen(nullptr); }, 1},
        {"ShowScreen(another element)", 4, [this](Menu2D& m) { m.ShowScreen(other); }, 4},
    };
    for (const Case& c : cases) {
        // The starting state is written straight into the field, so a case does not depend on the
        // state the one before it left.
        menu->menuState = c.from;
        c.op(*menu);
        EXPECT_EQ(menu->menuState, c.to) << c.name;
    }
    // The table uses the bare number 31, and this ties it to the enumerator.
    EXPECT_EQ(static_cast<int>(MenuType::KeyboardMenu), 31);
}

TEST_F(MainMenu, ShowScoreThenHideScoreShowsAndHidesTheScreen) {
    BuildMenu();
    menu->ShowScore();
    EXPECT_EQ(menu->menuState, 3);
    EXPECT_TRUE(Shown(score));
    // At 1/16 s a frame, 5 frames are 0.3125 s, by which the fade in has reached full alpha; the
    // hide below gets 6 frames, 0.375 s, before the screen must be inactive.
    Steps(5);
    EXPECT_FLOAT_EQ(score->Owner().GetComponent<CanvasGroup>()->alpha, 1);
    menu->HideScore();
    EXPECT_EQ(menu->menuState, 0);
    Steps(6);
    EXPECT_FALSE(Shown(score));
}

TEST_F(MainMenu, WithoutItsScreensTheStatesStillChangeAndHidingReturnsToTheMainMenu) {
    BuildMenu();
    menu->m_Score = nullptr;
    menu->m_Quit = nullptr;
    menu->ShowScore();
    EXPECT_EQ(menu->menuState, 3);
    EXPECT_FALSE(menu->clickableTimer > 0) << "a screen of none leaves the gate alone";
    menu->HideScore();
    EXPECT_EQ(menu->menuState, 0);
    menu->ShowQuitConfirm();
    EXPECT_EQ(menu->menuState, 1);
    // Here none does match, because the quit field is itself empty, so the state returns to 0.
    // With every screen set the same call changes nothing.
    menu->HideScreen(nullptr);
    EXPECT_EQ(menu->menuState, 0);
}

TEST_F(MainMenu, TheSendButtonBecomesInteractiveExactlyWhenGoldIsAboveTheLastSentScore) {
    BuildMenu();
    struct Case {
        int gold, lastSent;
        bool before, after;
    };
    // ShowScore only ever switches the button on. With 5 against 5 it stays as it was, off or on,
    // and -1 against -2 shows that the comparison is plain and needs no positive score.
    const Case cases[] = {
        {10, 5, false, true}, {5, 5, false, false},  {0, 5, false, false},
        {5, 5, true, true},   {-1, -2, false, true},
    };
    for (const Case& c : cases) {
        Prefs::Get().SetInt("Gold", c.gold);
        VarnokGlobals::lastSendedScore = c.lastSent;
        sendButton->interactable = c.before;
        menu->ShowScore();
        EXPECT_EQ(sendButton->interactable, c.after) << c.gold << " against " << c.lastSent;
        EXPECT_EQ(VarnokGlobals::bestScore, c.gold) << "read without the digest check";
        // Back to the main menu, so that the next case opens the score screen afresh.
        menu->HideScore();
    }
}

TEST_F(MainMenu, AScoreScreenWithoutItsSendButtonOpensNothing) {
    BuildMenu();
    menu->btnSend = nullptr;
    Prefs::Get().SetInt("Gold", 10);
    // The error has to come before the screen is activated, or the check below would find it
    // shown.
    EXPECT_THROW(menu->ShowScore(), Error);
    EXPECT_FALSE(Shown(score)) << "an open, invisible screen would swallow every click";
    Prefs::Get().SetInt("Gold", 0);
    menu->ShowScore();  // no send button needed: nothing to send
    EXPECT_TRUE(Shown(score));
}

TEST_F(MainMenu, TheGateStaysClosedForThreeTenthsOfASecondAfterAScreenChange) {
    BuildMenu();
    // Frames of 1/16 s: the gate opens in the first frame past 0.3 s, the fifth.
    while (!menu->clickable) Steps(1);
    menu->ShowScore();
    // The state is 0 again after this call, so the refusals that follow come from the gate alone.
    // Its time runs from the latest screen change.
    menu->HideScore();
    EXPECT_FALSE(menu->canClick());
    EXPECT_FALSE(Menu2D::CanClick());
    // Four frames are 0.25 s, still short of 0.3; the fifth makes 0.3125 and opens the gate.
    for (int frame = 1; frame <= 4; ++frame) {
        Steps(1);
        EXPECT_FALSE(menu->canClick()) << "frame " << frame;
    }
    Steps(1);
    EXPECT_TRUE(menu->canClick());
    EXPECT_TRUE(Menu2D::CanClick());
    // The gate is open by now, so it is the state that refuses the click.
    menu->SetMenuState(31);
    EXPECT_FALSE(Menu2D::CanClick()) << "only the main menu takes clicks";
}

TEST_F(MainMenu, WithNoMenuClicksAreAllowed) {
    EXPECT_TRUE(Menu2D::CanClick());
    BuildMenu();
    EXPECT_EQ(Menu2D::Instance.Get(), menu);
    // The object is gone only after the next step, hence the frame before the checks. The static
    // reference then reads as none and CanClick falls back to true.
    E().Destroy(menuObject);
    Steps(1);
    EXPECT_FALSE(Menu2D::Instance);
    EXPECT_TRUE(Menu2D::CanClick());
}

// The record finds the menu among the components of its own object, which is why BuildMenu adds
// Menu2D before VarnokGlobals.
TEST_F(MainMenu, TheSettingsRecordHoldsTheMenuOnItsObjectWeakly) {
    BuildMenu();
    EXPECT_EQ(VarnokGlobals::menu.Get(), menu);
    EXPECT_EQ(Prefs::Get().GetInt("counter"), 1) << "the profile was loaded after the launch counters";
    EXPECT_EQ(Prefs::Get().GetInt("SystemCounter"), 2);
    E().Destroy(menuObject);  // a level load takes the opening scene away
    Steps(1);
    EXPECT_FALSE(VarnokGlobals::menu);
    // Both ways of asking must report none; a bare pointer would still hold the address of the
    // destroyed menu.
    EXPECT_EQ(VarnokGlobals::menu.Get(), nullptr);
}

TEST_F(MainMenu, SettingsWithoutAMenuLinkNone) {
    BuildMenu(false);
    EXPECT_FALSE(VarnokGlobals::menu);
}

TEST_F(MainMenu, QuitAsksForTheEndAfterThisFrame) {
    BuildMenu();
    EXPECT_FALSE(QuitRequest::Requested());
    // Quit only raises a request and returns, so the test can go on and look at it.
    menu->Quit();
    EXPECT_TRUE(QuitRequest::Requested());
}

class PanelScaling : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        BuildMenu();
    }
    Vec3 Scale() const { return panel->LocalScale(); }
    // Starting a sequence runs its first part at once, so the scale can be checked before any
    // frame has passed.
    void Scale(bool show, float time) { menu->StartSequence(menu->ScaleUIPanel(panel, show, time)); }
};

TEST_F(PanelScaling, AHideEndsWithPanelAndUploadWindowInactiveAtScaleZero) {
    Scale(false, 0.25f);
    EXPECT_FLOAT_EQ(Scale().x, 1);
    // Two frames are 0.125 s, half of 0.25, so x has gone from 1 to 0.5. z is already 0 because
    // the scaling works on x and y only.
    Steps(2);
    EXPECT_FLOAT_EQ(Scale().x, 0.5f);
    EXPECT_FLOAT_EQ(Scale().z, 0);
    Steps(2);  // 0.25 s: the last scale, marked done
    EXPECT_TRUE(panel->Owner().ActiveSelf());
    // Deactivation comes one frame after the last scale, so the panel is still active at 0.25 s
    // and gone at 0.3125 s.
    Steps(1);
    EXPECT_FALSE(panel->Owner().ActiveSelf());
    EXPECT_FALSE(uploadWindow->ActiveSelf());
    EXPECT_EQ(Scale().x, 0);
    EXPECT_EQ(Scale().y, 0);
    EXPECT_EQ(Scale().z, 0);
}

TEST_F(PanelScaling, AShowWithinAHidesTimeLeavesThePanelShown) {
    Scale(false, 0.25f);
    Steps(2);
    // The show starts 0.125 s into the hide. If the hide ran on to its end, it would switch the
    // panel and window off under the show; 8 frames, 0.5 s, are enough for both to have finished.
    Scale(true, 0.25f);
    Steps(8);
    EXPECT_TRUE(panel->Owner().ActiveSelf());
    EXPECT_TRUE(uploadWindow->ActiveSelf());
    EXPECT_FLOAT_EQ(Scale().x, 1);
    EXPECT_FLOAT_EQ(Scale().y, 1);
}

TEST_F(PanelScaling, ADurationOfZeroOrLessGoesToTheEndScaleWithoutNaN) {
    // Dividing the elapsed time by a duration of 0 would give 0 / 0, a NaN. The end scale is
    // therefore expected straight after the start, while switching the panel off still takes a
    // frame.
    for (float time : {0.f, -1.f}) {
        Scale(true, time);
        EXPECT_FALSE(std::isnan(Scale().x));
        EXPECT_FLOAT_EQ(Scale().x, 1) << time;
        Steps(1);
        Scale(false, time);
        EXPECT_FLOAT_EQ(Scale().x, 0) << time;
        Steps(1);
        EXPECT_FALSE(panel->Owner().ActiveSelf()) << time;
        EXPECT_FALSE(std::isnan(Scale().y));
    }
}

TEST_F(PanelScaling, AShowActivatesThePanelAndGrowsItFromZero) {
    panel->Owner().SetActive(false);
    Scale(true, 0.5f);
    EXPECT_TRUE(panel->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(Scale().x, 0);
    // 4 frames are 0.25 s of 0.5, so half the size. The 8 after them run to 0.75 s in total, and
    // the scale must stop at 1.
    Steps(4);
    EXPECT_FLOAT_EQ(Scale().x, 0.5f);
    Steps(8);
    EXPECT_FLOAT_EQ(Scale().x, 1);
    EXPECT_TRUE(panel->Owner().ActiveSelf());
}

}  // namespace
}  // namespace qv::test
