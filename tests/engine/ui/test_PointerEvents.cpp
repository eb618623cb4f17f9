// Hit-testing and pointer events: which handler gets a press, a release and a click.
#include <gmock/gmock.h>

#include "tests/engine/ui/UiFixture.h"

namespace qv::test {
namespace {

using PointerEvents = UiTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(PointerEvents, ClickOnOverlappedButtonsReachesOnlyTheTopmost) {
    SceneObject* canvas = MakeCanvas("Canvas");
    // Rectangles are 100 wide, so "Under" spans x from -50 to 50 and "Deeper" from -40 to 60. A
    // click at 0 is inside both, while -45 is inside "Under" alone.
    MakeButton("Under", canvas, {0, 0});
    SceneObject* panel = MakeRect("Panel", canvas, {0, 0});
    MakeButton("Deeper", panel, {10, 0});  // a later sibling's child draws over both
    Click(At({0, 0}));
    EXPECT_THAT(Recorder::calls, ElementsAre("Deeper"));
    Recorder::calls.clear();
    Click(At({-45, 0}));  // only "Under" reaches there
    EXPECT_THAT(Recorder::calls, ElementsAre("Under"));
}

TEST_F(PointerEvents, CanvasesStackBySortingOrderNotSceneOrder) {
    // The front canvas is made first, so stacking by creation or scene order would put
    // "BackButton" on top.
    SceneObject* front = MakeCanvas("Front", 5);
    SceneObject* back = MakeCanvas("Back", 0);
    MakeButton("FrontButton", front, {0, 0});
    MakeButton("BackButton", back, {0, 0});
    Click(At({0, 0}));
    EXPECT_THAT(Recorder::calls, ElementsAre("FrontButton"));
}

// The canvases are taken as a walk of the scene from its roots meets them: equal orders stack in
// that walk's order (not in the order the canvases were made), and a canvas inside an enabled
// one belongs to it, whatever its own order.
TEST_F(PointerEvents, CanvasesStackInTheSceneWalksOrderAndNestedOnesBelongToTheirCanvas) {
    SceneObject* holder = E().CreateObject("Holder");
    SceneObject* later = MakeCanvas("Later");
    MakeButton("LaterButton", later, {0, 0});
    // The walk goes through Holder and its child Early before it reaches the root Later, so Later
    // is drawn last and is on top. Going by creation order, Early would win.
    SceneObject* early = E().CreateObject("Early", holder);  // made last, met first
    early->AddComponent<Canvas>();
    MakeButton("EarlyButton", early, {0, 0});
    Click(At({0, 0}));
    EXPECT_THAT(Recorder::calls, ElementsAre("LaterButton"));

    Recorder::calls.clear();
    // With the upper canvas out of the way the same click reaches Early, which shows that it was
    // covered and not missing.
    later->SetActive(false);
    Click(At({0, 0}));
    EXPECT_THAT(Recorder::calls, ElementsAre("EarlyButton"));

    Recorder::calls.clear();
    // The step lets the destruction take effect before the click. The button keeps its image and
    // handler, but without a canvas above it nothing can be hit.
    E().Destroy(early->GetComponent<Canvas>());
    Steps(1);
    Click(At({0, 0}));
    EXPECT_THAT(Recorder::calls, IsEmpty());

    SceneObject* outer = MakeCanvas("Outer", 0);
    SceneObject* nested = E().CreateObject("Nested", outer);
    // The order of 10 would beat Middle's 5, but inside an enabled canvas it does not count: the
    // nested button stacks with Outer at 0, so Middle wins.
    nested->AddComponent<Canvas>()->sortingOrder = 10;
    MakeButton("NestedButton", nested, {0, 0});
    MakeButton("MiddleButton", MakeCanvas("Middle", 5), {0, 0});
    Click(At({0, 0}));
    EXPECT_THAT(Recorder::calls, ElementsAre("MiddleButton"));

    Recorder::calls.clear();
    // Only the component is disabled and the object stays active, so the nested canvas is still
    // walked. Its own 10 now counts and beats 5.
    outer->GetComponent<Canvas>()->SetEnabled(false);  // the nested canvas now stands alone
    Click(At({0, 0}));
    EXPECT_THAT(Recorder::calls, ElementsAre("NestedButton"));
}

struct AbsorbCase {
    const char* name;
    // Runs after both buttons are built, so it may change the button's component or add others to
    // its object.
    void (*cover)(Button& top);  // how the top button is made unable to act
};

class Absorbing : public UiTest, public ::testing::WithParamInterface<AbsorbCase> {};

// Both buttons have the same rectangle and "Top" is the later sibling. An empty record therefore
// proves two things: the top button did not act, and the click did not fall through to "Below".
TEST_P(Absorbing, ATopElementThatCannotActStillAbsorbsTheClick) {
    SceneObject* canvas = MakeCanvas("Canvas");
    MakeButton("Below", canvas, {0, 0});
    Button* top = MakeButton("Top", canvas, {0, 0});
    GetParam().cover(*top);
    Click(At({0, 0}));
    EXPECT_THAT(Recorder::calls, IsEmpty());
}

// In all three cases the top object keeps its active image, which is what the hit test finds.
// Disabling the Button in the last case leaves that image in place.
INSTANTIATE_TEST_SUITE_P(
    Covers, Absorbing,
    ::testing::Values(AbsorbCase{"NonInteractive", [](Button& b) { b.interactable = false; }},
                      AbsorbCase{
                          "GroupNotInteractive",
                          [](Button& b) { b.Owner().AddComponent<CanvasGroup>()->interactable = false; }},
                      // An image without a handler is a blocker.
                      AbsorbCase{"Blocker", [](Button& b) { b.SetEnabled(false); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PointerEvents, TransparentScreensTakeClicksButNonBlockingGroupsPassThem) {
    SceneObject* canvas = MakeCanvas("Canvas");
    MakeButton("Below", canvas, {0, 0});
    SceneObject* screen = MakeRect("Screen", canvas, {0, 0});
    // The group sits on the parent, so its settings must reach the button beneath it. Zero alpha
    // alone does not stop hits.
    screen->AddComponent<CanvasGroup>()->alpha = 0;
    MakeButton("Fading", screen, {0, 0});
    Click(At({0, 0}));
    EXPECT_THAT(Recorder::calls, ElementsAre("Fading"));

    Recorder::calls.clear();
    // Now the whole group is skipped by the hit test, unlike a group with interactable off, which
    // still absorbs the click.
    screen->GetComponent<CanvasGroup>()->blocksRaycasts = false;
    Click(At({0, 0}));
    EXPECT_THAT(Recorder::calls, ElementsAre("Below"));
}

TEST_F(PointerEvents, InactiveAndNonTargetGraphicsAreNotHit) {
    SceneObject* canvas = MakeCanvas("Canvas");
    MakeButton("Below", canvas, {0, 0});
    // "Hidden" and "Decor" both come after "Below" and cover it fully, so either would take the
    // click or swallow it if it were still hit.
    MakeButton("Hidden", canvas, {0, 0})->Owner().SetActive(false);
    MakeImage("Decor", canvas, {0, 0})->GetComponent<Image>()->raycastTarget = false;
    Click(At({0, 0}));
    EXPECT_THAT(Recorder::calls, ElementsAre("Below"));
}

TEST_F(PointerEvents, PressOnOneElementAndReleaseOnAnotherIsNoClick) {
    SceneObject* canvas = MakeCanvas("Canvas");
    Button* a = MakeButton("A", canvas, {-200, 0});
    Button* b = MakeButton("B", canvas, {200, 0});
    auto* ta = a->Owner().AddComponent<EventTrigger>();
    ta->pointerDown.push_back(Calls("Hit", Arg("A down")));
    ta->pointerUp.push_back(Calls("Hit", Arg("A up")));
    // Present only to catch a release delivered to the element under the pointer. The buttons' own
    // bindings would likewise record "A" or "B" if a click were raised.
    b->Owner().AddComponent<EventTrigger>()->pointerUp.push_back(Calls("Hit", Arg("B up")));
    Click(At({-200, 0}), At({200, 0}));
    // The release goes to the pressed element, wherever the pointer is.
    EXPECT_THAT(Recorder::calls, ElementsAre("A down", "A up"));
}

TEST_F(PointerEvents, ALabelOnAButtonPassesTheClickUpToIt) {
    SceneObject* canvas = MakeCanvas("Canvas");
    Button* button = MakeButton("Play", canvas, {0, 0});
    // The label covers the middle of the button, so it is what the pointer hits. It has no
    // handlers, and the events go to the nearest ancestor that does.
    SceneObject* label = MakeRect("Label", &button->Owner(), {0, 0}, {80, 30});
    label->AddComponent<Text>()->text = "Play";
    auto* trigger = button->Owner().AddComponent<EventTrigger>();
    trigger->pointerDown.push_back(Calls("Hit", Arg("down")));
    trigger->pointerClick.push_back(Calls("Hit", Arg("click")));
    Click(At({0, 0}));
    // The press comes one step before the release. On the click, the button's own bindings run
    // before the trigger's.
    EXPECT_THAT(Recorder::calls, ElementsAre("down", "Play", "click"));
}

TEST_F(PointerEvents, EnterAndExitFollowThePointer) {
    SceneObject* canvas = MakeCanvas("Canvas");
    for (const char* name : {"A", "B"}) {
        SceneObject* o = MakeImage(name, canvas, {name[0] == 'A' ? -200.0f : 200.0f, 0});
        auto* t = o->AddComponent<EventTrigger>();
        t->pointerEnter.push_back(Calls("Hit", Arg(std::string(name) + " enter")));
        t->pointerExit.push_back(Calls("Hit", Arg(std::string(name) + " exit")));
    }
    E().PendingInput().PointerMove(At({-200, 0}));
    Steps(2);  // staying over an element enters it once
    E().PendingInput().PointerMove(At({200, 0}));
    Steps(1);
    // This point is 300 units above the centre, clear of both images, which reach only 50 units
    // up. It gives B an exit without another enter.
    E().PendingInput().PointerMove(At({0, 300}));
    Steps(1);
    // When the pointer jumps from A to B in a single step, the exit is reported before the enter.
    EXPECT_THAT(Recorder::calls, ElementsAre("A enter", "A exit", "B enter", "B exit"));
}

TEST_F(PointerEvents, AFailingBindingIsLoggedAndTheRestRun) {
    LogCapture log;
    SceneObject* canvas = MakeCanvas("Canvas");
    Button* b = MakeButton("Go", canvas, {0, 0});
    // The failing binding goes ahead of the one MakeButton added, so both remaining bindings run
    // after the exception. Placed last, it would prove nothing about the others.
    b->onClick.insert(b->onClick.begin(), Calls("Fail"));
    b->onClick.push_back(Calls("Hit", Arg("after")));
    Click(At({0, 0}));
    EXPECT_THAT(Recorder::calls, ElementsAre("Go", "after"));
    EXPECT_EQ(log.Count("binding failed on purpose"), 1);
}

TEST_F(PointerEvents, ATapWithinOneFrameIsAClick) {
    SceneObject* canvas = MakeCanvas("Canvas");
    MakeButton("Tap", canvas, {0, 0});
    // Press and release are queued before a single step, whereas Click() puts a step between them.
    // Input that kept only the final pointer state of a frame would lose this tap.
    E().PendingInput().PointerDown(At({0, 0}));
    E().PendingInput().PointerUp(At({0, 0}));
    Steps(1);
    EXPECT_THAT(Recorder::calls, ElementsAre("Tap"));
}

}  // namespace
}  // namespace qv::test
