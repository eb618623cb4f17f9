#include "engine/render/CanvasGather.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/TextLabels.h"
#include "engine/ui/UiEventSystem.h"

namespace qv {
namespace {

template <class T>
const T* LiveComponent(const SceneObject& o) {
    for (const auto& c : o.Components()) {
        if (const T* t = ComponentCast<const T>(c.get()); t && t->Enabled() && !t->IsDestroyed()) return t;
    }
    return nullptr;
}

void CollectCanvases(SceneObject& o, std::vector<Canvas*>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (Canvas* c = o.GetComponent<Canvas>(); c && c->Enabled()) {
        out.push_back(c);
        return;
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectCanvases(*o.Child(i), out);
}

float GroupAlpha(const SceneObject& o) {
    float a = 1;
    for (const auto& c : o.Components()) {
        if (const auto* g = ComponentCast<const CanvasGroup>(c.get()); g && g->Enabled() && !g->IsDestroyed())
            a *= g->alpha;
    }
    return a;
}

void ApplyOutline(const SceneObject& o, CanvasItem& item, Vec2 unit) {
    if (const Outline* ol = LiveComponent<Outline>(o)) {
        item.outline = true;
        item.outlineColor = ol->effectColor;
        item.outlineColor.a *= item.color.a;
        item.outlineOffset = {ol->effectDistance.x * unit.x, ol->effectDistance.y * unit.y};
    }
}

/// The look of a button's own image: disabled over pressed over focused over hovered.
ButtonLook LookOf(const SceneObject& o, const UiEventSystem* events) {
    const Button* b = LiveComponent<Button>(o);
    if (!b) return ButtonLook::None;
    if (!b->IsInteractable()) return ButtonLook::Disabled;
    if (!events) return ButtonLook::Normal;
    if (events->Pressed() == &o) return ButtonLook::Pressed;
    if (events->Focused() == &o) return ButtonLook::Focused;
    if (events->Hovered() == &o) return ButtonLook::Hover;
    return ButtonLook::Normal;
}

/// An input field draws its text over its own rectangle, centred, with the caret flag.
void AddInputText(const InputField& field, const ScreenRect& rect, const UiLayout::Frame& frame, float alpha,
                  std::vector<CanvasItem>& out) {
    CanvasItem item;
    item.kind = CanvasItem::Kind::Text;
    item.rect = rect;
    item.color = field.color;
    item.color.a *= alpha;
    item.text = field.text;
    item.fontPixels = static_cast<float>(field.fontSize) * frame.unit.y;
    item.alignment = TextAnchor::MiddleCenter;
    item.caret = field.caret;
    item.object = field.Owner().Name();
    out.push_back(std::move(item));
}

void Walk(SceneObject& o, const UiLayout::Frame& frame, float alpha, const UiEventSystem* events,
          std::vector<CanvasItem>& out) {
    if (!o.ActiveInHierarchy()) return;
    // A subtree scaled to nothing (a label whose clip has not posed it yet) shows nothing; text
    // would otherwise still be laid out at the smallest font size.
    if (frame.unit.x == 0 || frame.unit.y == 0) return;
    alpha *= GroupAlpha(o);
    const ScreenRect rect = UiLayout::RectOf(frame);
    if (const Image* img = LiveComponent<Image>(o)) {
        CanvasItem item;
        item.kind = CanvasItem::Kind::Image;
        item.rect = rect;
        item.color = img->color;
        item.color.a *= alpha;
        item.picture = img->sprite ? img->sprite->path : std::string();
        item.raycastTarget = img->raycastTarget;
        item.object = o.Name();
        item.look = LookOf(o, events);
        ApplyOutline(o, item, frame.unit);
        out.push_back(std::move(item));
    }
    if (const InputField* field = LiveComponent<InputField>(o)) AddInputText(*field, rect, frame, alpha, out);
    if (const Text* txt = LiveComponent<Text>(o)) {
        CanvasItem item;
        item.kind = CanvasItem::Kind::Text;
        item.rect = rect;
        item.color = txt->color;
        item.color.a *= alpha;
        item.text = txt->text;
        item.fontPixels = static_cast<float>(txt->fontSize) * frame.unit.y;
        item.alignment = txt->alignment;
        item.font = txt->font;
        item.raycastTarget = txt->raycastTarget;
        item.object = o.Name();
        ApplyOutline(o, item, frame.unit);
        out.push_back(std::move(item));
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        SceneObject& child = *o.Child(i);
        Walk(child, UiLayout::ChildFrame(frame, child), alpha, events, out);
    }
}

}  // namespace

void GatherCanvas(Vec2 screen, std::vector<CanvasItem>& out) {
    Engine& e = Engine::Get();
    // Legacy screen texts sit at their object's position in screen fractions, under the canvases.
    const float scale = Canvas::ScaleFactor(screen);
    e.ForEachActive([&](SceneObject& o) {
        const GUIText* g = LiveComponent<GUIText>(o);
        if (!g || g->text.empty()) return;
        const Vec3 p = o.Position();
        CanvasItem item;
        item.kind = CanvasItem::Kind::Text;
        const Vec2 at{p.x * screen.x, p.y * screen.y};
        item.rect = {{at.x, at.y - screen.y}, {at.x + screen.x, at.y}};
        item.color = g->color;
        item.text = g->text;
        item.fontPixels = static_cast<float>(g->fontSize > 0 ? g->fontSize : 16) * scale;
        item.object = o.Name();
        out.push_back(std::move(item));
    });
    std::vector<Canvas*> canvases;
    for (const auto& root : e.Roots()) CollectCanvases(*root, canvases);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    const UiLayout::Frame whole = UiLayout(screen).CanvasFrame();
    const UiEventSystem* events = e.FindSubsystem<UiEventSystem>();
    for (Canvas* c : canvases) Walk(c->Owner(), whole, 1.0f, events, out);
}

}  // namespace qv
