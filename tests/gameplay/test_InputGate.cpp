// The in-game input gate: registration, the real-time click delay and the HUD type.
#include <cmath>
#include <utility>

#include "engine/ClassRegistry.h"
#include "engine/ui/Ui.h"
#include "interface/InGameScript.h"
#include "tests/gameplay/GameplayFixture.h"
#include "tests/support/Classes.h"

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
        RegisterClassesUpTo<Classes::Interface>();
        if (!canvas_) (canvas_ = E().CreateObject("Canvas"))->AddComponent<Canvas>();
        SceneObject* o = E().CreateObject(name, canvas_);
        o->AddComponent<RectTransform>();
        o->AddComponent<CanvasGroup>();
        return o->AddComponent<UiElement>();
    }
    SceneObject* canvas_ = nullptr;
};

TEST_F(InputGateTest, ClosedWithoutAHud) {
    // Half a second and more passes, longer than the click delay, so the gate is closed for want
    // of a HUD and not because it is still waiting.
    Steps(30);
    EXPECT_FALSE(InGameScript::CanClick());
}

TEST_F(InputGateTest, OpensOnTheFirstFrameAfterTheDelayOfAScreenChange) {
    std::vector<double> times;
    // The scripted values are absolute times, one for each frame: a hundred frames reach 10.0, and
    // the six added readings then close in on 10.3 from below and step just past it.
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
    // The change at 10.0 plus 0.3 s gives 10.3, and that reading itself is still closed: the gate
    // needs a time strictly later than the delay's end.
    for (double t : {10.1, 10.2, 10.29, 10.3}) {
        Steps(1);
        ASSERT_EQ(E().Time().realtimeSinceStartup, t);
        EXPECT_FALSE(InGameScript::CanClick()) << "at real time " << t;
    }
    Steps(1);
    EXPECT_TRUE(InGameScript::CanClick()) << "at real time 10.31";
}

/// A first frame that ends at `first` seconds, then frames of `frame` seconds summed by the engine.
class OffsetClock final : public Clock {
  public:
    OffsetClock(double first, double frame) : first_(first), frame_(frame) {}
    // Returns the first length once and the frame length from then on: with 10.32 and 0.02 the
    // calls give 10.32, 0.02, 0.02. The engine adds these up itself, so its rounding errors build
    // up as in a real run, unlike with scripted absolute times.
    double NextFrameSeconds() override { return std::exchange(first_, frame_); }

  private:
    double first_, frame_;
};

struct GateCase {
    double changeAt;  ///< real time of the screen change; none of them is an exact float
    int fps;
};

class GateChangeTimes : public InputGateTest, public ::testing::WithParamInterface<GateCase> {};

// The frame that lands on the change plus 0.3 s (15 frames at 50 fps, 18 at 60) keeps the gate
// closed, however the change time and the summed frames round.
TEST_P(GateChangeTimes, StayClosedThroughTheFrameAtTheChangePlusTheDelay) {
    const auto [changeAt, fps] = GetParam();
    E().SetClock(std::make_unique<OffsetClock>(changeAt, 1.0 / fps));
    InGameScript* hud = MakeHud();
    UiElement* screen = MakeScreen("play");
    // One step brings the clock to the time of the change, and the check is exact so that the
    // frames counted below start from precisely there.
    Steps(1);
    ASSERT_EQ(E().Time().realtimeSinceStartup, changeAt);
    hud->ShowScreen(screen);
    // Rounded, not cut off: a product a hair under 15 or 18 would otherwise lose a frame, and the
    // loop would stop before the frame that matters.
    const int closedFrames = static_cast<int>(std::lround(InGameScript::kClickDelay * fps));
    for (int i = 1; i <= closedFrames; ++i) {
        Steps(1);
        ASSERT_FALSE(InGameScript::CanClick())
            << i << " frames after the change, at real time " << E().Time().realtimeSinceStartup;
    }
    Steps(1);
    EXPECT_TRUE(InGameScript::CanClick()) << "on the first frame after the delay";
}

INSTANTIATE_TEST_SUITE_P(At50And60Fps, GateChangeTimes,
                         ::testing::Values(GateCase{0.02, 50}, GateCase{0.62, 50}, GateCase{10.32, 50},
                                           GateCase{0.02, 60}, GateCase{0.62, 60}, GateCase{10.32, 60}),
                         [](const ::testing::TestParamInfo<GateCase>& c) {
                             // Test names may not contain a dot, so the time is written in
                             // hundredths: 0.62 at 50 fps becomes At62cs50fps. Rounding keeps an
                             // inexact product from naming it 61, and each pair needs a name of
                             // its own.
                             return "At" +
                                    std::to_string(static_cast<int>(std::lround(c.param.changeAt * 100))) +
                                    "cs" + std::to_string(c.param.fps) + "fps";
                         });

TEST_F(InputGateTest, DelayRunsOnRealTimeWhilePausedButPauseKeepsItClosed) {
    InGameScript* hud = MakeHud();
    UiElement* pause = MakeScreen("pause");
    Steps(1);
    hud->ShowScreen(pause);
    hud->SetHudType(InGameScript::PauseHud);
    E().SetTimeScale(0);
    // At time scale 0 these 0.6 s pass in real time alone. The delay therefore ends and clickable
    // turns true, but the pause type still keeps CanClick false.
    Steps(30);
    EXPECT_TRUE(hud->clickable);
    EXPECT_FALSE(InGameScript::CanClick());
    // Hiding the screen closes the gate again, so going back to the play type does not open it at
    // once; sixteen frames, 0.32 s, pass the delay.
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
    // Neither call may restart the delay. No step runs before the check, so a gate closed by a
    // null screen would still be closed there.
    hud->ShowScreen(nullptr);
    hud->HideScreen(nullptr);
    EXPECT_TRUE(InGameScript::CanClick());
}

TEST_F(InputGateTest, DestroyedHudClosesTheGate) {
    InGameScript* hud = MakeHud();
    Steps(20);
    ASSERT_TRUE(InGameScript::CanClick());
    // The HUD is gone when the call returns, and the gate must close with no frame in between. The
    // hud pointer is dead from here on.
    E().DestroyImmediate(&hud->Owner());
    EXPECT_FALSE(InGameScript::CanClick());
}

}  // namespace
}  // namespace qv::test
