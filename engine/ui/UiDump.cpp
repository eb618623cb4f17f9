/*
 * Lists the elements that can take the pointer and prints them as text. ListPointerTargets starts
 * Walk at each canvas with a full-screen frame, and Walk carries the frame and the multiplied
 * alpha down the tree. UiDumper::Step reduces each frame's list to a signature and calls PrintNow
 * once that has held still. PrintNow builds the list afresh, so it can also be called alone.
 */
#include "engine/ui/UiDump.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Trace.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/TextLabels.h"
#include "engine/ui/UiEventSystem.h"

namespace qv {
namespace {

template <class T>
const T* Live(const SceneObject& o) {
    const T* t = o.GetComponent<T>();
    return t && t->Enabled() && !t->IsDestroyed() ? t : nullptr;
}

// A button's `interactable` flag is not consulted, so a greyed-out button is still listed.
bool IsHandler(const SceneObject& o) {
    return Live<Button>(o) || Live<EventTrigger>(o);
}

// Searches downwards because a hit on a descendant's graphic is passed up to the handler above it.
bool HasRaycastTarget(const SceneObject& o) {
    if (!o.ActiveInHierarchy()) return false;
    if (const Graphic* g = Live<Graphic>(o); g && g->raycastTarget) return true;
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        if (HasRaycastTarget(*o.Child(i))) return true;
    }
    return false;
}

/// The first label of the subtree in pre-order: an input field's text or a Text's.
const std::string* FirstText(const SceneObject& o) {
    if (!o.ActiveInHierarchy()) return nullptr;
    // An input field wins over a Text on the same object. An empty label also ends the search, as
    // the pointer is non-null.
    if (const InputField* f = Live<InputField>(o)) return &f->text;
    if (const Text* t = Live<Text>(o)) return &t->text;
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        if (const std::string* s = FirstText(*o.Child(i))) return s;
    }
    return nullptr;
}

float GroupAlpha(const SceneObject& o) {
    const CanvasGroup* g = Live<CanvasGroup>(o);
    return g ? g->alpha : 1.0f;
}

// Alpha is passed by value, so a group affects its own subtree and not its siblings: 0.5 inside
// 0.5 gives 0.25.
void Walk(SceneObject& o, const UiLayout::Frame& frame, float alpha, const UiEventSystem& events,
          std::vector<PointerTarget>& out) {
    if (!o.ActiveInHierarchy()) return;
    alpha *= GroupAlpha(o);
    const ScreenRect rect = UiLayout::RectOf(frame);
    const Vec2 size = rect.Size();
    if (alpha > 0 && size.x > 0 && size.y > 0 && IsHandler(o) && HasRaycastTarget(o)) {
        PointerTarget t{.object = &o, .name = o.Name(), .text = "", .rect = rect, .reachable = false};
        if (const std::string* s = FirstText(o)) t.text = *s;
        // Reachable means that the topmost hit at the centre leads to this very object; a nested
        // handler there makes the outer one "covered".
        t.reachable = UiEventSystem::HandlerOf(events.RaycastTop(rect.Center())) == &o;
        t.focused = events.Focused() == &o;
        out.push_back(std::move(t));
    }
    // Children are visited even when this element was left out, since a parent of no size may hold
    // children with one.
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        SceneObject& child = *o.Child(i);
        Walk(child, UiLayout::ChildFrame(frame, child), alpha, events, out);
    }
}

// Escapes quotes, backslashes and newlines, so a label of several lines still prints as one line
// per target.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Text and rectangle are left out, so a ticking counter or a moving element does not restart the
// settling wait.
std::string Signature(const std::vector<PointerTarget>& list) {
    std::string s;
    for (const PointerTarget& t : list)
        s += t.name + (t.reachable ? "+" : "-") + (t.focused ? "*" : "") + '\n';
    return s;
}

}  // namespace

std::vector<PointerTarget> ListPointerTargets(const UiEventSystem& events) {
    std::vector<PointerTarget> out;
    const UiLayout::Frame screen = events.Layout().CanvasFrame();
    for (Canvas* c : UiEventSystem::CanvasesInDrawOrder()) Walk(c->Owner(), screen, 1.0f, events, out);
    return out;
}

std::string FormatPointerTarget(const PointerTarget& t) {
    const auto px = [](float v) { return std::to_string(static_cast<long>(std::lround(v))); };
    return t.name + " " + Quoted(t.text) + " [" + px(t.rect.min.x) + ", " + px(t.rect.min.y) + ", " +
           px(t.rect.max.x) + ", " + px(t.rect.max.y) + "] " + (t.reachable ? "reachable" : "covered") +
           (t.focused ? " focused" : "");
}

// The first frame with a new signature sets the count to 0, and the 20th repeat prints. A set
// equal to the last printed one is not printed again, even after a brief change. Both strings
// start empty, so a screen without targets prints nothing at first.
void UiDumper::Step(const UiEventSystem& events) {
    if (!Trace::On(kChannel)) return;
    const std::string now = Signature(ListPointerTargets(events));
    if (now != seen_) {
        seen_ = now;
        stableFrames_ = 0;
        return;
    }
    if (now == printed_ || ++stableFrames_ < kSettleFrames) return;
    printed_ = now;
    PrintNow(events);
}

void UiDumper::PrintNow(const UiEventSystem& events) {
    const std::vector<PointerTarget> list = ListPointerTargets(events);
    const Vec2 size = events.ScreenSize();
    Trace::Line(kChannel, "screen " + std::to_string(std::lround(size.x)) + "x" +
                              std::to_string(std::lround(size.y)) + " with " + std::to_string(list.size()) +
                              " pointer targets");
    for (const PointerTarget& t : list) Trace::Line(kChannel, FormatPointerTarget(t));
}

}  // namespace qv
