#include "engine/ui/UiEventSystem.h"

#include <algorithm>
#include <array>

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
        if (const T* t = ComponentCast<const T>(c.get()); t && !t->IsDestroyed() && pred(*t)) return true;
    }
    return false;
}

bool IsRaycastTarget(const SceneObject& o) {
    return AnyComponent<Graphic>(o, [](const Graphic& g) { return g.Enabled() && g.raycastTarget; });
}

/// Where `o` stands in a pre-order walk of the scene: its root's place among the roots, then its
/// place among its parent's children at each level down, into `path` (deepest last); the count.
constexpr size_t kPathDepth = UiEventSystem::CanvasPlace::kDepth;
size_t ScenePath(const SceneObject& o, const std::vector<std::unique_ptr<SceneObject>>& roots,
                 std::array<size_t, kPathDepth>& path) {
    size_t n = 0;
    const SceneObject* at = &o;
    for (; at->Parent(); at = at->Parent()) {
        const SceneObject& parent = *at->Parent();
        size_t i = 0;
        while (i < parent.ChildCount() && parent.Child(i) != at) ++i;
        if (n < kPathDepth) path[n] = i;
        ++n;
    }
    size_t r = 0;
    while (r < roots.size() && roots[r].get() != at) ++r;
    if (n < kPathDepth) path[n] = r;
    ++n;
    std::reverse(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(std::min(n, kPathDepth)));
    return std::min(n, kPathDepth);  // a canvas deeper than this orders by its first 64 levels
}

/// The canvases a walk of the scene from its roots meets, in scene order, into `found`: the walk
/// enters only active objects and stops at the first enabled canvas on its way down (a canvas
/// inside it draws as part of it). Found from the live canvases, which are few, rather than by
/// visiting every object of the level.
void CollectCanvases(std::vector<Canvas*>& found, std::vector<const UiEventSystem::CanvasPlace*>& order,
                     UiEventSystem::PlaceCache& known) {
    const auto& roots = Engine::Get().Roots();
    const auto stopsWalk = [](const SceneObject& o) {
        if (!o.ActiveInHierarchy()) return true;
        const Canvas* c = Canvas::IsOn(o) ? o.GetComponent<Canvas>() : nullptr;
        return c && c->Enabled();
    };
    // A canvas keeps its place while no object comes, goes or moves in the tree.
    if (known.epoch != SceneObject::StructureEpoch()) {
        known.places.clear();
        known.epoch = SceneObject::StructureEpoch();
    }
    const auto placeOf = [&](const Canvas* c) {
        return std::find_if(known.places.begin(), known.places.end(),
                            [c](const UiEventSystem::CanvasPlace& p) { return p.canvas == c; });
    };
    found.clear();
    for (Canvas* c : Canvas::Alive()) {
        if (c->IsDestroyed() || !c->Enabled()) continue;
        const SceneObject& owner = c->Owner();
        if (!owner.ActiveInHierarchy() || owner.GetComponent<Canvas>() != c) continue;
        bool reached = true;
        for (const SceneObject* o = owner.Parent(); o && reached; o = o->Parent()) reached = !stopsWalk(*o);
        if (!reached) continue;
        if (placeOf(c) == known.places.end()) {
            UiEventSystem::CanvasPlace& place = known.places.emplace_back();
            place.canvas = c;
            place.depth = ScenePath(owner, roots, place.path);
        }
        found.push_back(c);
    }
    order.clear();
    for (const Canvas* c : found) {
        const UiEventSystem::CanvasPlace& place = *placeOf(c);
        // Under a root of the scene (not an object on its way out).
        if (place.path[0] < roots.size()) order.push_back(&place);
    }
    std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        return std::lexicographical_compare(
            a->path.begin(), a->path.begin() + static_cast<std::ptrdiff_t>(a->depth), b->path.begin(),
            b->path.begin() + static_cast<std::ptrdiff_t>(b->depth));
    });
    found.clear();
    for (const auto* place : order) found.push_back(place->canvas);
}

/// The objects with an enabled group that lets the pointer through (from the live groups, which
/// are few, so the walk needs no look at every object's components), into `out`.
void PassThroughObjects(std::vector<const SceneObject*>& out) {
    out.clear();
    for (const CanvasGroup* g : CanvasGroup::Alive()) {
        if (!g->IsDestroyed() && g->Enabled() && !g->blocksRaycasts) out.push_back(&g->Owner());
    }
}

/// Pre-order walk carrying the layout frame down: a later hit draws over an earlier one. A
/// group that lets raycasts through does so for its whole subtree.
void HitWalk(SceneObject& o, const UiLayout::Frame& frame, Vec2 point,
             const std::vector<const SceneObject*>& passThrough, SceneObject*& top) {
    if (!o.ActiveInHierarchy() || std::find(passThrough.begin(), passThrough.end(), &o) != passThrough.end())
        return;
    if (UiLayout::RectOf(frame).Contains(point) && IsRaycastTarget(o)) top = &o;
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        SceneObject& child = *o.Child(i);
        HitWalk(child, UiLayout::ChildFrame(frame, child), point, passThrough, top);
    }
}

bool IsHandler(const SceneObject& o) {
    const Button* b = o.GetComponent<Button>();
    const EventTrigger* t = o.GetComponent<EventTrigger>();
    return (b && b->Enabled()) || (t && t->Enabled());
}

}  // namespace

SceneObject* UiEventSystem::RaycastTop(Vec2 point) const {
    std::vector<Canvas*>& canvases = canvases_;
    CollectCanvases(canvases, places_, knownPlaces_);
    // Scene order breaks ties, so the later of two equal canvases is on top.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    const UiLayout::Frame screen = Layout().CanvasFrame();
    const std::vector<const SceneObject*>& passThrough = passThrough_;
    PassThroughObjects(passThrough_);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        SceneObject* top = nullptr;
        HitWalk((*it)->Owner(), screen, point, passThrough, top);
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
