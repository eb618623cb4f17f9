#pragma once
/// Pointer handlers of the canvas: "Button" (click bindings, gated by its interactive flag and
/// the canvas groups above it) and "EventTrigger" (bindings for pointer down, up, click, enter
/// and exit). The event system finds a handler by walking up from the hit raycast target; an
/// EventTrigger fires whatever the interactive flags say, as in the engines we mirror.
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldTraits.h"

namespace qv {

class Button : public Component {
  public:
    bool interactable = true;
    std::vector<EventBinding> onClick;
    /// The "back" of its screen: Esc or a controller's B press it while a tap would reach it.
    bool cancel = false;

    /// Enabled, `interactable`, and no canvas group above forbids interaction.
    bool IsInteractable() const;

    static void Describe(ClassInfo<Button>& c);
};

enum class PointerEvent { Down, Up, Click, Enter, Exit };

class EventTrigger : public Component {
  public:
    std::vector<EventBinding> pointerDown;
    std::vector<EventBinding> pointerUp;
    std::vector<EventBinding> pointerClick;
    std::vector<EventBinding> pointerEnter;
    std::vector<EventBinding> pointerExit;

    const std::vector<EventBinding>& Bindings(PointerEvent e) const;

    static void Describe(ClassInfo<EventTrigger>& c);
};

/// Level-data name of an event's binding list ("pointerDown", ...), also the logged hook name.
const char* PointerEventName(PointerEvent e);

/// Runs each binding in order, each guarded: a failing one is logged against `holder` under
/// `hook` and the rest still run.
void InvokeBindings(const Component& holder, const char* hook, const std::vector<EventBinding>& bindings);

}  // namespace qv
