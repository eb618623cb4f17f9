#include "engine/render/CanvasGather.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/SafeArea.h"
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

// The search stops at an enabled canvas, so one nested below it is drawn in the outer canvas's
// walk and its own sortingOrder has no effect. A disabled canvas does not stop the search.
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
        // Needs the item's final alpha, so callers set the color first; the outline then fades
        // together with what it surrounds.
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

/// A whole screen that shows (the pause screen, the end screen): its backdrop's index in the list,
/// the end of its subtree's items, the canvas's first item and the screen's alpha.
struct WholeScreen {
    size_t backdrop = 0, subtreeEnd = 0, canvasBegin = 0;
    float alpha = 0;
};

struct WalkState {
    const UiEventSystem* events = nullptr;
    size_t canvasBegin = 0;
    std::optional<WholeScreen> top;  ///< the last one met, so the topmost
};

/// A screen is an object with a safe area and an image, its backdrop; a dialog has a panel of
/// its own (a child with an image that is no button), a whole screen has none.
bool IsWholeScreen(const SceneObject& o) {
    if (!SafeArea::On(o)) return false;
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        const SceneObject& c = *o.Child(i);
        if (c.ActiveInHierarchy() && LiveComponent<Image>(c) && !LiveComponent<Button>(c)) return false;
    }
    return true;
}

void Walk(SceneObject& o, const UiLayout::Frame& frame, float alpha, WalkState& state,
          std::vector<CanvasItem>& out) {
    const UiEventSystem* events = state.events;
    if (!o.ActiveInHierarchy()) return;
    // A subtree scaled to nothing (a label whose clip has not posed it yet) shows nothing; text
    // would otherwise still be laid out at the smallest font size.
    if (frame.unit.x == 0 || frame.unit.y == 0) return;
    alpha *= GroupAlpha(o);
    const ScreenRect rect = UiLayout::RectOf(frame);
    const Image* img = LiveComponent<Image>(o);
    if (img) {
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
    const bool screen = img && alpha > 0 && IsWholeScreen(o);
    const size_t screenAt = out.size() - 1;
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
        Walk(child, UiLayout::ChildFrame(frame, child), alpha, state, out);
    }
    if (screen) state.top = WholeScreen{screenAt, out.size(), state.canvasBegin, alpha};
}

/// A whole screen takes the place of the interface under it: what lies in the canvases below
/// fades out as the screen fades in (the HUD under the pause or the end screen); its backdrop
/// goes under the whole of its canvas, so a title laid out beside the screen stays bright; and
/// its contents stand on a panel.
void ShowWholeScreen(const WholeScreen& s, float unit, std::vector<CanvasItem>& out) {
    auto fade = [&](CanvasItem& item) {
        item.color.a *= 1 - s.alpha;
        item.outlineColor.a *= 1 - s.alpha;
    };
    for (size_t i = 0; i < s.canvasBegin; ++i) fade(out[i]);
    // The screen's own items, and the labels of its canvas laid out before it that are at
    // least as visible as it is (a title, not a HUD line fading out), make up its contents.
    std::vector<CanvasItem> under, over;
    ScreenRect content{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    auto include = [&](const CanvasItem& item) {
        if (item.color.a <= 0.02f) return;
        content.min = {std::min(content.min.x, item.rect.min.x), std::min(content.min.y, item.rect.min.y)};
        content.max = {std::max(content.max.x, item.rect.max.x), std::max(content.max.y, item.rect.max.y)};
    };
    for (size_t i = s.canvasBegin; i < s.backdrop; ++i) {
        CanvasItem& item = out[i];
        if (item.kind == CanvasItem::Kind::Text && !item.raycastTarget && item.color.a >= s.alpha) {
            include(item);
            over.push_back(std::move(item));
        } else {
            fade(item);
            under.push_back(std::move(item));
        }
    }
    for (size_t i = s.backdrop + 1; i < s.subtreeEnd; ++i) include(out[i]);
    CanvasItem backdrop = std::move(out[s.backdrop]);
    std::vector<CanvasItem> rest(
        std::make_move_iterator(out.begin() + static_cast<std::ptrdiff_t>(s.backdrop) + 1),
        std::make_move_iterator(out.end()));
    out.resize(s.canvasBegin);
    for (CanvasItem& item : under) out.push_back(std::move(item));
    out.push_back(std::move(backdrop));
    if (content.min.x < content.max.x) {
        CanvasItem panel;
        panel.kind = CanvasItem::Kind::Image;
        const float pad = 36 * unit;
        panel.rect = {content.min - Vec2{pad, pad}, content.max + Vec2{pad, pad}};
        // Opaque once shown, as the dialogs' panels are: the scene must not show through the text.
        panel.color = Color{0.1f, 0.12f, 0.2f, s.alpha};
        panel.object = out.back().object + " panel";
        out.push_back(std::move(panel));
    }
    for (CanvasItem& item : over) out.push_back(std::move(item));
    for (CanvasItem& item : rest) out.push_back(std::move(item));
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
    WalkState state;
    state.events = e.FindSubsystem<UiEventSystem>();
    for (Canvas* c : canvases) {
        state.canvasBegin = out.size();
        Walk(c->Owner(), whole, 1.0f, state, out);
    }
    if (state.top) ShowWholeScreen(*state.top, scale, out);
}

}  // namespace qv
