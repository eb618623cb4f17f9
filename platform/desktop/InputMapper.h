#pragma once
/// Turns SDL events into the engine's input queue: the left mouse button, a touch, the space bar
/// and a game controller's A button are the primary pointer ("the finger"); its position is in
/// drawable pixels with the origin bottom-left (SDL's window y flipped, window points scaled to
/// the high-DPI drawable). Key presses reach the key list by lower-case SDL key names ("m",
/// "f11", "escape"); a controller's buttons give "pad_..." names; arrows, A/D and a
/// controller's stick give the horizontal axis.
#include <SDL.h>

#include <string>

#include "engine/Input.h"

namespace qv::desktop {

class InputMapper {
  public:
    /// The window's size in SDL's window coordinates and its drawable size in pixels.
    void SetWindow(Vec2 windowSize, Vec2 drawableSize) {
        window_ = windowSize;
        drawable_ = drawableSize;
    }
    /// Feeds one event into `queue`. True when it was input (consumed).
    bool Handle(const SDL_Event& e, InputQueue& queue);

    /// Window coordinates (top-left origin) to drawable pixels (bottom-left origin).
    Vec2 ToScreen(float windowX, float windowY) const;
    Vec2 Position() const { return position_; }

    /// The engine's name of an SDL key ("space", "f11", "m", "left").
    static std::string KeyName(SDL_Keycode key);
    /// The key name a controller button also gives ("pad_a", "pad_b", "pad_start", "pad_up" ...),
    /// or nullptr; the interface's focus reads them (A still holds the pointer as well).
    static const char* PadKeyName(int button);

  private:
    void Hold(int source, bool down, InputQueue& queue);
    void UpdateAxis(InputQueue& queue);

    Vec2 window_{1280, 720};
    Vec2 drawable_{1280, 720};
    Vec2 position_{640, 360};
    int holders_ = 0;  ///< bit per source holding the pointer: mouse, touch, space, controller
    bool left_ = false, right_ = false;
    float stick_ = 0;
};

}  // namespace qv::desktop
