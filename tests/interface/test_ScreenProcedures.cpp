// The shared screen show and hide procedures: activation, fade, which children slide, the
// delayed deactivation and the owner's click gate.
#include "engine/audio/AudioSource.h"
#include "interface/ScreenOwner.h"
#include "tests/interface/InterfaceFixture.h"

namespace qv::test {
namespace {

// Drives ShowScreen and HideScreen on a small screen tree and checks the result frame by frame.
// SetUp builds a screen with an element, a button, a child carrying both components and a
// grandchild, lets them start, then switches the screen off so that a show has something to
// activate. Tests pass a gate over the fixture's own timer and flag, then step the engine by 1/16
// s to see fades, slides and deactivation progress. The last test goes through a ScreenOwner,
// which brings its own gate.
class Screens : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        screen = MakeScreen("Screen");
        element = MakeElement("Title", &screen->Owner(), {10, 20}, Vec2{35, 0});
        button = MakeButton("Play", &screen->Owner(), {10, 0}, {50, 0});
        // Put together by hand because one object has to carry both an element and a button, with
        // the button's image and marker wired up as well.
        SceneObject* both = MakeRect("Both", &screen->Owner(), {0, 0});
        bothElement = both->AddComponent<UiElement>();
        bothButton = both->AddComponent<Button2D>();
        bothButton->uiImage = both->AddComponent<Image>();
        bothButton->vector = MakeMarker(both, {0, 50});
        grandchild = MakeElement("Deep", &element->Owner(), {0, 0}, Vec2{0, 10});
        // The components must start while the screen is still active, since starting is when they
        // take their resting places.
        Steps(1);
        screen->Owner().SetActive(false);
    }
    float Alpha() const { return screen->Owner().GetComponent<CanvasGroup>()->alpha; }
    // The gate is a temporary, but what the procedures write through it lands in the fixture's
    // timer and flag, where the tests read it.
    ClickGate Gate() { return ClickGate{clickableTimer, clickable}; }

    UiElement* screen = nullptr;
    UiElement* element = nullptr;
    Button2D* button = nullptr;
    UiElement* bothElement = nullptr;
    Button2D* bothButton = nullptr;
    UiElement* grandchild = nullptr;
    double clickableTimer = 0;
    bool clickable = true;
};

TEST_F(Screens, ShowActivatesFadesInAndSlidesOnlyDirectChildrenAtTimeScaleZero) {
    ScreenProcedures::ShowScreen(screen, Gate());
    EXPECT_TRUE(screen->Owner().ActiveSelf());
    // The fade takes its first step inside the call, so alpha is 0 before any frame has run.
    EXPECT_FLOAT_EQ(Alpha(), 0);
    // Real time is used because game time stands still at time scale 0.
    EXPECT_EQ(clickableTimer, E().Time().realtimeSinceStartup);
    EXPECT_FALSE(clickable);
    EXPECT_TRUE(element->action);
    EXPECT_TRUE(button->action);
    // A child with both slides only as an element; the screen itself and grandchildren stay.
    EXPECT_TRUE(bothElement->action);
    EXPECT_FALSE(bothButton->action);
    EXPECT_FALSE(screen->action);
    EXPECT_FALSE(grandchild->action);

    // Five frames are 0.3125 s, enough for the quarter-second fade and slides, which reach their
    // ends on frame 4.
    Steps(5);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    EXPECT_FLOAT_EQ(Pos(*element).x, 10);
    EXPECT_FLOAT_EQ(Pos(*button).x, 10);
    EXPECT_FLOAT_EQ(Pos(*grandchild).y, 0);
}

TEST_F(Screens, HideFadesOutSlidesOutAndDeactivatesAfterAQuarterSecond) {
    ScreenProcedures::ShowScreen(screen, Gate());
    // Lets the show finish, so the hide starts from the resting places and full alpha.
    Steps(10);
    ScreenProcedures::HideScreen(screen, Gate());
    EXPECT_FALSE(clickable);
    EXPECT_TRUE(element->action);
    EXPECT_TRUE(button->action);
    Steps(5);  // 0.3125 s: the deadline has just been passed
    EXPECT_TRUE(screen->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(Alpha(), 0);
    // The marker gives only the direction: 10 plus 200 units to the right is 210.
    EXPECT_FLOAT_EQ(Pos(*element).x, 210);
    EXPECT_FLOAT_EQ(Pos(*button).x, 210);
    // Deactivation comes one frame after the deadline is passed: frame 4 reaches 0.25 s, frame 5
    // passes it, frame 6 switches the screen off.
    Steps(1);
    EXPECT_FALSE(screen->Owner().ActiveSelf());
}

// A screen's own audio player is its slide sound: played when the screen is shown, not when hidden.
TEST_F(Screens, AScreensAudioPlayerSoundsAsItSlidesIn) {
    auto* sound = screen->Owner().AddComponent<AudioSource>();
    // Without this, activating the screen could start the clip by itself and hide whether
    // ShowScreen played it.
    sound->playOnAwake = false;
    auto clip = std::make_shared<AudioClip>();
    clip->length = 0.25f;
    clip->file = "clips/ui_slide.wav";
    sound->clip = clip;
    ScreenProcedures::ShowScreen(screen, Gate());
    EXPECT_TRUE(sound->IsPlaying());
    Steps(2);
    // Only 0.125 s of the 0.25 s clip has passed, so it is silenced here; a sound after the hide
    // could then only come from the hide.
    sound->Stop();
    ScreenProcedures::HideScreen(screen, Gate());
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(Screens, ShowingSoonAfterHidingKeepsTheScreenAndFadesInAnew) {
    ScreenProcedures::ShowScreen(screen, Gate());
    Steps(10);
    ScreenProcedures::HideScreen(screen, Gate());
    Steps(2);  // 0.125 s
    EXPECT_LT(Alpha(), 1);
    ScreenProcedures::ShowScreen(screen, Gate());
    EXPECT_FLOAT_EQ(Alpha(), 0);
    // Runs 1.25 s, far beyond the deadline set by the earlier hide; a deactivation still pending
    // would have switched the screen off by now.
    Steps(20);
    EXPECT_TRUE(screen->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(Alpha(), 1);
    EXPECT_FLOAT_EQ(Pos(*element).x, 10);
}

TEST_F(Screens, AScreenWithoutCanvasGroupShowsAndHidesWithoutError) {
    LogCapture log;
    // The false leaves out the CanvasGroup, so there is nothing to fade while the child still
    // slides.
    UiElement* bare = MakeScreen("Bare", false);
    UiElement* child = MakeElement("Child", &bare->Owner(), {10, 20}, Vec2{0, -5});
    ScreenProcedures::ShowScreen(bare, Gate());
    Steps(5);
    EXPECT_FLOAT_EQ(Pos(*child).y, 20);
    ScreenProcedures::HideScreen(bare, Gate());
    Steps(6);
    // The marker points straight down, so the child ends 200 below its rest: 20 - 200 = -180.
    EXPECT_FLOAT_EQ(Pos(*child).y, -180);
    EXPECT_FALSE(bare->Owner().ActiveSelf());
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(Screens, NoScreenLeavesTheGateAlone) {
    // A value other than the initial 0, so that a reset shows up as well as a new time stamp.
    clickableTimer = 5;
    ScreenProcedures::ShowScreen(nullptr, Gate());
    ScreenProcedures::HideScreen(nullptr, Gate());
    EXPECT_EQ(clickableTimer, 5);
    EXPECT_TRUE(clickable);
}

TEST_F(Screens, AnOwnerBoundByNameGatesClicksForItsDelay) {
    auto* owner = E().CreateObject("Owner")->AddComponent<ScreenOwner>();
    Steps(1);
    // Called by name with the argument as a Component pointer, the way a bound event would reach
    // the owner.
    CallMethod(*owner, "ShowScreen", Arg(static_cast<Component*>(screen)));
    EXPECT_TRUE(screen->Owner().ActiveSelf());
    EXPECT_FALSE(owner->clickable);
    Steps(4);  // 0.25 s: not yet past the 0.3 s delay
    EXPECT_FALSE(owner->clickable);
    Steps(1);  // 0.3125 s
    EXPECT_TRUE(owner->clickable);
    // The hide closes the gate again, although it had just reopened after the show.
    CallMethod(*owner, "HideScreen", Arg(static_cast<Component*>(screen)));
    EXPECT_FALSE(owner->clickable);
    Steps(6);
    EXPECT_FALSE(screen->Owner().ActiveSelf());
}

}  // namespace
}  // namespace qv::test
