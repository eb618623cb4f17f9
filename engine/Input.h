#pragma once
/// Input as the game sees it in one frame, and the queue that front ends and input scripts fill
/// between frames. Latched once per frame, so every reader in a frame sees the same state.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace qv {

struct InputState {
    float horizontal = 0;                  ///< the horizontal axis, -1..1
    bool pointerHeld = false;              ///< primary pointer (mouse button, touch, space) is down
    bool pointerPressed = false;           ///< it went down since the previous frame
    bool pointerReleased = false;          ///< it went up since the previous frame
    Vec2 pointerPosition;                  ///< canvas-independent screen position, pixels, origin bottom-left
    std::vector<std::string> keysPressed;  ///< key names pressed since the previous frame ("s", "f12")

    bool KeyPressed(std::string_view key) const;
};

class InputQueue {
  public:
    void PointerDown(Vec2 position);
    void PointerUp(Vec2 position);
    void PointerMove(Vec2 position);
    void SetAxis(float horizontal) { axis_ = horizontal; }
    void PressKey(std::string key) { keys_.push_back(std::move(key)); }
    /// Holds the pointer down for good (the headless `--hold` option).
    void SetHeldForever(bool held) { holdForever_ = held; }
    bool PointerIsDown() const { return held_ || holdForever_; }

    /// The state for the next frame; clears what happened since the previous latch.
    InputState Latch();

  private:
    float axis_ = 0;
    bool held_ = false;
    bool holdForever_ = false;
    bool wasHeld_ = false;
    bool down_ = false;
    bool up_ = false;
    Vec2 position_;
    std::vector<std::string> keys_;
};

}  // namespace qv
