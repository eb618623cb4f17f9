#include "interface/Button2DVector.h"

#include "engine/Engine.h"
#include "engine/ui/DebugDraw.h"
#include "engine/ui/UiEventSystem.h"

namespace {
/// On a canvas the interface's world is the screen, so its world position is its pivot in
/// pixels; off a canvas it is the object's world position.
qv::Vec3 WorldPosition(const qv::SceneObject& o, const qv::UiLayout& layout, bool& onScreen) {
    if (auto p = layout.PivotOf(o)) {
        onScreen = true;
        return {p->x, p->y, 0};
    }
    onScreen = false;
    return o.Position();
}
}  // namespace

void Button2DVector::Update() {
    const qv::SceneObject* parent = Owner().Parent();
    if (!parent) return;
    const qv::UiLayout layout = GetEngine().GetSubsystem<qv::UiEventSystem>().Layout();
    bool selfOnScreen = false;
    bool parentOnScreen = false;
    const qv::Vec3 from = WorldPosition(Owner(), layout, selfOnScreen);
    const qv::Vec3 to = WorldPosition(*parent, layout, parentOnScreen);
    qv::DebugDraw::Line(from, to, qv::Color(0, 1, 0), selfOnScreen && parentOnScreen);
}

void Button2DVector::Describe(qv::ClassInfo<Button2DVector>&) {}
