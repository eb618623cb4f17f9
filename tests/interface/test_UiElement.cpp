// The animated element: slides from and to its marker's offset point, fades and delayed
// deactivation, all on real time (the fixture pauses the game).
#include <functional>

#include "tests/interface/InterfaceFixture.h"

namespace qv::test {
namespace {

#define EXPECT_VEC2(actual, ex, ey)     \
    do {                                \
        const Vec2 v_ = (actual);       \
        EXPECT_NEAR(v_.x, (ex), 1e-4f); \
        EXPECT_NEAR(v_.y, (ey), 1e-4f); \
    } while (0)

struct SlideCase {
    const char* name;
    Vec2 rest;
    std::optional<Vec2> marker;
    Vec2 hidden;  // the offset point: where a show starts and a hide ends
};

class ElementSlide : public InterfaceTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(ElementSlide, ShowSlidesInFromTheOffsetPointAndHideSlidesBackOut) {
    const SlideCase& c = GetParam();
    UiElement* e = MakeElement("E", nullptr, c.rest, c.marker);
    Steps(1);  // started: the resting place is taken
    e->Show();
    EXPECT_VEC2(XY(e->currentPos), c.hidden.x, c.hidden.y);
    Steps(1);  // a quarter of the way
    EXPECT_VEC2(Pos(*e), c.hidden.x + (c.rest.x - c.hidden.x) * 0.25f,
                c.hidden.y + (c.rest.y - c.hidden.y) * 0.25f);
    Steps(3);
    EXPECT_VEC2(Pos(*e), c.rest.x, c.rest.y);
    EXPECT_TRUE(e->action);  // t is exactly 1: the slide ends only once t passes 1
    Steps(1);
    EXPECT_FALSE(e->action);

    e->Hide();
    Steps(5);
    EXPECT_VEC2(Pos(*e), c.hidden.x, c.hidden.y);
    EXPECT_FALSE(e->action);
}

INSTANTIATE_TEST_SUITE_P(Markers, ElementSlide,
                         ::testing::Values(SlideCase{"Right", {10, 20}, Vec2{35, 0}, {210, 20}},
                                           SlideCase{"Down", {10, 20}, Vec2{0, -5}, {10, -180}},
                                           SlideCase{"Diagonal", {0, 0}, Vec2{3, 4}, {120, 160}},
                                           SlideCase{"MarkerAtOrigin", {10, 20}, Vec2{0, 0}, {10, 20}},
                                           SlideCase{"NoMarker", {10, 20}, std::nullopt, {10, 20}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(InterfaceTest, WithoutMarkerShowJumpsToRestAndHideSlidesToRestFromAnywhere) {
    UiElement* e = MakeElement("E", nullptr, {10, 20});
    Steps(1);
    RectTransform* rt = e->Owner().GetComponent<RectTransform>();
    rt->anchoredPosition = {300, 300};
    e->Show();
    Steps(1);
    EXPECT_VEC2(Pos(*e), 10, 20);
    rt->anchoredPosition = {290, 300};
    e->Hide();
    Steps(1);
    EXPECT_VEC2(Pos(*e), 290 - 280 * 0.25f, 300 - 280 * 0.25f);
}

TEST_F(InterfaceTest, HideHalfwayThroughShowStartsWhereTheElementIs) {
    UiElement* e = MakeElement("E", nullptr, {10, 20}, Vec2{35, 0});
    Steps(1);
    e->Show();
    Steps(2);  // halfway: 110
    e->Hide();
    EXPECT_VEC2(XY(e->currentPos), 110, 20);
    Steps(1);
    EXPECT_VEC2(Pos(*e), 110 + 100 * 0.25f, 20);
    // And a show during the hide jumps to the offset point first.
    e->Show();
    EXPECT_VEC2(XY(e->currentPos), 210, 20);
    Steps(1);
    EXPECT_VEC2(Pos(*e), 210 - 200 * 0.25f, 20);
}

TEST_F(InterfaceTest, RestingPlaceIsTakenOnceByWhicheverComesFirst) {
    UiElement* e = MakeElement("E", nullptr, {10, 20}, Vec2{35, 0});
    e->Hide();  // before the element ever started
    Steps(6);
    EXPECT_VEC2(Pos(*e), 210, 20);
    e->Show();  // the resting place stays the first one
    Steps(6);
    EXPECT_VEC2(Pos(*e), 10, 20);
}

struct FadeCase {
    const char* name;
    float alpha;
    float first, half, threeQuarters;  // alpha after 0, 2 and 3 frames of a 0.25 s fade
};

class Fade : public InterfaceTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(Fade, RunsThroughTheFullRangeThenSetsTheTarget) {
    const FadeCase& c = GetParam();
    UiElement* e = MakeScreen("Screen");
    auto* group = e->Owner().GetComponent<CanvasGroup>();
    group->alpha = 0.7f;  // the previous alpha does not matter
    SequenceHandle h = e->StartSequence(e->CanvasGroupAlpha(c.alpha, 0.25f));
    EXPECT_FLOAT_EQ(group->alpha, c.first);
    Steps(2);
    EXPECT_FLOAT_EQ(group->alpha, c.half);
    Steps(1);
    EXPECT_FLOAT_EQ(group->alpha, c.threeQuarters);
    Steps(1);
    EXPECT_FLOAT_EQ(group->alpha, c.alpha);
    EXPECT_TRUE(h.Running());
    Steps(1);
    EXPECT_FALSE(h.Running());
    EXPECT_FLOAT_EQ(group->alpha, c.alpha);
}

INSTANTIATE_TEST_SUITE_P(Targets, Fade,
                         ::testing::Values(FadeCase{"In", 1, 0, 0.5f, 0.75f},
                                           FadeCase{"Out", 0, 1, 0.5f, 0.25f},
                                           FadeCase{"HalfFadesUp", 0.5f, 0, 0.5f, 0.75f},
                                           FadeCase{"LowFadesDown", 0.3f, 1, 0.5f, 0.25f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(InterfaceTest, FadeWithoutCanvasGroupEndsAtOnceAndAZeroDurationJumps) {
    UiElement* bare = MakeScreen("Bare", false);
    EXPECT_FALSE(bare->StartSequence(bare->CanvasGroupAlpha(1, 0.25f)).Running());
    UiElement* e = MakeScreen("Screen");
    e->StartSequence(e->CanvasGroupAlpha(0.3f, 0));
    EXPECT_FLOAT_EQ(e->Owner().GetComponent<CanvasGroup>()->alpha, 0.3f);
}

struct DisableCase {
    const char* name;
    std::function<void(UiElement&)> start;
    int framesActive;  // whole frames the object stays active after the start
};

class Deactivation : public InterfaceTest, public ::testing::WithParamInterface<DisableCase> {};

TEST_P(Deactivation, HappensTheFrameAfterTheDeadlineIsPassed) {
    UiElement* e = MakeElement("E", nullptr, {0, 0});
    Steps(1);
    GetParam().start(*e);
    Steps(GetParam().framesActive);
    EXPECT_TRUE(e->Owner().ActiveSelf());
    Steps(1);
    EXPECT_FALSE(e->Owner().ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Delays, Deactivation,
    ::testing::Values(
        // Deadline = now: the next frame passes it, the one after deactivates.
        DisableCase{"ZeroDelay", [](UiElement& e) { e.StartSequence(e.DisableDelay(0)); }, 1},
        // 0.25 s = 4 frames; frame 4 only reaches the deadline, frame 5 passes it.
        DisableCase{"QuarterSecond", [](UiElement& e) { e.StartSequence(e.DisableDelay(0.25f)); }, 5},
        DisableCase{"ByNameForEvents", [](UiElement& e) { CallMethod(e, "DisableDelayUI", Arg(0.0f)); }, 1},
        DisableCase{"FreezeInput", [](UiElement& e) { e.StartSequence(e.FreezeInput(0.25f)); }, 5}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace qv::test
