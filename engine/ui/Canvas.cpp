/*
 * Keeps a process-wide list of canvases, finds the canvas an object belongs to, and computes the
 * pixel size of a canvas unit. The constructor and destructor maintain the list, so IsOn can scan
 * it instead of the object's components. Awake only requests the event system from the engine.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/UiEventSystem.h"
#include "utils/FloatMath.h"

namespace qv {
namespace {
// Never freed: a component may outlive the statics when a process ends with its engine alive.
std::vector<Canvas*>& AliveList() {
    static auto* list = new std::vector<Canvas*>;
    return *list;
}
}  // namespace

Canvas::Canvas() {
    AliveList().push_back(this);
}

Canvas::~Canvas() {
    auto& list = AliveList();
    // The constructor added this pointer, so find succeeds; erase must not be given end().
    list.erase(std::find(list.begin(), list.end(), this));
}

const std::vector<Canvas*>& Canvas::Alive() {
    return AliveList();
}

bool Canvas::IsOn(const SceneObject& object) {
    for (const Canvas* c : AliveList()) {
        if (!c->IsDestroyed() && &c->Owner() == &object) return true;
    }
    return false;
}

// Averaging logarithms gives the geometric mean of both ratios: 2560 x 720 has logs 1 and 0, so
// the scale is 2^0.5, about 1.41. An empty screen returns 1, since log2 of zero is not finite.
float Canvas::ScaleFactor(Vec2 screen) {
    if (screen.x <= 0 || screen.y <= 0) return 1;
    const float w = g::utils::Log2(screen.x / kReferenceResolution.x);
    const float h = g::utils::Log2(screen.y / kReferenceResolution.y);
    return g::utils::Exp2(Lerp(w, h, kMatchWidthOrHeight));
}

Canvas* Canvas::ParentCanvasOf(const SceneObject& object) {
    for (const SceneObject* o = object.Parent(); o; o = o->Parent()) {
        if (Canvas* c = o->GetComponent<Canvas>()) return c;
    }
    return nullptr;
}

Canvas* Canvas::Of(const SceneObject& object) {
    if (Canvas* c = object.GetComponent<Canvas>()) return c;
    return ParentCanvasOf(object);
}

void Canvas::Awake() {
    GetEngine().GetSubsystem<UiEventSystem>();
}

void Canvas::Describe(ClassInfo<Canvas>& c) {
    c.Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace qv
