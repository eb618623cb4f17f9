/*
 * Decides whether a button may be pressed, picks the binding list for a pointer event, and runs
 * such a list. Lookup, level-data keys and hook names follow PointerEvent, so a new event needs a
 * case in both switches, a member and a field entry. InvokeBindings is separate from both
 * components and takes whichever list its caller passes.
 */
#include "engine/ui/Button.h"

#include "engine/Engine.h"
#include "engine/ui/CanvasGroup.h"

namespace qv {

// The group check walks the ancestors, so it comes last and is skipped once either flag says no.
bool Button::IsInteractable() const {
    return interactable && Enabled() && CanvasGroup::AllowsInteraction(Owner());
}

void Button::Describe(ClassInfo<Button>& c) {
    c.Field("interactable", &Button::interactable);
    c.Field("onClick", &Button::onClick);
    c.Field("cancel", &Button::cancel);
}

const std::vector<EventBinding>& EventTrigger::Bindings(PointerEvent e) const {
    switch (e) {
        case PointerEvent::Down:
            return pointerDown;
        case PointerEvent::Up:
            return pointerUp;
        case PointerEvent::Click:
            return pointerClick;
        case PointerEvent::Enter:
            return pointerEnter;
        case PointerEvent::Exit:
            break;
    }
    // Exit leaves the switch to end here, so every path returns a reference to a real member list.
    return pointerExit;
}

const char* PointerEventName(PointerEvent e) {
    switch (e) {
        case PointerEvent::Down:
            return "pointerDown";
        case PointerEvent::Up:
            return "pointerUp";
        case PointerEvent::Click:
            return "pointerClick";
        case PointerEvent::Enter:
            return "pointerEnter";
        case PointerEvent::Exit:
            break;
    }
    return "pointerExit";
}

void EventTrigger::Describe(ClassInfo<EventTrigger>& c) {
    c.Field(PointerEventName(PointerEvent::Down), &EventTrigger::pointerDown);
    c.Field(PointerEventName(PointerEvent::Up), &EventTrigger::pointerUp);
    c.Field(PointerEventName(PointerEvent::Click), &EventTrigger::pointerClick);
    c.Field(PointerEventName(PointerEvent::Enter), &EventTrigger::pointerEnter);
    c.Field(PointerEventName(PointerEvent::Exit), &EventTrigger::pointerExit);
}

// Because of the copy, bindings added during the run wait for the next call, and removed ones
// still run in this one.
void InvokeBindings(const Component& holder, const char* hook, const std::vector<EventBinding>& bindings) {
    // A binding may change the list's owner (destroy, reload); run over a copy.
    const std::vector<EventBinding> copy = bindings;
    for (const EventBinding& b : copy) {
        holder.GetEngine().Guarded(holder, hook, [&b] { b.Invoke(); });
    }
}

}  // namespace qv
