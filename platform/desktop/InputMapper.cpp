/*
 * Merges mouse, touch, keyboard and controller events into one pointer, a stream of key presses
 * and one horizontal axis on the engine's queue. Handle switches on the event type: it converts
 * positions to drawable pixels, sends presses through Hold and sends direction changes through
 * UpdateAxis. Held sources, arrow state, stick value and last position persist between events, so
 * one mapper has to see both the press and the release of a source.
 */
#include "platform/desktop/InputMapper.h"

#include <cctype>
#include <cmath>

namespace qv::desktop {
namespace {
// Distinct powers of two, because holders_ keeps one bit for each source.
enum Source { kMouse = 1, kTouch = 2, kSpace = 4, kController = 8 };
}

Vec2 InputMapper::ToScreen(float x, float y) const {
    // A zero window size falls back to a scale of 1 instead of dividing by it. With a 1280x720
    // window and a 2560x1440 drawable both scales are 2, so the point (100, 20) becomes (200,
    // 1400).
    const float sx = window_.x > 0 ? drawable_.x / window_.x : 1;
    const float sy = window_.y > 0 ? drawable_.y / window_.y : 1;
    return {x * sx, (window_.y - y) * sy};
}

const char* InputMapper::PadKeyName(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "pad_a";
        case SDL_CONTROLLER_BUTTON_B:
            return "pad_b";
        case SDL_CONTROLLER_BUTTON_START:
            return "pad_start";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "pad_up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "pad_down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "pad_left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "pad_right";
        default:
            return nullptr;
    }
}

std::string InputMapper::KeyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes of non-ASCII key names can be.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Only the change between no holder and some holder reaches the queue. Mouse down (bits 1), space
// down (5), mouse up (4), space up (0) gives one PointerDown at the first step and one PointerUp
// at the last. A repeated press sets a bit that is already set and queues nothing.
void InputMapper::Hold(int source, bool down, InputQueue& queue) {
    const bool wasHeld = holders_ != 0;
    holders_ = down ? (holders_ | source) : (holders_ & ~source);
    const bool held = holders_ != 0;
    // One pointer: a second source pressing while another holds it changes nothing.
    if (held && !wasHeld) queue.PointerDown(position_);
    if (!held && wasHeld) queue.PointerUp(position_);
}

void InputMapper::UpdateAxis(InputQueue& queue) {
    float axis = (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
    // Keys win over the stick; with neither or both directions held they sum to 0 and the stick's
    // value is used.
    if (axis == 0) axis = stick_;
    queue.SetAxis(axis);
}

bool InputMapper::Handle(const SDL_Event& e, InputQueue& queue) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            position_ = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            queue.PointerMove(position_);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events too; their synthetic mouse twins are ignored.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            position_ = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            queue.PointerMove(position_);
            Hold(kMouse, e.type == SDL_MOUSEBUTTONDOWN, queue);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            // SDL gives finger positions as fractions of the window, so they scale by the drawable
            // directly and skip ToScreen; y is still flipped.
            position_ = {e.tfinger.x * drawable_.x, (1 - e.tfinger.y) * drawable_.y};
            queue.PointerMove(position_);
            if (e.type != SDL_FINGERMOTION) Hold(kTouch, e.type == SDL_FINGERDOWN, queue);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_SPACE) Hold(kSpace, down, queue);
            if (k == SDLK_LEFT || k == SDLK_a) left_ = down;
            if (k == SDLK_RIGHT || k == SDLK_d) right_ = down;
            UpdateAxis(queue);
            // Auto-repeat is filtered only here, since setting the held bits and direction flags
            // again changes nothing.
            if (down && !e.key.repeat) queue.PressKey(KeyName(k));
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A)
                Hold(kController, e.type == SDL_CONTROLLERBUTTONDOWN, queue);
            if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                if (const char* name = PadKeyName(e.cbutton.button)) queue.PressKey(name);
            }
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                const float v = static_cast<float>(e.caxis.value) / 32767.0f;
                // Deflection under a quarter counts as rest: 8000 / 32767 is about 0.24 and gives
                // 0, while 16384 gives about 0.5.
                stick_ = std::fabs(v) < 0.25f ? 0 : (v > 1 ? 1 : v);
                UpdateAxis(queue);
            }
            return true;
        default:
            return false;
    }
}

}  // namespace qv::desktop
