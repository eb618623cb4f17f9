// The example screen from the game's assets: loaded through the level data, shown and hidden by
// pointer clicks, traced on the "ui" channel.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/ClassRegistry.h"
#include "engine/Resources.h"
#include "engine/Trace.h"
#include "engine/level/Levels.h"
#include "engine/ui/Ui.h"
#include "interface/UiElement.h"
#include "tests/support/Classes.h"

namespace qv::test {
namespace {

class UiExampleScene : public ::testing::Test {
  protected:
    void SetUp() override {
        Resources::SetRoots({std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets"});
        Engine::Reset();
        E().SetClock(std::make_unique<SimulatedClock>(1.0 / 16));
        RegisterClassesUpTo<Classes::Interface>();
        InstallLevelModule();
        E().LoadNow({-1, "ui_example"});
        E().SetTimeScale(0);
    }
    void TearDown() override { E().Shutdown(); }
    Engine& E() { return Engine::Get(); }
    void Click(Vec2 p) {
        E().PendingInput().PointerDown(p);
        E().Step();
        E().PendingInput().PointerUp(p);
        E().Step();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) E().Step();
    }
    SceneObject* Screen() { return E().Find("Canvas")->FindChild("Screen"); }
};

TEST_F(UiExampleScene, OpensAndClosesByClicks) {
    Steps(1);
    ASSERT_FALSE(Screen()->ActiveSelf());
    Click({140, 60});  // the open button, bottom left
    ASSERT_TRUE(Screen()->ActiveSelf());
    Steps(5);
    EXPECT_FLOAT_EQ(Screen()->GetComponent<CanvasGroup>()->alpha, 1);
    EXPECT_FLOAT_EQ(Screen()->FindChild("Title")->GetComponent<RectTransform>()->anchoredPosition.y, 180);
    Click({790, 180});  // the back button on the screen
    // Closing takes five frames to pass the quarter-second deadline and one more to deactivate.
    Steps(6);
    EXPECT_FALSE(Screen()->ActiveSelf());
}

TEST_F(UiExampleScene, TracesEachAnimatedElementOncePerFrame) {
    Steps(1);
    Click({140, 60});
    // Enabled only after the click, so the output covers just the two frames stepped below.
    Trace::Enable("ui");
    ::testing::internal::CaptureStdout();
    Steps(2);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Switched off again because the channel setting is global and would carry over to later
    // tests.
    Trace::Enable("ui", false);
    std::istringstream lines(out);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" ui: ") != std::string::npos) ++count;
    }
    EXPECT_EQ(count, 2 * 5);  // the screen, two elements and two buttons
    EXPECT_NE(out.find("ui: Title pos (0.00, "), std::string::npos) << out;
}

}  // namespace
}  // namespace qv::test
