#pragma once
/// Keys and a controller on the interface: a focus on one button that the arrows (or a pad's
/// d-pad) move to the nearest reachable button in their direction, that Enter, Space or pad A
/// press, and a back action (Esc, pad B) that presses the reachable button marked `cancel`.
/// The first arrow or Enter puts the focus on the reachable button nearest the screen's centre;
/// a tap of the pointer itself takes it away again. Only buttons a tap at their centre would
/// reach count, so a dialog keeps the focus to itself.
#include "engine/Input.h"
#include "engine/Ref.h"

namespace qv {

class SceneObject;
class UiEventSystem;

class UiFocus {
  public:
    /// Reads this frame's keys; true when a key pressed the focused button, so the pointer press
    /// the same key made (Space, pad A hold the pointer too) must not press anything else.
    bool Step(UiEventSystem& events, const InputState& in);
};

}  // namespace qv
