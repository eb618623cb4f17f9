#include "engine/ui/UiEventSystem.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphics.h"

namespace qv {
namespace {

/// True when a live component of type T on `o` satisfies `pred`. Runs for every object of
/// every canvas each frame, so it looks without building a list.
template <class T, class Pred>
bool AnyComponent(const SceneObject& o, Pred pred) {
    for (const auto& c : o.Components()) {
        if (const T* t = dynamic_cast<const T*>(c.get()); t && !t->IsDestroyed() && pred(*t)) return true;
    }
    return false;
}

bool IsRaycastTarget(const SceneObject& o) {
    return AnyComponent<Graphic>(o, [](const Graphic& g) { return g.Enabled() && g.raycastTarget; });
}

void CollectCanvases(SceneObject& o, std::vector<Canvas*>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (Canvas* c = o.GetComponent<Canvas>(); c && c->Enabled()) {
        out.push_back(c);
        return;  // a canvas inside it draws as part of it
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectCanvases(*o.Child(i), out);
}

bool GroupsBlockRaycasts(const SceneObject& o) {
    return !AnyComponent<CanvasGroup>(o,
                                      [](const CanvasGroup& g) { return g.Enabled() && !g.blocksRaycasts; });
}

/// Pre-order walk carrying the layout frame down: a later hit draws over an earlier one. A
/// group that lets raycasts through does so for its whole subtree.
void HitWalk(SceneObject& o, const UiLayout::Frame& frame, Vec2 point, SceneObject*& top) {
    if (!o.ActiveInHierarchy() || !GroupsBlockRaycasts(o)) return;
    if (IsRaycastTarget(o) && UiLayout::RectOf(frame).Contains(point)) top = &o;
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        SceneObject& child = *o.Child(i);
        HitWalk(child, UiLayout::ChildFrame(frame, child), point, top);
    }
}

bool IsHandler(const SceneObject& o) {
    const Button* b = o.GetComponent<Button>();
    const EventTrigger* t = o.GetComponent<EventTrigger>();
    return (b && b->Enabled()) || (t && t->Enabled());
}

}  // namespace

SceneObject* UiEventSystem::RaycastTop(Vec2 point) const {
    std::vector<Canvas*> canvases;
    for (const auto& root : Engine::Get().Roots()) CollectCanvases(*root, canvases);
    // Scene order breaks ties, so the later of two equal canvases is on top.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    const UiLayout::Frame screen = Layout().CanvasFrame();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        SceneObject* top = nullptr;
        HitWalk((*it)->Owner(), screen, point, top);
        if (top) return top;
    }
    return nullptr;
}

SceneObject* UiEventSystem::HandlerOf(SceneObject* target) {
    for (SceneObject* o = target; o; o = o->Parent()) {
        if (IsHandler(*o)) return o;
    }
    return nullptr;
}

void UiEventSystem::OnStage(Stage) {
    const InputState& in = Engine::Get().Input();
    SceneObject* under = HandlerOf(RaycastTop(in.pointerPosition));
    UpdateHover(under);
    if (in.pointerReleased && in.pointerHeld) {
        // Up and then down again since the last frame: finish the old press first.
        Release(under);
        Press(HandlerOf(RaycastTop(in.pointerPosition)));
        return;
    }
    if (in.pointerPressed) Press(under);
    // A binding of the press may have changed the canvas; look again for the release.
    if (in.pointerReleased) Release(in.pointerPressed ? HandlerOf(RaycastTop(in.pointerPosition)) : under);
}

void UiEventSystem::UpdateHover(SceneObject* handler) {
    if (hovered_.Get() == handler) return;
    SceneObject* old = hovered_.Get();
    hovered_ = handler;
    if (old) Fire(old, PointerEvent::Exit);
    if (handler && handler->ActiveInHierarchy()) Fire(handler, PointerEvent::Enter);
}

void UiEventSystem::Press(SceneObject* handler) {
    pressed_ = handler;
    if (handler) Fire(handler, PointerEvent::Down);
}

void UiEventSystem::Release(SceneObject* handler) {
    SceneObject* pressed = pressed_.Get();
    pressed_ = nullptr;
    if (!pressed) return;
    Fire(pressed, PointerEvent::Up);
    if (pressed == handler && pressed->ActiveInHierarchy()) Fire(pressed, PointerEvent::Click);
}

void UiEventSystem::Fire(SceneObject* handler, PointerEvent e) {
    Ref<SceneObject> keep(handler);
    if (e == PointerEvent::Click) {
        if (const Button* b = handler->GetComponent<Button>(); b && b->IsInteractable()) {
            InvokeBindings(*b, "onClick", b->onClick);
        }
    }
    if (!keep) return;
    if (const EventTrigger* t = handler->GetComponent<EventTrigger>(); t && t->Enabled()) {
        InvokeBindings(*t, PointerEventName(e), t->Bindings(e));
    }
}

}  // namespace qv
