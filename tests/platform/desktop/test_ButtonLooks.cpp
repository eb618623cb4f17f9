// Button states as the window draws them: a player tells a hovered, a held, a disabled and a
// focused button from a plain one, and an input field's caret blinks with the frame count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/WindowPictures.h"

namespace qv::test {
namespace {

struct Rgb {
    int r, g, b;
};

class ButtonLooks : public WindowPictures {
  protected:
    /// A flat grey scene with one button of each look in a row, 200 x 80 pixels, 240 apart.
    FrameDescription Row() const {
        FrameDescription f;
        f.screen = Screen();
        f.camera.clearColor = Color{0.5f, 0.5f, 0.5f, 1};
        const ButtonLook looks[] = {ButtonLook::Normal, ButtonLook::Hover, ButtonLook::Pressed,
                                    ButtonLook::Disabled, ButtonLook::Focused};
        for (int i = 0; i < 5; ++i) {
            CanvasItem b;
            b.rect = {{40.0f + 240.0f * static_cast<float>(i), 300},
                      {240.0f + 240.0f * static_cast<float>(i), 380}};
            b.color = Color{0.2f, 0.4f, 0.8f, 1};
            b.raycastTarget = true;
            b.look = looks[i];
            f.canvas.push_back(b);
        }
        return f;
    }

    static Rgb At(const FrameImage& p, int x, int yUp) {
        const int y = p.height - 1 - yUp;
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 3;
        return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
    }
    static int Sum(Rgb c) { return c.r + c.g + c.b; }
    static int Spread(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }
};

TEST_F(ButtonLooks, EachStateLooksItsOwnAndTheFocusRingShowsOutsideTheButton) {
    if (front_->DrawableSize().width < 1240) GTEST_SKIP() << "the row needs a window 1240 pixels wide";
    const FrameImage p = Draw(Row());
    auto centre = [&](int i) { return At(p, 140 + 240 * i, 350); };
    const Rgb normal = centre(0), hover = centre(1), pressed = centre(2), disabled = centre(3);
    EXPECT_GT(Sum(hover), Sum(normal) + 30);
    EXPECT_LT(Sum(pressed), Sum(normal) - 30);
    EXPECT_LT(Spread(disabled), Spread(normal) / 2);
    // Just left of the focused button the ring stands out from what lies beside a plain one.
    const Rgb ring = At(p, 40 + 240 * 4 - 5, 340), beside = At(p, 40 - 5, 340);
    EXPECT_GT(std::abs(ring.r - beside.r) + std::abs(ring.g - beside.g) + std::abs(ring.b - beside.b), 90);
    // A held button sinks: its top edge lies lower than a plain one's.
    EXPECT_LT(Sum(At(p, 140 + 240 * 2, 379)), Sum(At(p, 140, 379)) - 30);
}

TEST_F(ButtonLooks, TheCaretBlinksWithTheFrameCount) {
    FrameDescription f;
    f.screen = Screen();
    f.camera.clearColor = Color{0, 0, 0, 1};
    CanvasItem field;
    field.kind = CanvasItem::Kind::Text;
    field.rect = {{100, 100}, {500, 160}};
    field.color = Color{1, 1, 1, 1};
    field.fontPixels = 32;
    field.alignment = TextAnchor::MiddleLeft;
    field.caret = true;  // an empty field: only the caret is drawn
    f.canvas.push_back(field);
    auto lit = [&](const FrameImage& p) {
        int n = 0;
        for (int y = 100; y < 160; ++y)
            for (int x = 90; x < 120; ++x) n += Sum(At(p, x, y)) > 300;
        return n;
    };
    f.frame = 0;
    const int shown = lit(Draw(f));
    f.frame = 30;
    const int hidden = lit(Draw(f));
    EXPECT_GT(shown, 20);
    EXPECT_EQ(hidden, 0);
    f.frame = 60;
    EXPECT_EQ(lit(Draw(f)), shown);
}

}  // namespace
}  // namespace qv::test
