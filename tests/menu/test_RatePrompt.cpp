// The rate prompt's answers, the store links and the badges over the menu's buttons.
#include "menu/MoreGameIcon.h"
#include "menu/RateGameIcon.h"
#include "menu/Sys.h"
#include "tests/menu/MenuFixture.h"

namespace qv::test {
namespace {

// Calls the menu's rating and more-games actions directly and follows each through three places:
// the stored preferences, the recorded links and the badge objects. An action sets a badge's key
// and raises that badge class's static shouldUpdate flag; the badge reacts in the next frame by
// hiding itself and clearing the flag. Tests that look at badges must therefore run a frame after
// AddBadges and another after the action.
class RatePrompt : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The flags are static, so one left raised by an earlier test would carry over into this
        // one.
        RateGameIcon::shouldUpdate = false;
        MoreGameIcon::shouldUpdate = false;
    }
    /// Badges on their own objects (as over the menu's buttons), started by the next frame.
    void AddBadges() {
        rateBadge = E().CreateObject("RateBadge", canvas_)->AddComponent<RateGameIcon>();
        moreBadge = E().CreateObject("MoreGamesBadge", canvas_)->AddComponent<MoreGameIcon>();
    }
    static bool Visible(const Behaviour* badge) { return badge->Owner().ActiveSelf(); }
    static std::string GamePage() { return VarnokGlobals::TAPTAP_APP_PREFIX + VarnokGlobals::taptapId; }

    RateGameIcon* rateBadge = nullptr;
    MoreGameIcon* moreBadge = nullptr;
};

TEST_F(RatePrompt, LaterTwiceFromTheFirstLaunchGivesTen) {
    BuildMenu();
    ASSERT_EQ(VarnokGlobals::rateCounter, 2);
    menu->RateThis_Later();
    menu->RateThis_Later();
    // The results in this test and the next agree with adding 4 for each "later": 2, 6, 10 here,
    // and -1 to 3 there.
    EXPECT_EQ(Prefs::Get().GetInt("RateCounter"), 10);
    EXPECT_EQ(VarnokGlobals::rateCounter, 10);
    EXPECT_TRUE(Opened().opened.empty());
}

TEST_F(RatePrompt, NeverGivesMinusOneAndLaterAfterThatGivesThree) {
    BuildMenu();
    menu->RateThis_Never();
    EXPECT_EQ(Prefs::Get().GetInt("RateCounter"), -1);
    EXPECT_EQ(VarnokGlobals::rateCounter, -1);
    // Refusing stops the prompt but doesn't set the badge's key; only going to the store page
    // does.
    EXPECT_FALSE(Prefs::Get().HasKey("rate_game_icon"));
    menu->RateThis_Later();
    EXPECT_EQ(Prefs::Get().GetInt("RateCounter"), 3);
}

TEST_F(RatePrompt, RateStoresMinusOneSetsTheKeyHidesTheBadgeNextFrameAndOpensTheGamesPage) {
    BuildMenu();
    AddBadges();
    Steps(1);
    ASSERT_TRUE(Visible(rateBadge));
    menu->RateThis_Rate();
    EXPECT_EQ(Prefs::Get().GetInt("RateCounter"), -1);
    EXPECT_EQ(Prefs::Get().GetInt("rate_game_icon"), 1);
    EXPECT_EQ(Opened().opened, std::vector<std::string>{GamePage()});
    // GamePage is built from the same constants as the menu's link, so the literal is what catches
    // a change in them.
    EXPECT_EQ(GamePage(), "https://www.taptap.cn/app/238541");
    // The action only raises the flag; the badge stays visible until its own update runs.
    EXPECT_TRUE(Visible(rateBadge));
    Steps(1);
    EXPECT_FALSE(Visible(rateBadge));
    EXPECT_FALSE(RateGameIcon::shouldUpdate);
    EXPECT_TRUE(Visible(moreBadge)) << "the other badge has its own key";
}

TEST_F(RatePrompt, MoreGamesReopensTheMakersPageEachTimeAndSetsTheKeyOnce) {
    BuildMenu();
    AddBadges();
    Steps(1);
    menu->ShowMoreGame();
    EXPECT_TRUE(MoreGameIcon::shouldUpdate);
    Steps(1);
    EXPECT_FALSE(Visible(moreBadge));
    menu->ShowMoreGame();
    EXPECT_FALSE(MoreGameIcon::shouldUpdate) << "the key was already set";
    EXPECT_EQ(Prefs::Get().GetInt("more_game_icon"), 1);
    EXPECT_EQ(Opened().opened, (std::vector<std::string>{VarnokGlobals::TAPTAP_DEVELOPER_URL,
                                                         VarnokGlobals::TAPTAP_DEVELOPER_URL}));
}

TEST_F(RatePrompt, ABadgeWhoseKeyIsSetIsHiddenFromTheStartOfTheScene) {
    // Both keys are stored before the badges exist, because they are read when a badge starts.
    Prefs::Get().SetInt("rate_game_icon", 1);
    Prefs::Get().SetInt("more_game_icon", 2);  // only 1 hides
    AddBadges();
    Steps(1);
    EXPECT_FALSE(Visible(rateBadge));
    EXPECT_TRUE(Visible(moreBadge));
}

TEST_F(RatePrompt, AnOtherStoredBadgeValueIsLeftAloneAndThePageStillOpens) {
    Prefs::Get().SetInt("rate_game_icon", 5);
    Sys::RateGame();
    EXPECT_EQ(Prefs::Get().GetInt("rate_game_icon"), 5);
    // The flag is raised only when the key is newly set, so an existing 5 causes neither a write
    // nor a badge update.
    EXPECT_FALSE(RateGameIcon::shouldUpdate);
    EXPECT_EQ(Opened().opened.size(), 1u);
}

}  // namespace
}  // namespace qv::test
