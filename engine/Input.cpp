/*
 * Gathers pointer, axis and key events between frames and hands them over as one snapshot, after
 * which presses, releases and keys start afresh while position, axis and hold carry on.
 */
#include "engine/Input.h"

#include <algorithm>

namespace qv {

bool InputState::KeyPressed(std::string_view key) const {
    return std::find(keysPressed.begin(), keysPressed.end(), key) != keysPressed.end();
}

void InputQueue::PointerDown(Vec2 position) {
    position_ = position;
    if (!held_) down_ = true;
    held_ = true;
}

void InputQueue::PointerUp(Vec2 position) {
    position_ = position;
    if (held_) up_ = true;
    held_ = false;
}

void InputQueue::PointerMove(Vec2 position) {
    position_ = position;
}

InputState InputQueue::Latch() {
    InputState s;
    s.horizontal = axis_;
    s.pointerHeld = held_ || holdForever_;
    // wasHeld_ limits a forced hold to one press, on the first latch that finds it held.
    s.pointerPressed = down_ || (holdForever_ && !wasHeld_);
    s.pointerReleased = up_ && !holdForever_;
    s.pointerPosition = position_;
    s.keysPressed = std::move(keys_);
    keys_.clear();
    down_ = up_ = false;
    wasHeld_ = s.pointerHeld;
    return s;
}

}  // namespace qv
