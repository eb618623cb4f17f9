// The canvas part of the frame description: resolved alphas, pixel rectangles and font sizes,
// and a draw order that agrees with the pointer's hit test.
#include <gtest/gtest.h>

#include "engine/render/RenderSystem.h"
#include "engine/ui/Ui.h"
#include "tests/support/Classes.h"

namespace qv::test {
namespace {

class CanvasDescription : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        RegisterClasses<Classes::Ui>();
    }
    void TearDown() override { Engine::Get().Shutdown(); }

    SceneObject* Canvas(const std::string& name, int order) {
        SceneObject* o = Engine::Get().CreateObject(name);
        // The component needs its namespace here, because inside this class the plain name means
        // the helper method.
        o->AddComponent<qv::Canvas>()->sortingOrder = order;
        return o;
    }
    // Positions count from the middle of the parent, with y upward, as the anchors are left at
    // their defaults: {0, 180} on a 720-high screen puts the centre at y = 540.
    SceneObject* Rect(const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size) {
        SceneObject* o = Engine::Get().CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return o;
    }
    Image* Img(const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size, float alpha = 1) {
        Image* i = Rect(name, parent, pos, size)->AddComponent<Image>();
        i->color.a = alpha;
        return i;
    }
    // Returns the first item made from the named object, or null if it was not listed. The pointer
    // leads into f.canvas, so the description must outlive it.
    static const CanvasItem* Item(const FrameDescription& f, const std::string& object) {
        for (const CanvasItem& c : f.canvas) {
            if (c.object == object) return &c;
        }
        return nullptr;
    }
};

TEST_F(CanvasDescription, CanvasGroupsMultiplyTheirChildrensAlpha) {
    SceneObject* canvas = Canvas("Canvas", 0);
    SceneObject* outer = Rect("Outer", canvas, {0, 0}, {400, 400});
    // Groups multiply down the tree: Plain gets 0.8 * 0.5 = 0.4, while Deep and Label, inside both
    // groups, get 1 * 0.5 * 0.5 = 0.25. Outside is a sibling of the outer group and keeps its 1.
    outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Img("Plain", outer, {0, 0}, {100, 100}, 0.8f);
    SceneObject* inner = Rect("Inner", outer, {0, 0}, {200, 200});
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Img("Deep", inner, {0, 0}, {50, 50});
    Text* label = Rect("Label", inner, {0, 0}, {50, 50})->AddComponent<Text>();
    label->text = "hi";
    Img("Outside", canvas, {300, 0}, {50, 50});
    const FrameDescription f = RenderSystem::Gather({1280, 720});
    // All four items are checked for presence first, because the comparisons below dereference
    // them.
    ASSERT_TRUE(Item(f, "Plain") && Item(f, "Deep") && Item(f, "Label") && Item(f, "Outside"));
    EXPECT_FLOAT_EQ(Item(f, "Plain")->color.a, 0.4f);
    EXPECT_FLOAT_EQ(Item(f, "Deep")->color.a, 0.25f);
    EXPECT_FLOAT_EQ(Item(f, "Label")->color.a, 0.25f);
    EXPECT_FLOAT_EQ(Item(f, "Outside")->color.a, 1.0f);
    // A fully transparent element is still listed: it takes the pointer, as the hit test says.
    outer->GetComponent<CanvasGroup>()->alpha = 0;
    // The temporary description lives until the end of this statement, so the pointer from Item is
    // still valid when its alpha is read.
    EXPECT_FLOAT_EQ(Item(RenderSystem::Gather({1280, 720}), "Plain")->color.a, 0);
}

// A label waiting at scale 0 for its clip's first pose (the victory's ending text) shows nothing,
// not a speck of text at the smallest font size.
TEST_F(CanvasDescription, ASubtreeScaledToNothingIsNotDrawn) {
    SceneObject* canvas = Canvas("Canvas", 0);
    SceneObject* ending = Rect("EndingText", canvas, {0, 160}, {900, 140});
    // Only x and y are zero; that is enough to leave no area on screen, and the underline inherits
    // it as a child.
    ending->SetLocalScale({0, 0, 1});
    ending->AddComponent<Text>()->text = "Quorvel";
    Img("Underline", ending, {0, -60}, {400, 8});
    FrameDescription f = RenderSystem::Gather({1280, 720});
    EXPECT_EQ(Item(f, "EndingText"), nullptr);
    EXPECT_EQ(Item(f, "Underline"), nullptr);
    // Restoring the scale brings both items back, which proves that the scale alone had hidden
    // them.
    ending->SetLocalScale({1, 1, 1});
    f = RenderSystem::Gather({1280, 720});
    EXPECT_NE(Item(f, "EndingText"), nullptr);
    EXPECT_NE(Item(f, "Underline"), nullptr);
}

TEST_F(CanvasDescription, TheDrawOrderIsTheHitTestOrderBackToFront) {
    // The canvas made first sorts on top; within a canvas, later siblings and children draw over.
    SceneObject* top = Canvas("Top", 2);
    // Bottom is made second but has the lower sorting order, so listing canvases by creation would
    // put them the wrong way round.
    SceneObject* bottom = Canvas("Bottom", 1);
    Img("B1", bottom, {0, 0}, {600, 400});
    Img("B2", bottom, {100, 50}, {300, 300});
    Image* parent = Img("T1", top, {-100, 0}, {300, 300});
    Img("T1child", &parent->Owner(), {50, 50}, {120, 120});
    Img("T2", top, {200, -100}, {200, 200});
    Image* ghost = Img("Ghost", top, {0, 0}, {50, 50});
    // The ghost is drawn last of all but takes no pointer, so it has to appear in the list and
    // still be passed over by both searches below.
    ghost->raycastTarget = false;
    Engine::Get().Step();
    const Vec2 screen{1280, 720};
    const FrameDescription f = RenderSystem::Gather(screen);
    const UiEventSystem& ui = Engine::Get().GetSubsystem<UiEventSystem>();
    int checked = 0;
    // The uneven strides of 37 and 29 give 35 by 25 sample points spread over the screen, covering
    // overlaps, single elements and empty areas.
    for (float x = 0; x < screen.x; x += 37) {
        for (float y = 0; y < screen.y; y += 29) {
            const Vec2 p{x, y};
            const CanvasItem* last = nullptr;
            for (const CanvasItem& c : f.canvas) {
                // Items are listed back to front, so the last one that contains the point is the
                // topmost and must be the one the pointer hits.
                if (c.raycastTarget && c.rect.Contains(p)) last = &c;
            }
            const SceneObject* hit = ui.RaycastTop(p);
            // Agreement on empty points counts too: either both searches find something or neither
            // does.
            ASSERT_EQ(last == nullptr, hit == nullptr) << x << "," << y;
            if (hit) {
                EXPECT_EQ(last->object, hit->Name()) << x << "," << y;
                ++checked;
            }
        }
    }
    // Guards against a hollow pass, in which the two searches agree merely because nearly every
    // point was empty.
    EXPECT_GT(checked, 100);
    // Bottom's elements come before Top's, each canvas in pre-order.
    std::vector<std::string> order;
    for (const CanvasItem& c : f.canvas) order.push_back(c.object);
    EXPECT_EQ(order, (std::vector<std::string>{"B1", "B2", "T1", "T1child", "T2", "Ghost"}));
}

TEST_F(CanvasDescription, RectanglesAndFontSizesFollowTheScreen) {
    SceneObject* canvas = Canvas("Canvas", 0);
    Text* t = Rect("Title", canvas, {0, 180}, {600, 80})->AddComponent<Text>();
    t->text = "Quorvel";
    t->fontSize = 40;
    t->alignment = TextAnchor::MiddleCenter;
    Outline* o = t->Owner().AddComponent<Outline>();
    o->effectDistance = {2, -2};
    // The same scene is described at 1280 x 720 and at twice that size; every pixel value must
    // double while the scene's own numbers stay unchanged.
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        const FrameDescription f = RenderSystem::Gather({1280 * scale, 720 * scale});
        const CanvasItem* item = Item(f, "Title");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->kind, CanvasItem::Kind::Text);
        EXPECT_EQ(item->text, "Quorvel");
        EXPECT_FLOAT_EQ(item->fontPixels, 40 * scale);
        // At scale 1 the 600-wide label is centred on x = 640, so its left edge is 640 - 300 =
        // 340. Its top edge is 360 + 180 + 40 = 580.
        EXPECT_FLOAT_EQ(item->rect.min.x, 340 * scale);
        EXPECT_FLOAT_EQ(item->rect.max.y, 580 * scale);
        EXPECT_TRUE(item->outline);
        // The outline is reported on the text's own item, and its offset is in pixels, so it grows
        // with the screen like the font.
        EXPECT_FLOAT_EQ(item->outlineOffset.x, 2 * scale);
        EXPECT_EQ(item->alignment, TextAnchor::MiddleCenter);
    }
}

TEST_F(CanvasDescription, LegacyScreenTextsSitAtTheirScreenFractionUnderTheCanvases) {
    Img("Cover", Canvas("Canvas", 0), {0, 0}, {100, 100});
    SceneObject* o = Engine::Get().CreateObject("Score");
    // For this kind of text the object's position is a fraction of the screen: 0.25 * 1280 = 320
    // and 0.9 * 720 = 648, which become the left and top edges of its rectangle.
    o->SetPosition({0.25f, 0.9f, 0});
    GUIText* g = o->AddComponent<GUIText>();
    g->text = "Deaths: 3";
    g->fontSize = 20;
    const FrameDescription f = RenderSystem::Gather({1280, 720});
    ASSERT_EQ(f.canvas.size(), 2u);
    // The score was created after the canvas and still comes first in the list, so it is drawn
    // beneath the canvas items.
    EXPECT_EQ(f.canvas[0].object, "Score");
    EXPECT_FLOAT_EQ(f.canvas[0].rect.min.x, 320);
    EXPECT_FLOAT_EQ(f.canvas[0].rect.max.y, 648);
    EXPECT_FLOAT_EQ(f.canvas[0].fontPixels, 20);
}

// A whole screen (a safe area with a backdrop and no panel of its own: pause, end) hides the
// interface under it as it fades in, lays its backdrop under its canvas's title and stands its
// contents on a panel; a dialog (it has a panel) leaves what lies under it alone.
TEST_F(CanvasDescription, AWholeScreenHidesTheInterfaceUnderItAndStandsOnAPanel) {
    SceneObject* hud = Canvas("Hud", 10);
    Img("PauseButton", hud, {560, 300}, {120, 60})->raycastTarget = true;
    SceneObject* end = Canvas("End", 20);
    Text* title = Rect("Title", end, {0, 160}, {600, 100})->AddComponent<Text>();
    title->text = "Quorvel";
    title->raycastTarget = false;
    SceneObject* screen = Rect("GameEnd", end, {0, 0}, {1280, 720});
    screen->AddComponent<SafeArea>();
    screen->AddComponent<CanvasGroup>()->alpha = 0.75f;
    screen->AddComponent<Image>()->color = Color{0, 0, 0, 0.5f};
    Text* menu = Rect("MainMenuLabel", screen, {0, -200}, {400, 80})->AddComponent<Text>();
    menu->text = "Main menu";
    FrameDescription f = RenderSystem::Gather({1280, 720});
    ASSERT_TRUE(Item(f, "PauseButton") && Item(f, "GameEnd panel"));
    EXPECT_FLOAT_EQ(Item(f, "PauseButton")->color.a, 0.25f);
    std::vector<std::string> order;
    for (const CanvasItem& c : f.canvas) order.push_back(c.object);
    EXPECT_EQ(order, (std::vector<std::string>{"PauseButton", "GameEnd", "GameEnd panel", "Title",
                                               "MainMenuLabel"}));
    const ScreenRect panel = Item(f, "GameEnd panel")->rect;
    for (const char* inside : {"Title", "MainMenuLabel"}) {
        const ScreenRect r = Item(f, inside)->rect;
        EXPECT_TRUE(panel.min.x < r.min.x && panel.min.y < r.min.y && panel.max.x > r.max.x &&
                    panel.max.y > r.max.y)
            << inside;
    }
    // With a panel of its own it is a dialog: nothing moves, nothing under it fades.
    Img("DialogPanel", screen, {0, 0}, {700, 300});
    f = RenderSystem::Gather({1280, 720});
    EXPECT_EQ(Item(f, "GameEnd panel"), nullptr);
    EXPECT_FLOAT_EQ(Item(f, "PauseButton")->color.a, 1.0f);
    EXPECT_EQ(f.canvas[1].object, "Title");
}

}  // namespace
}  // namespace qv::test
