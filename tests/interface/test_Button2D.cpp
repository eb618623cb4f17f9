// The animated button: looks, slides, pushes and easing, on real time at time scale 0.
#include <functional>

#include "tests/interface/InterfaceFixture.h"

namespace qv::test {
namespace {

// Builds buttons in code, runs them for a counted number of frames and checks their positions,
// colours and scales. A button needs one frame to start; after that Show, Hide, Locked and the
// pushes set a look or a target, and the following frames move the rectangle there. A slide covers
// its way in four frames, while easing takes a fixed share of what is left, so most push tests let
// a slide end first. The play lock is a static shared by the buttons, and the fixture clears it
// before each test.
class Buttons : public InterfaceTest {
  protected:
    /// A button with an image and a glowing label on its own object, resting at `rest`.
    Button2D* MakeLabelled(Vec2 rest, Vec2 marker) {
        Button2D* b = MakeButton("Btn", nullptr, rest, marker);
        b->normalSpr = MakePicture("ui/normal");
        b->pressedSpr = MakePicture("ui/pressed");
        b->uiText = b->Owner().AddComponent<Text>();
        b->uiTextGlow = b->Owner().AddComponent<Outline>();
        return b;
    }
};

// One act on a started button and the look it leaves. The alpha is expected of both the image and
// the label, and the scale is where the easing ends, not its value right after the act.
struct LookCase {
    const char* name;
    std::function<void(Button2D&)> act;
    const char* sprite;  // nullptr: the sprite the image had before
    float alpha;
    bool glow;
    float scale;
};

class Looks : public Buttons, public ::testing::WithParamInterface<LookCase> {};

TEST_P(Looks, DefaultsGiveThePressedAndNormalLooks) {
    const LookCase& c = GetParam();
    Button2D* b = MakeLabelled({0, 0}, {50, 0});
    Image* image = b->uiImage.Get();
    // A picture that is neither the normal nor the pressed one, so a case that expects no change
    // can be told from one that sets either look.
    image->sprite = MakePicture("ui/before");
    Steps(1);
    c.act(*b);
    EXPECT_EQ(image->sprite->path, c.sprite ? c.sprite : "ui/before");
    EXPECT_FLOAT_EQ(image->color.a, c.alpha);
    EXPECT_FLOAT_EQ(b->uiText->color.a, c.alpha);
    EXPECT_EQ(b->uiTextGlow->Enabled(), c.glow);
    // Going from 1 to 1.2, the gap after 60 frames is 0.2 * 0.8^60, about 3e-7, far inside the
    // tolerance of 1e-4.
    Steps(60);  // 20 % of the remaining difference a frame
    EXPECT_NEAR(b->Owner().LocalScale().x, c.scale, 1e-4f);
    EXPECT_NEAR(b->Owner().LocalScale().y, c.scale, 1e-4f);
    EXPECT_FLOAT_EQ(b->Owner().LocalScale().z, 1);
}

INSTANTIATE_TEST_SUITE_P(
    States, Looks,
    ::testing::Values(LookCase{"Locked", [](Button2D& b) { b.Locked(true); }, "ui/pressed", 1, true, 1.2f},
                      LookCase{"Released",
                               [](Button2D& b) {
                                   b.Locked(true);
                                   b.Locked(false);
                               },
                               "ui/normal", 0.6f, false, 1},
                      LookCase{"HiddenWhileLocked",
                               [](Button2D& b) {
                                   b.Locked(true);
                                   // Hiding a locked button ends in the same look as unlocking it,
                                   // without a call to Locked(false).
                                   b.Hide();
                               },
                               "ui/normal", 0.6f, false, 1},
                      // Not locked: asking for the pressed look changes nothing.
                      LookCase{"PressedWithoutLock", [](Button2D& b) { b.SetState(true); }, nullptr, 1, true,
                               1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Buttons, TheLabelsRectangleAndGlowWinOverTheImages) {
    Button2D* b = MakeButton("Btn", nullptr, {0, 0}, {50, 0});
    // The label rests at 7 and the button at 0, so startPosition.x tells which rectangle was
    // taken.
    SceneObject* label = MakeRect("Label", &b->Owner(), {7, 8});
    b->uiText = label->AddComponent<Text>();
    Outline* glow = label->AddComponent<Outline>();
    // Set on purpose to the button's own outline: the start replaces it with the one found on the
    // label.
    b->uiTextGlow = b->Owner().AddComponent<Outline>();
    Steps(1);
    EXPECT_EQ(b->uiRect.Get(), label->GetComponent<RectTransform>());
    EXPECT_EQ(b->uiTextGlow.Get(), glow);
    EXPECT_FLOAT_EQ(b->startPosition.x, 7);
    EXPECT_TRUE(b->isInit);
}

// A slide in and a slide out. Showing starts 200 from the origin in the marker's direction,
// wherever the button rests, while hiding ends 200 from the rest: for a rest of 10 that gives 200
// and 210. The marker's length does not count, as a marker at 9 leads to 200 too.
struct SlideCase {
    const char* name;
    Vec2 rest, marker, showFrom, hideTo;
};

class ButtonSlide : public Buttons, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(ButtonSlide, ShowStartsAlongTheMarkerFromTheOriginHideEndsAwayFromRest) {
    const SlideCase& c = GetParam();
    Button2D* b = MakeButton("Btn", nullptr, c.rest, c.marker);
    Steps(1);
    b->Show();
    EXPECT_FLOAT_EQ(b->currentPos.x, c.showFrom.x);
    EXPECT_FLOAT_EQ(b->currentPos.y, c.showFrom.y);
    Steps(1);
    // After one frame t is 0.25, so with a rest of 10 the button stands at 200 + (10 - 200) * 0.25
    // = 152.5.
    EXPECT_FLOAT_EQ(Pos(*b).x, c.showFrom.x + (c.rest.x - c.showFrom.x) * 0.25f);
    // Three of these frames bring t to 1, and the fourth leaves room for the slide to finish and
    // clear action.
    Steps(4);
    EXPECT_FALSE(b->action);
    EXPECT_FLOAT_EQ(Pos(*b).x, c.rest.x);
    EXPECT_FLOAT_EQ(Pos(*b).y, c.rest.y);
    b->Hide();
    Steps(5);
    EXPECT_FALSE(b->action);
    EXPECT_FLOAT_EQ(Pos(*b).x, c.hideTo.x);
    EXPECT_FLOAT_EQ(Pos(*b).y, c.hideTo.y);
    Steps(10);  // resting at the hidden point, easing changes nothing
    EXPECT_FLOAT_EQ(Pos(*b).x, c.hideTo.x);
}

INSTANTIATE_TEST_SUITE_P(Rests, ButtonSlide,
                         ::testing::Values(SlideCase{"AwayFromOrigin", {10, 0}, {50, 0}, {200, 0}, {210, 0}},
                                           SlideCase{"AtOrigin", {0, 0}, {50, 0}, {200, 0}, {200, 0}},
                                           SlideCase{"MarkerUp", {0, 0}, {0, 9}, {0, 200}, {0, 200}}),
                         [](const auto& p) { return std::string(p.param.name); });

struct PushCase {
    const char* name;
    std::function<void(Button2D&)> act;
    float target;  // x of targetPos after the act; the button rests at 10, its marker at 50
};

class Pushes : public Buttons, public ::testing::WithParamInterface<PushCase> {};

TEST_P(Pushes, MoveTowardsTheMarkerOnlyWhenAllowed) {
    Button2D* b = MakeButton("Btn", nullptr, {10, 0}, {50, 0});
    Steps(1);
    // The show makes the rest at 10 the target, since a button that was never shown eases towards
    // the origin. The six frames let the slide end, because a push during a slide is refused.
    b->Show();
    Steps(6);
    GetParam().act(*b);
    Steps(6);  // a slide started by the act (if any) has ended
    EXPECT_FLOAT_EQ(b->targetPos.x, GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(Acts, Pushes,
                         ::testing::Values(PushCase{"WithoutPlayLock", [](Button2D& b) { b.Push(true); }, 10},
                                           PushCase{"WithPlayLock",
                                                    [](Button2D& b) {
                                                        b.PlayLocked(true);
                                                        b.Push(true);
                                                    },
                                                    110},
                                           PushCase{"Released",
                                                    [](Button2D& b) {
                                                        b.PlayLocked(true);
                                                        b.Push(true);
                                                        b.Push(false);
                                                    },
                                                    10},
                                           PushCase{"NowIgnoresThePlayLock",
                                                    [](Button2D& b) { b.PushNow(true); }, 110},
                                           PushCase{"DuringASlide",
                                                    [](Button2D& b) {
                                                        b.PlayLocked(true);
                                                        // Starts a new slide, so both pushes below arrive
                                                        // while it runs. Neither the play lock nor PushNow
                                                        // gets past that, and the target stays at the rest.
                                                        b.Show();
                                                        b.Push(true);
                                                        b.PushNow(true);
                                                    },
                                                    10}),
                         [](const auto& p) { return std::string(p.param.name); });

// The push moves the target from 10 to 110. The first frame covers a tenth of 100 and reaches 20,
// the second a tenth of the remaining 90 and reaches 29.
TEST_F(Buttons, APushEasesATenthOfTheRemainingWayEachFrame) {
    Button2D* b = MakeButton("Btn", nullptr, {10, 0}, {50, 0});
    Steps(1);
    b->Show();
    Steps(6);
    b->PlayLocked(true);
    b->Push(true);
    Steps(1);
    EXPECT_FLOAT_EQ(Pos(*b).x, 20);
    Steps(1);
    EXPECT_FLOAT_EQ(Pos(*b).x, 29);
}

TEST_F(Buttons, AnyHideClearsThePlayLockOfEveryButton) {
    Button2D* a = MakeButton("A", nullptr, {10, 0}, {50, 0});
    Button2D* other = MakeButton("B", nullptr, {-10, 0}, {-50, 0});
    Steps(1);
    a->Show();
    Steps(6);
    a->PlayLocked(true);
    // The hide of the second button clears the shared lock, so the next push on the first one
    // leaves its target at the rest.
    other->Hide();
    a->Push(true);
    EXPECT_FLOAT_EQ(a->targetPos.x, 10);
    // The same two calls, made by method name. Locking again makes the push work, so the hide
    // cleared the lock without disabling it.
    CallMethod(*a, "PlayLocked", Arg(true));
    CallMethod(*a, "Push", Arg(true));
    EXPECT_FLOAT_EQ(a->targetPos.x, 110);
}

// With no show the target is still the origin, and a tenth of the way goes each frame: x runs 100,
// 90, 81 and y runs 50, 45, 40.5.
TEST_F(Buttons, ANeverShownButtonEasesTowardsTheOrigin) {
    Button2D* b = MakeButton("Btn", nullptr, {100, 50}, {50, 0});
    Steps(1);  // started and stepped once
    EXPECT_FLOAT_EQ(Pos(*b).x, 90);
    EXPECT_FLOAT_EQ(Pos(*b).y, 45);
    Steps(1);
    EXPECT_FLOAT_EQ(Pos(*b).x, 81);
    EXPECT_FLOAT_EQ(Pos(*b).y, 40.5f);
}

TEST_F(Buttons, TheMarkerDrawsAOneFrameLineToItsParent) {
    Button2D* b = MakeButton("Btn", nullptr, {0, 0}, {50, 0});
    Steps(1);
    // Kept as a reference, so the later checks read the list as it stands after each further
    // frame.
    const auto& lines = E().GetSubsystem<DebugDraw>().Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].screenSpace);
    // An anchored x of 0 falls at 640 on the screen, and the marker sits 50 to the right of its
    // parent.
    EXPECT_FLOAT_EQ(lines[0].from.x, 640 + 50);
    EXPECT_FLOAT_EQ(lines[0].to.x, 640);
    EXPECT_EQ(lines[0].color, Color(0, 1, 0));
    Steps(1);
    EXPECT_EQ(lines.size(), 1u);  // last frame's line is gone, this frame's is drawn
    b->vector->Owner().SetActive(false);
    Steps(1);
    EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace qv::test
