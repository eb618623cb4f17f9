#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace qv {
namespace {
Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
}  // namespace

Vec3 RectTransform::LocalScale() const {
    return Owner().LocalScale();
}
void RectTransform::SetLocalScale(Vec3 scale) {
    Owner().SetLocalScale(scale);
}

void RectTransform::Describe(ClassInfo<RectTransform>& c) {
    c.Field("anchorMin", &RectTransform::anchorMin);
    c.Field("anchorMax", &RectTransform::anchorMax);
    c.Field("pivot", &RectTransform::pivot);
    c.Field("anchoredPosition", &RectTransform::anchoredPosition);
    c.Field("sizeDelta", &RectTransform::sizeDelta);
}

UiLayout::Frame UiLayout::CanvasFrame() const {
    const float s = Canvas::ScaleFactor(screen_);
    return Frame{{0, 0}, {s, s}, screen_ / s, {0, 0}};
}

UiLayout::Frame UiLayout::ChildFrame(const Frame& p, const SceneObject& child) {
    const RectTransform* rt = child.GetComponent<RectTransform>();
    if (!rt) return p;
    const Vec2 parentMin = Mul(p.size, p.pivot) * -1.0f;
    const Vec2 boxMin = parentMin + Mul(p.size, rt->anchorMin);
    const Vec2 boxMax = parentMin + Mul(p.size, rt->anchorMax);
    const Vec2 box = boxMax - boxMin;
    const Vec2 pivotLocal = boxMin + Mul(box, rt->pivot) + rt->anchoredPosition;
    const Vec3 scale = child.LocalScale();
    return Frame{p.origin + Mul(p.unit, pivotLocal), Mul(p.unit, {scale.x, scale.y}), box + rt->sizeDelta,
                 rt->pivot};
}

std::optional<UiLayout::Frame> UiLayout::FrameOf(const SceneObject& object) const {
    // The outermost canvas above `object` (or on it) spans the screen, its own rectangle values
    // not counting; each object below it places itself in its parent's frame. One walk up and
    // one down: a button's update asks this every frame, several levels deep.
    // The chain up to the outermost canvas is kept on the stack for the usual depths.
    constexpr size_t kShallow = 32;
    std::array<const SceneObject*, kShallow> shallow;
    std::vector<const SceneObject*> deep;
    size_t depth = 0, outermost = SIZE_MAX;
    for (const SceneObject* o = &object; o; o = o->Parent(), ++depth) {
        if (Canvas::IsOn(*o)) outermost = depth;
        if (depth < kShallow) {
            shallow[depth] = o;
        } else {
            if (deep.empty()) deep.assign(shallow.begin(), shallow.end());
            deep.push_back(o);
        }
    }
    if (outermost == SIZE_MAX) return std::nullopt;
    const SceneObject* const* chain = deep.empty() ? shallow.data() : deep.data();
    Frame frame = CanvasFrame();
    for (size_t i = outermost; i-- > 0;) frame = ChildFrame(frame, *chain[i]);
    return frame;
}

ScreenRect UiLayout::RectOf(const Frame& f) {
    const Vec2 a = f.origin + Mul(f.unit, Mul(f.size, f.pivot) * -1.0f);
    const Vec2 b = f.origin + Mul(f.unit, Mul(f.size, Vec2{1, 1} - f.pivot));
    // A negative scale mirrors the rectangle; keep min below max.
    return ScreenRect{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

std::optional<ScreenRect> UiLayout::RectOf(const SceneObject& object) const {
    std::optional<Frame> f = FrameOf(object);
    if (!f) return std::nullopt;
    return RectOf(*f);
}

std::optional<Vec2> UiLayout::PivotOf(const SceneObject& object) const {
    std::optional<Frame> f = FrameOf(object);
    if (!f) return std::nullopt;
    return f->origin;
}

}  // namespace qv
