// The share buttons of the main menu and the small maths of Sys.
#include <cmath>

#include "engine/Resources.h"
#include "localisation/GTXTStorageLoc.h"
#include "menu/Menu2D.h"
#include "menu/ShareLinks.h"
#include "menu/Sys.h"
#include "platform/SystemLanguage.h"
#include "platform/UrlOpener.h"
#include "services/VarnokGlobals.h"
#include "tests/menu/DialogFixture.h"

namespace qv::test {
namespace {

// Calls the menu's share methods with the URL opener replaced by a recorder, so each address that
// would be opened ends up in a list and is compared as text. SetUp installs the asset roots, the
// recorder and the language before it creates Menu2D, which loads the text table for that
// language. `opened` points into the recorder, which the service owns, and is valid until TearDown
// resets the service. The angle and easing checks at the end need no menu.
class MenuShare : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        Resources::SetRoots({std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets", QUORVEL_BUILD_ASSETS});
        auto recorder = std::make_unique<RecordingUrlOpener>();
        // Taken before the move, which empties `recorder`; the object itself stays where it is, so
        // the pointer keeps its target.
        opened = &recorder->opened;
        Service<UrlOpener>::Install(std::move(recorder));
        Service<SystemLanguage>::Emplace<ChosenLanguage>("en_US");  // whatever the machine's language
        menu = E().CreateObject("Menu")->AddComponent<Menu2D>();    // loads the English table
        VarnokGlobals::bestScore = 1234567;
        ShareLinks::SeedImages(3);
    }
    void TearDown() override {
        Service<UrlOpener>::Reset();
        Service<SystemLanguage>::Reset();
        DialogTest::TearDown();
    }
    // Needs at least one recorded address, as back() on an empty vector is undefined.
    const std::string& Last() const { return opened->back(); }

    Menu2D* menu = nullptr;
    std::vector<std::string>* opened = nullptr;
};

bool HasPicture(const std::string& address, const std::array<std::string, 4>& table) {
    for (const std::string& p : table) {
        // Addresses carry the picture in escaped form, so the plain table entry has to be escaped
        // before the search.
        if (address.find(ShareLinks::Escape(p)) != std::string::npos) return true;
    }
    return false;
}

TEST_F(MenuShare, EachNetworkGetsTheGroupedScoreInItsDescription) {
    ASSERT_NE(GTXTStorageLoc::Instance, nullptr);
    // 1234567 is grouped as "1 234 567", and the escaping turns its spaces into plus signs.
    const std::string desc =
        "&description=" + ShareLinks::Escape("My best score in Quorvel is 1 234 567! Can you beat it?");
    menu->ShareFacebook();
    ASSERT_EQ(opened->size(), 1u);
    EXPECT_TRUE(Last().starts_with("https://www.facebook.com/dialog/feed?app_id=&link=")) << Last();
    EXPECT_NE(Last().find("&name=Quorvel&caption=Apple+Store" + desc + "&picture="), std::string::npos)
        << Last();
    EXPECT_NE(Last().find("1+234+567"), std::string::npos);
    EXPECT_TRUE(HasPicture(Last(), ShareLinks::shareImages));

    menu->ShareTwitter();
    EXPECT_EQ(Last(), "https://twitter.com/intent/tweet?text=" +
                          ShareLinks::Escape("My best score in Quorvel is 1 234 567! Can you beat it?") +
                          "&url=" + ShareLinks::Escape(VarnokGlobals::APPLE_URL) +
                          "&related=%40VarnokGames&lang=en");

    menu->ShareVk();
    EXPECT_TRUE(
        Last().starts_with("https://vk.com/share.php?url=" + ShareLinks::Escape(VarnokGlobals::APPLE_URL) +
                           "&title=Quorvel" + desc + "&image="))
        << Last();
    EXPECT_TRUE(Last().ends_with("&noparse=true"));
    menu->ShareToWeChat();
    // Still 3: WeChat sharing opens no address.
    EXPECT_EQ(opened->size(), 3u);
}

TEST_F(MenuShare, SimplifiedChineseSharesTheChinesePicturesTraditionalTheOthers) {
    GTXTStorageLoc::languageType = GTXTStorageLoc::ELanguage::zh;
    menu->ShareFacebook();
    menu->ShareVk();
    for (const std::string& a : *opened) EXPECT_TRUE(HasPicture(a, ShareLinks::shareImages_cn)) << a;
    // Emptied so that the second loop sees the addresses of the other language and not the earlier
    // ones.
    opened->clear();
    GTXTStorageLoc::languageType = GTXTStorageLoc::ELanguage::zh_tw;
    menu->ShareFacebook();
    menu->ShareVk();
    for (const std::string& a : *opened) EXPECT_TRUE(HasPicture(a, ShareLinks::shareImages)) << a;
}

TEST_F(MenuShare, ABadIdSettingOrAMissingTableIsAnErrorAndOpensNothing) {
    EXPECT_NO_THROW(Sys::CheckShareSettings());
    VarnokGlobals::fbID = "123&redirect_uri=https://elsewhere.example";
    EXPECT_THROW(Sys::CheckShareSettings(), Error);
    EXPECT_THROW(menu->ShareFacebook(), Error);
    // The first id is made valid again, so the next throw can come from taptapId alone.
    VarnokGlobals::fbID = "";
    VarnokGlobals::taptapId = "12/../34";
    EXPECT_THROW(Sys::CheckShareSettings(), Error);
    VarnokGlobals::taptapId = "238541";

    GTXTStorageLoc* table = GTXTStorageLoc::Instance;
    GTXTStorageLoc::Instance = nullptr;
    EXPECT_THROW(menu->ShareTwitter(), Error);
    EXPECT_THROW(menu->ShareVk(), Error);
    GTXTStorageLoc::Instance = table;
    EXPECT_TRUE(opened->empty());
}

TEST_F(MenuShare, SysShareTwitterWaitsOneFrameAndOpensNothing) {
    const SequenceHandle h = menu->StartSequence(Sys::ShareTwitter());
    EXPECT_TRUE(h.Running());
    Steps(1);
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(opened->empty());
}

TEST(SysMaths, AnglesEasingAndSteps) {
    const Vec2 right = Sys::AngleToVector2(90);
    EXPECT_NEAR(right.x, 1, 1e-6);
    EXPECT_NEAR(right.y, 0, 1e-6);
    EXPECT_EQ(Sys::BoolToInt(true), 1);
    EXPECT_EQ(Sys::BoolToInt(false), 0);
    EXPECT_FLOAT_EQ(Sys::SmoothLerp(2, 6, 0.5f), 4);
    EXPECT_FLOAT_EQ(Sys::SmoothLerp(2, 6, 2), 6);
    EXPECT_FLOAT_EQ(Sys::SmoothLerp(2, 6, -1), 2);
    struct Case {
        float angle, step, out;
    };
    // The results fit rounding to the nearest multiple and wrapping full turns: 370 / 45 = 8.2
    // gives 8 steps, 360, which is 0. Halves go to the even count: 22.5 / 45 = 0.5 gives 0, and
    // 67.5 / 45 = 1.5 gives 2 steps, 90.
    for (const Case c : {Case{370, 45, 0}, Case{-100, 45, -90}, Case{22.5f, 45, 0}, Case{67.5f, 45, 90},
                         Case{-67.5f, 45, -90}, Case{30, 45, 45}}) {
        EXPECT_FLOAT_EQ(Sys::StepAngle(c.angle, c.step), c.out) << c.angle << " by " << c.step;
    }
}

}  // namespace
}  // namespace qv::test
