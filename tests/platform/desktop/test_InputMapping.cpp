// SDL input as the engine sees it: window pixels flipped to the engine's bottom-left origin and
// scaled to the drawable, so a press lands on the canvas element under it whatever the window's
// size; every source of the one button holds the same pointer.
#include <gtest/gtest.h>

#include "engine/ui/Ui.h"
#include "platform/desktop/InputMapper.h"
#include "tests/platform/desktop/DesktopFixture.h"

namespace qv::test {
namespace {

SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event Key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}
SDL_Event Pad(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = button;
    return e;
}

class InputMapping : public DesktopTest {};

TEST_F(InputMapping, AMousePressReachesTheCanvasElementUnderItOnAnyWindow) {
    Engine::Get().LoadNow({-1, "ui_example"});
    Engine::Get().Step();
    struct Case {
        Vec2 window, drawable;
    };
    // The Open button is 160 x 60 canvas units, 60 units in from the bottom-left corner.
    for (const Case c : {Case{{1280, 720}, {1280, 720}}, Case{{800, 800}, {800, 800}},
                         Case{{640, 360}, {1280, 720}}, Case{{1000, 500}, {2000, 1000}}}) {
        SCOPED_TRACE(c.window.x);
        desktop::InputMapper mapper;
        mapper.SetWindow(c.window, c.drawable);
        UiEventSystem& ui = Engine::Get().GetSubsystem<UiEventSystem>();
        ui.SetScreenSize(c.drawable);
        // Where the button's centre is in SDL's window points, counted from the top-left.
        const float scale = Canvas::ScaleFactor(c.drawable);
        const Vec2 centrePx{c.drawable.x / 2 - 500 * scale, c.drawable.y / 2 - 300 * scale};
        const float k = c.window.x / c.drawable.x;
        const int wx = static_cast<int>(centrePx.x * k), wy = static_cast<int>(c.window.y - centrePx.y * k);
        InputQueue& q = Engine::Get().PendingInput();
        mapper.Handle(Mouse(SDL_MOUSEBUTTONDOWN, wx, wy), q);
        Engine::Get().Step();
        EXPECT_TRUE(Engine::Get().Input().pointerPressed);
        ASSERT_NE(ui.Pressed(), nullptr);
        EXPECT_EQ(ui.Pressed()->Name(), "OpenButton");
        mapper.Handle(Mouse(SDL_MOUSEBUTTONUP, wx, wy), q);
        Engine::Get().Step();
        EXPECT_EQ(ui.Pressed(), nullptr);
        // The click opened the screen; shut it again for the next window.
        Engine::Get().Find("Canvas")->FindChild("Screen")->SetActive(false);
    }
}

TEST_F(InputMapping, SpaceTouchAndTheControllersAButtonHoldTheOnePointer) {
    desktop::InputMapper mapper;
    mapper.SetWindow({1280, 720}, {1280, 720});
    InputQueue q;
    mapper.Handle(Key(SDL_KEYDOWN, SDLK_SPACE), q);
    InputState s = q.Latch();
    EXPECT_TRUE(s.pointerHeld);
    EXPECT_TRUE(s.pointerPressed);
    EXPECT_EQ(s.keysPressed, std::vector<std::string>{"space"});
    // A second source while the first holds: still one held pointer, no second press.
    mapper.Handle(Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A), q);
    mapper.Handle(Key(SDL_KEYUP, SDLK_SPACE), q);
    s = q.Latch();
    EXPECT_TRUE(s.pointerHeld);
    EXPECT_FALSE(s.pointerPressed);
    EXPECT_FALSE(s.pointerReleased);
    mapper.Handle(Pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A), q);
    s = q.Latch();
    EXPECT_FALSE(s.pointerHeld);
    EXPECT_TRUE(s.pointerReleased);
    // A touch at the top-right corner of the screen (SDL's fingers count from the top-left).
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.x = 1;
    finger.tfinger.y = 0;
    mapper.Handle(finger, q);
    s = q.Latch();
    EXPECT_TRUE(s.pointerPressed);
    EXPECT_FLOAT_EQ(s.pointerPosition.x, 1280);
    EXPECT_FLOAT_EQ(s.pointerPosition.y, 720);
}

TEST_F(InputMapping, ControllerButtonsReachTheKeyListForTheMenusFocus) {
    desktop::InputMapper mapper;
    InputQueue q;
    const std::vector<std::pair<int, std::string>> buttons = {
        {SDL_CONTROLLER_BUTTON_A, "pad_a"},
        {SDL_CONTROLLER_BUTTON_B, "pad_b"},
        {SDL_CONTROLLER_BUTTON_START, "pad_start"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "pad_up"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "pad_down"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "pad_left"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "pad_right"}};
    for (const auto& [button, name] : buttons) {
        mapper.Handle(Pad(SDL_CONTROLLERBUTTONDOWN, button), q);
        mapper.Handle(Pad(SDL_CONTROLLERBUTTONUP, button), q);
        EXPECT_EQ(q.Latch().keysPressed, std::vector<std::string>{name}) << "only the press names it";
    }
}

TEST_F(InputMapping, KeysReachTheKeyListByTheEnginesNamesAndArrowsSteer) {
    desktop::InputMapper mapper;
    InputQueue q;
    for (SDL_Keycode k : {SDLK_m, SDLK_F12, SDLK_ESCAPE, SDLK_RIGHT}) mapper.Handle(Key(SDL_KEYDOWN, k), q);
    InputState s = q.Latch();
    EXPECT_EQ(s.keysPressed, (std::vector<std::string>{"m", "f12", "escape", "right"}));
    EXPECT_FLOAT_EQ(s.horizontal, 1);
    mapper.Handle(Key(SDL_KEYUP, SDLK_RIGHT), q);
    EXPECT_FLOAT_EQ(q.Latch().horizontal, 0);
}

}  // namespace
}  // namespace qv::test
