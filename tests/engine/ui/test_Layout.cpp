// Canvas scaling and the screen rectangles of elements through their parents.
#include "tests/engine/ui/UiFixture.h"

namespace qv::test {
namespace {

struct ScaleCase {
    Vec2 screen;
    float factor;
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, MatchesWidthAndHeightHalfway) {
    EXPECT_NEAR(Canvas::ScaleFactor(GetParam().screen), GetParam().factor, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{{1280, 720}, 1.0f}, ScaleCase{{2560, 1440}, 2.0f},
                                           ScaleCase{{640, 360}, 0.5f},
                                           // Twice as tall: halfway (in log terms) between 1 and 2.
                                           ScaleCase{{1280, 1440}, 1.41421356f},
                                           ScaleCase{{1920, 720}, 1.22474487f}));

using Layout = UiTest;

TEST_F(Layout, CentredChildOfTheCanvasAtReferenceResolution) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* panel = MakeRect("Panel", canvas, {10, 20}, {200, 100});
    auto r = UiLayout({1280, 720}).RectOf(*panel);
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->min.x, 640 + 10 - 100);
    EXPECT_FLOAT_EQ(r->min.y, 360 + 20 - 50);
    EXPECT_FLOAT_EQ(r->max.x, 640 + 10 + 100);
    EXPECT_FLOAT_EQ(r->max.y, 360 + 20 + 50);
}

TEST_F(Layout, AnchorsPivotAndScaleComposeThroughParents) {
    SceneObject* canvas = MakeCanvas("Canvas");
    // A stretched bar along the bottom, 40 units high, inset 10 units at each side.
    SceneObject* bar = MakeRect("Bar", canvas, {0, 0}, {-20, 40});
    auto* bt = bar->GetComponent<RectTransform>();
    bt->anchorMin = {0, 0};
    bt->anchorMax = {1, 0};
    bt->pivot = {0.5f, 0};
    // A child anchored at the bar's right edge, pivot at its right, scaled twice.
    SceneObject* icon = MakeRect("Icon", bar, {-5, 0}, {20, 20});
    auto* it = icon->GetComponent<RectTransform>();
    it->anchorMin = it->anchorMax = {1, 0.5f};
    it->pivot = {1, 0.5f};
    icon->SetLocalScale({2, 2, 1});

    const UiLayout layout({2560, 1440});  // factor 2
    auto b = layout.RectOf(*bar);
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->min.x, 20);
    EXPECT_FLOAT_EQ(b->max.x, 2540);
    EXPECT_FLOAT_EQ(b->min.y, 0);
    EXPECT_FLOAT_EQ(b->max.y, 80);
    auto i = layout.RectOf(*icon);
    ASSERT_TRUE(i);
    // Pivot at the bar's right edge minus 5 units (10 px), 20 units wide, scaled 2, factor 2.
    EXPECT_FLOAT_EQ(i->max.x, 2540 - 10);
    EXPECT_FLOAT_EQ(i->min.x, 2540 - 10 - 80);
    EXPECT_FLOAT_EQ(i->min.y, 40 - 40);
    EXPECT_FLOAT_EQ(i->max.y, 40 + 40);
}

TEST_F(Layout, ObjectsWithoutRectangleFillTheirParentAndOffCanvasHasNone) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* panel = MakeRect("Panel", canvas, {0, 0}, {200, 100});
    SceneObject* group = E().CreateObject("Group", panel);
    SceneObject* loose = E().CreateObject("Loose");
    const UiLayout layout({1280, 720});
    auto p = layout.RectOf(*panel);
    auto g = layout.RectOf(*group);
    ASSERT_TRUE(p && g);
    EXPECT_EQ(p->min, g->min);
    EXPECT_EQ(p->max, g->max);
    EXPECT_FALSE(layout.RectOf(*loose));
}

}  // namespace
}  // namespace qv::test
